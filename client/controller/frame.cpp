// The calls the main window frame makes into features that bring their own bodies later: the
// requests log that they are not sent yet, and the readers give the lists as the controller holds
// them.
#include <QDebug>

#include "controller/Controller.h"

namespace {

void notSent(const char* request) { qDebug() << request << "not sent: the feature is not built yet"; }

}  // namespace

void Controller::checkIp() { notSent("checkIp"); }


void Controller::getLineList(const QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&, const QString&, int, const QString&) {
  notSent("getLineList");
}

void Controller::getUnlimitLineList(int) { notSent("getUnlimitLineList"); }

QList<QObject*> Controller::searchTodayList(const QString&, const QString&, const QString&,
                                            const QString&, const QString&, const QString&) const {
  return lists.proxyTodayServerInfoList.view();
}


QList<QObject*> Controller::getTodayISPProxyServerInfo(const QString&, const QString&) const {
  return staticIps.proxyTodayISPList.view();
}

QList<QObject*> Controller::getDCTodayProxyList(const QString&, const QString&) const {
  return staticIps.proxyTodayDCList.view();
}

int Controller::getDCTodayProxyListNum(const QString& region, const QString& duration) const {
  return int(getDCTodayProxyList(region, duration).size());
}


void Controller::stopProxyV2() {
  clearProxyState();
  killProcess(engine.engineExeName);
}
