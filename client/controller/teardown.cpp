// Undoing what belongs to a running engine, and the controller's end.
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/Controller.h"

namespace {

void releaseAll(QList<QObject*>& list) {
  for (QObject* object : qAsConst(list)) object->deleteLater();
  list.clear();
}

}  // namespace

void Controller::clearProxyState() {
  timer4LocalEvent->stop();
  timer4AreaList->stop();
  timer4ServicStatue->stop();
  timer4TodayList->stop();
  isStart = false;
  for (QList<QObject*>* list :
       {&proxyServerInfoList, &proxyServerUnlimitInfoList, &proxyResidServerInfoList,
        &proxyTodayServerInfoList, &proxyTodayUnlimtSerList, &proxyTodayResidSerList,
        &proxyTodayISPList, &proxyTodayDCList, &proxyFavouriteInfoList,
        &proxyFavouriteUnlimitInfoList, &proxyFavouriteResidInfoList, &publishMsgList})
    releaseAll(*list);
  // The released lines are deleted only when control returns to the event loop, so no port
  // refers to a destroyed line in between.
  for (QObject* object : qAsConst(portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    entry->setOperateTime(0);
  }
  for (QObject* object : qAsConst(portInfoList2))
    qobject_cast<PortInfo*>(object)->setLineInfo(nullptr);
}

Controller::~Controller() {
  if (s_instance == this) s_instance = nullptr;
  // The driver's reply loop works on this object; it ends within one receive wait.
  driverLoopStop = true;
  QThreadPool::globalInstance()->waitForDone(1000);
  // The engine process first (deleting it ends an engine still running), then the network
  // managers with their unfinished replies, forms and watchdogs, before anything those refer to.
  delete m_process;
  m_process = nullptr;
  delete asyncNetworkManager;
  asyncNetworkManager = nullptr;
  delete syncNetworkManager;
  syncNetworkManager = nullptr;
  delete engineUdpSocket;
  engineUdpSocket = nullptr;
  for (QTimer** timer : {&timer4LocalEvent, &timer4AreaList, &timer4ServicStatue, &timer4TodayList}) {
    delete *timer;
    *timer = nullptr;
  }
  for (QList<QObject*>* list :
       {&portInfoList, &portInfoList2, &processInfoList, &proxyServerInfoList, &changeIpInfoList,
        &proxyCheckIpInfoList, &proxyServerUnlimitInfoList, &proxyResidServerInfoList,
        &proxyISPServerInfoList, &proxyTodayServerInfoList, &proxyTodayUnlimtSerList,
        &proxyTodayResidSerList, &proxyTodayISPList, &proxyTodayDCList, &proxyFavouriteInfoList,
        &proxyFavouriteUnlimitInfoList, &proxyFavouriteResidInfoList, &whiteIpList,
        &publishMsgList, &systemNotifyList, &suggestionTypeList, &s5PriceList, &unlimitPriceList,
        &ispPlanCountryList, &ispCountryPriceList, &ispRegionList, &ispDurationList,
        &ispUserInfoList, &ispRenewChooseList, &oneIspRenewList, &dcPayList, &ispPayList}) {
    qDeleteAll(*list);
    list->clear();
  }
  delete changeIpLine;
  delete checkPortLine;
}
