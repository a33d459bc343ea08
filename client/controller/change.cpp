// The port-session change: the line whose exit is being changed.
#include <QDebug>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"

void Controller::setChangeIpInfo(const QString& sessionId, const QString& ip, int port,
                                 const QString& server, const QString& sn, const QString& country,
                                 const QString& state, const QString& city, const QString& region) {
  qDebug() << "setChangeIpInfo begin,port=" << port;
  if (port == 0) {
    const LinePtr line = lists.proxyTodayServerInfoList.firstWithIp(ip);
    port = line ? line->getBindPort() : 0;
  }
  lists.changeIpLine->setSessionId(sessionId);
  lists.changeIpLine->setIp(ip);
  lists.changeIpLine->setBindPort(port);
  lists.changeIpLine->setProxyIp(server);
  lists.changeIpLine->setSn(sn);
  lists.changeIpLine->setProxyServerRegion(region);
  lists.changeIpLine->setCountry(country);
  lists.changeIpLine->setState(state);
  lists.changeIpLine->setCity(city);
}
