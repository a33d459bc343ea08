// The port-session change: the line whose exit is being changed.
#include <QDebug>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"

void Controller::setChangeIpInfo(const QString& sessionId, const QString& ip, int port,
                                 const QString& server, const QString& sn, const QString& country,
                                 const QString& state, const QString& city, const QString& region) {
  qDebug() << "setChangeIpInfo begin,port=" << port;
  if (port == 0) {
    for (QObject* entry : qAsConst(proxyTodayServerInfoList)) {
      auto* line = qobject_cast<ProxyServerInfo*>(entry);
      if (line != nullptr && line->getIp() == ip) {
        port = line->getBindPort();
        break;
      }
    }
  }
  changeIpLine->setSessionId(sessionId);
  changeIpLine->setIp(ip);
  changeIpLine->setBindPort(port);
  changeIpLine->setProxyIp(server);
  changeIpLine->setSn(sn);
  changeIpLine->setProxyServerRegion(region);
  changeIpLine->setCountry(country);
  changeIpLine->setState(state);
  changeIpLine->setCity(city);
}
