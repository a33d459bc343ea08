// Undoing what belongs to a running engine, and the controller's end.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"


void Controller::clearProxyState() {
  timers.timer4LocalEvent->stop();
  timers.timer4AreaList->stop();
  timers.timer4ServicStatue->stop();
  timers.timer4TodayList->stop();
  engine.isStart = false;
  engine.awaitingFirstStatus = false;
  emptyEngineLists();
  releaseAll(messages.publishMsgList);
  // The lines are released once no list and no port holds them, and deleted only when control
  // returns to the event loop, so a page still showing one keeps a valid object until then.
  resetPortTable();
  for (QObject* object : qAsConst(ports.portInfoList2))
    qobject_cast<PortInfo*>(object)->setLineInfo(nullptr);
}

void Controller::emptyEngineLists() {
  for (LineList* list : {&lists.proxyServerInfoList, &lists.proxyServerUnlimitInfoList,
                         &lists.proxyResidServerInfoList, &lists.proxyTodayServerInfoList,
                         &lists.proxyTodayUnlimtSerList, &lists.proxyTodayResidSerList,
                         &staticIps.proxyTodayISPList, &staticIps.proxyTodayDCList,
                         &lists.proxyFavouriteInfoList, &lists.proxyFavouriteUnlimitInfoList,
                         &lists.proxyFavouriteResidInfoList})
    list->clear();
}

void Controller::resetPortTable() {
  for (QObject* object : qAsConst(ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    entry->setOperateTime(0);
  }
}

Controller::~Controller() {
  if (s_instance == this) s_instance = nullptr;
  // The answer worker first: an answer it finishes now is no longer handed on.
  answers.worker.reset();
  // The driver's reply loop works on this object; it ends within one receive wait.
  programProxy.driverLoopStop = true;
  QThreadPool::globalInstance()->waitForDone(1000);
  // The engine process first (deleting it ends an engine still running), then the network
  // managers with their unfinished replies, forms and watchdogs, before anything those refer to.
  delete engine.m_process;
  engine.m_process = nullptr;
  delete requests.asyncNetworkManager;
  requests.asyncNetworkManager = nullptr;
  delete requests.syncNetworkManager;
  requests.syncNetworkManager = nullptr;
  delete engine.engineUdpSocket;
  engine.engineUdpSocket = nullptr;
  for (QTimer** timer : {&timers.timer4LocalEvent, &timers.timer4AreaList,
                         &timers.timer4ServicStatue, &timers.timer4TodayList}) {
    delete *timer;
    *timer = nullptr;
  }
  // The view's own records first: it only refers to the table's.
  for (QObject* record : qAsConst(ports.portInfoList2))
    if (!ports.portInfoList.contains(record)) delete record;
  ports.portInfoList2.clear();
  for (QList<QObject*>* list : {&ports.portInfoList,
                                &programProxy.processInfoList,
                                &allowList.whiteIpList,
                                &messages.publishMsgList,
                                &messages.systemNotifyList,
                                &feedback.suggestTypeList,
                                &pricing.s5PriceList,
                                &pricing.unlimitPriceList,
                                &pricing.ispCountryPriceList,
                                &staticIps.ispRegionList,
                                &staticIps.ispUserInfoList,
                                &pricing.dcPayList,
                                &pricing.ispPayList}) {
    qDeleteAll(*list);
    list->clear();
  }
  // A package the title list names twice stands twice in this list.
  const QList<QObject*> packages = pricing.ispPlanCountryList;
  qDeleteAll(QSet<QObject*>(packages.begin(), packages.end()));
  pricing.ispPlanCountryList.clear();
  emptyEngineLists();
  for (LineList* list : {&lists.proxyChangeIpInfoList, &lists.proxyCheckIpInfoList,
                         &staticIps.proxyISPServerInfoList})
    list->clear();
  // The lines go through deleteLater; no event loop may run after the controller's end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete lists.changeIpLine;
  delete lists.checkPortLine;
}
