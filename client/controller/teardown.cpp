// Undoing what belongs to a running engine, and the controller's end.
#include <QNetworkAccessManager>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"


void Controller::clearEngineLists() {
  for (QList<QObject*>* list : {&lists.proxyServerInfoList, &lists.proxyServerUnlimitInfoList,
                                &lists.proxyResidServerInfoList, &lists.proxyTodayServerInfoList,
                                &lists.proxyTodayUnlimtSerList, &lists.proxyTodayResidSerList,
                                &staticIps.proxyTodayISPList, &staticIps.proxyTodayDCList,
                                &lists.proxyFavouriteInfoList, &lists.proxyFavouriteUnlimitInfoList,
                                &lists.proxyFavouriteResidInfoList, &messages.publishMsgList})
    releaseAll(*list);
}

void Controller::clearProxyState() {
  timers.timer4LocalEvent->stop();
  timers.timer4AreaList->stop();
  timers.timer4ServicStatue->stop();
  timers.timer4TodayList->stop();
  engine.isStart = false;
  engine.awaitingFirstStatus = false;
  clearEngineLists();
  // The released lines are deleted only when control returns to the event loop, so no port
  // refers to a destroyed line in between.
  for (QObject* object : qAsConst(ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    entry->setOperateTime(0);
  }
  for (QObject* object : qAsConst(ports.portInfoList2))
    qobject_cast<PortInfo*>(object)->setLineInfo(nullptr);
}

Controller::~Controller() {
  if (s_instance == this) s_instance = nullptr;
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
                                &lists.proxyServerInfoList,
                                &lists.changeIpInfoList,
                                &lists.proxyCheckIpInfoList,
                                &lists.proxyServerUnlimitInfoList,
                                &lists.proxyResidServerInfoList,
                                &staticIps.proxyISPServerInfoList,
                                &lists.proxyTodayServerInfoList,
                                &lists.proxyTodayUnlimtSerList,
                                &lists.proxyTodayResidSerList,
                                &staticIps.proxyTodayISPList,
                                &staticIps.proxyTodayDCList,
                                &lists.proxyFavouriteInfoList,
                                &lists.proxyFavouriteUnlimitInfoList,
                                &lists.proxyFavouriteResidInfoList,
                                &allowList.whiteIpList,
                                &messages.publishMsgList,
                                &messages.systemNotifyList,
                                &feedback.suggestTypeList,
                                &pricing.s5PriceList,
                                &pricing.unlimitPriceList,
                                &pricing.ispPlanCountryList,
                                &pricing.ispCountryPriceList,
                                &staticIps.ispRegionList,
                                &pricing.ispDurationList,
                                &staticIps.ispUserInfoList,
                                &staticIps.ispRenewChooseList,
                                &staticIps.oneIspRenewList,
                                &pricing.dcPayList,
                                &pricing.ispPayList}) {
    qDeleteAll(*list);
    list->clear();
  }
  delete lists.changeIpLine;
  delete lists.checkPortLine;
}
