// The calls the main window frame makes into features that bring their own bodies later: the
// requests log that they are not sent yet, the readers give the lists as the controller holds
// them, and the driver checks read the process this client started.
#include <QDebug>

#include "controller/Controller.h"
#include "platform/Processes.h"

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


bool Controller::checkDriverStatus() const { return programProxy.driverPid != 0 && platform::processAlive(programProxy.driverPid); }

void Controller::endDriver() {
  if (platform::killLeftover(programProxy.driverExeName, programPathOf(programProxy.driverExeName)) == 2)
    qDebug() << "the driver program could not be ended";
  programProxy.driverRunning = false;
}
