// The batch-bind link texts of the API page, the port-forward page's copy text, the gateway
// address and the export path. No network traffic.
#include <QDebug>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/apilinks.h"

QString Controller::createApiLink(const QString& country, const QString& state, const QString& city,
                                  const QString& zip, const QString& isp, const QString& num,
                                  const QString& startPort, const QString& dataType,
                                  const QString& startIp, const QString& endIp) {
  return socks5ApiLink(identity.localIp, engine.apiPort, {country, state, city, zip, isp}, num,
                       startPort, dataType, startIp, endIp);
}

QString Controller::createApiLinkUnlimit(const QString& num, const QString& startPort,
                                         const QString& dataType) {
  // Enciphered anew at each call: the cipher's output carries random characters.
  return unlimitedApiLink(identity.localIp, engine.apiPort, num, startPort, dataType,
                          files.payloadCipher.encrypt(UserInfo::getInstance()->server));
}

QString Controller::getCopyAllInfo() const {
  return usedPortsText(ports.portInfoList2, identity.localIp, engine.programPort);
}

void Controller::exportToFile(const QString& path) {
  files.saveFilePath = path;
  qDebug() << "exportToFile" << path;
}
