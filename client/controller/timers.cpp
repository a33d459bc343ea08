// The controller's four timers and the turns of the list and area timers.
#include <QDebug>
#include <QHttpMultiPart>
#include <QTimer>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/enginecontrol.h"

// Supplies the controller's time and runs the periodic work of its four timers. initTimer creates
// and connects them, and each timeout either makes one call or asks a helper for the steps of that
// turn and carries them out in order. The list and area turns both depend on
// requests.waitSetPortChan, which holds them back while a port is being set.
qint64 Controller::nowSecs() const {
  return timers.clock();
}

// Must run before clearProxyState, which stops the timers without a null check. No interval is set
// and nothing is started here.
void Controller::initTimer() {
  timers.timer4LocalEvent = new QTimer(this);
  timers.timer4AreaList = new QTimer(this);
  timers.timer4ServicStatue = new QTimer(this);
  timers.timer4TodayList = new QTimer(this);
  connect(timers.timer4LocalEvent, &QTimer::timeout, this, [this] {
    qDebug() << nowSecs() << "timer4LocalEvent";
    doLocalEvent();
  });
  connect(timers.timer4AreaList, &QTimer::timeout, this, &Controller::doAreaListTurn);
  connect(timers.timer4ServicStatue, &QTimer::timeout, this, [this] {
    qDebug() << nowSecs() << "timer4ServicStatue";
    getServerStatus();
  });
  connect(timers.timer4TodayList, &QTimer::timeout, this, &Controller::doTodayListTurn);
}

void Controller::doTodayListTurn() {
  qDebug() << nowSecs() << "timer4TodayList"
           << "waitSetPortChan=" << requests.waitSetPortChan;
  const UserInfo* user = UserInfo::getInstance();
  // The steps depend on the open page, the pending port setting and whether the user's token has
  // expired at this moment.
  const QList<ListTurnStep> steps =
      listTurnSteps(identity.currentPage, requests.waitSetPortChan,
                    tokenExpired(user->token, qint64(user->tokenUTC), nowSecs(),
                                 user->tokenLifetime));
  // The whole turn is given up, not postponed; the next timeout works out its steps afresh.
  if (requests.waitSetPortChan != 0) {
    qDebug() << "doing setportsession,not do timer4TodayList event";
    return;
  }
  qDebug() << "currentPage" << identity.currentPage;
  for (ListTurnStep step : steps) {
    switch (step) {
      case ListTurnStep::favouriteList: getFavouriteList(); break;
      // This "0" also becomes the request's tag, by which dealGetTodayList sends the answer to the
      // SOCKS5 list.
      case ListTurnStep::todayList: getTodayList(QStringLiteral("0")); break;
      case ListTurnStep::ipStatus: getIPStatusReq(); break;
      case ListTurnStep::unlimitTodayList: getUnlimitTodayList(QStringLiteral("0")); break;
      case ListTurnStep::favouriteUnlimitList: getFavouriteUnlimitList(); break;
      case ListTurnStep::userExpTime: getUserExpTime(); break;
      case ListTurnStep::staticTodayList: getISPOrderList(QString()); break;
      case ListTurnStep::ispUserInfo: getISPUserInfo(QString()); break;
      case ListTurnStep::ucloudTodayList: getDCTodayList(QString()); break;
      case ListTurnStep::userToken: getUserToken(); break;
    }
  }
}

void Controller::doAreaListTurn() {
  qDebug() << nowSecs() << "timer4AreaList"
           << "waitSetPortChan=" << requests.waitSetPortChan;
  const QList<AreaTurnStep> steps = areaTurnSteps(requests.waitSetPortChan);
  // Here an empty step list is the sign to skip the turn.
  if (steps.isEmpty()) {
    qDebug() << "doing setportsession,not do timer4AreaList event";
    return;
  }
  for (AreaTurnStep step : steps) {
    // Any step other than areaList fetches the published messages, so a new AreaTurnStep value
    // needs its own branch.
    if (step == AreaTurnStep::areaList)
      httpRequestFormdate(addresses.webDomain4Line + addresses.areaListRoute,
                          new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
    else
      getPublishMsgApiReq();
  }
}
