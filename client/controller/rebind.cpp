// Binding the lines of a today list again on the ports they hold, after the engine was
// restarted: one line after the other, each bind waiting for its answer.
#include <QDebug>
#include <QThread>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"

void Controller::rebindToday(LineList& list, RebindKind kind) {
  // The answers handled during each bind may change the list: walk by position.
  for (int position = 0; position < list.size(); ++position) {
    const LinePtr line = list.at(position);
    const int port = line->getBindPort();
    const bool inRange = port >= ports.startPort && port < ports.startPort + ports.portNum;
    qDebug() << "rebind" << port << line->getIp() << line->getBindTime() << line->getOnLine();
    if (!line->getOnLine()) qDebug() << "ip not online,try bind port";
    if (port <= 0 || port == engine.programPort) {
      qDebug() << "not bind port";
      continue;
    }
    const qint64 age = nowSecs() - line->getBindTime();
    bool valid = false;
    switch (kind) {
      case RebindKind::socks5: valid = age < lists.s5KeepBindSecs; break;
      case RebindKind::unlimited: valid = age < lists.unlimitKeepBindSecs; break;
      case RebindKind::isp:
      case RebindKind::dc:
        // The static IP's bind time, not the clock, is held against its expiry.
        valid = line->getBindTime() > 0 && line->getBindTime() < line->getExpireTime();
        break;
    }
    if (!valid) {
      if (kind != RebindKind::unlimited) qDebug() << "over time,not bind port";
      line->setBindPort(0);
      continue;
    }
    if (kind != RebindKind::socks5 && !inRange) {
      line->setBindPort(0);
      continue;
    }
    switch (kind) {
      case RebindKind::socks5:
        QThread::msleep(10);
        setPortSession(line->getSessionId(), line->getIp(), port, line->getProxyIp(),
                       line->getSn(), port, lineAreaText(*line), line->getProxyServerRegion(), false,
                       true);
        break;
      case RebindKind::unlimited:
        setPortSessionS5U(line->getSessionId(), line->getIp(), port, line->getProxyIp(),
                          line->getSn(), port, lineAreaText(*line), line->getProxyServerRegion(), false,
                          true);
        break;
      case RebindKind::isp:
      case RebindKind::dc:
        setPortISP(line->getSessionId(), line->getIp(), port, line->getDuration(),
                   uint(line->getExpireTime()), true, line->getIspRegion(),
                   kind == RebindKind::isp ? QStringLiteral("0") : QStringLiteral("1"));
        break;
    }
  }
}

void Controller::setAllTodayPortSession() {
  rebindToday(lists.proxyTodayServerInfoList, RebindKind::socks5);
}
void Controller::setAllTodayUnlimitPortSession() {
  rebindToday(lists.proxyTodayUnlimtSerList, RebindKind::unlimited);
}
void Controller::setAllTodayISPPortSession() {
  rebindToday(staticIps.proxyTodayISPList, RebindKind::isp);
}
void Controller::setAllTodayDCPortSession() {
  rebindToday(staticIps.proxyTodayDCList, RebindKind::dc);
}
