// The texts the port-forward and API pages hand to the clipboard: the batch-bind links of the
// engine's local interface and the local addresses of the used ports. No request is sent.
#include "PortInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

QString orRandom(const QString& value) { return value.isEmpty() ? QStringLiteral("random") : value; }

}  // namespace

// The values go in as the user typed them: the engine splits the query itself, and an encoded
// space would no longer match the area names the engine compares with.
QString Controller::createApiLink(const QString& country, const QString& state, const QString& city,
                                  const QString& zip, const QString& isp, const QString& num,
                                  const QString& startPort, const QString& dataType,
                                  const QString& startIp, const QString& endIp) const {
  QString link = QStringLiteral("http://") + identity.localIp + QLatin1Char(':') +
                 QString::number(engine.apiPort) + QStringLiteral("/ip/numerous_bind") +
                 QStringLiteral("?num=") + num + QStringLiteral("&country=") + orRandom(country) +
                 QStringLiteral("&state=") + orRandom(state) + QStringLiteral("&city=") + orRandom(city) +
                 QStringLiteral("&isp=") + orRandom(isp) + QStringLiteral("&zip=") + orRandom(zip) +
                 QStringLiteral("&t=") + dataType + QStringLiteral("&port=") + startPort;
  if (!startIp.isEmpty()) link += QStringLiteral("&startip=") + startIp;
  if (!endIp.isEmpty()) link += QStringLiteral("&endip=") + endIp;
  return link + QStringLiteral("&plantype=0");
}

QString Controller::createApiLinkUnlimit(const QString& num, const QString& startPort,
                                         const QString& dataType) {
  return QStringLiteral("http://") + identity.localIp + QLatin1Char(':') + QString::number(engine.apiPort) +
         QStringLiteral("/ip/numerous_bind?num=") + num + QStringLiteral("&t=") + dataType +
         QStringLiteral("&port=") + startPort + QStringLiteral("&plantype=unlimit&unlimit_server=") +
         files.payloadCipher.encrypt(UserInfo::getInstance()->server);
}

QString Controller::getCopyAllInfo() const {
  QString text;
  for (QObject* object : ports.portInfoList2) {
    const auto* entry = qobject_cast<PortInfo*>(object);
    if (entry == nullptr || !entry->getUsed() || entry->getPort() == engine.programPort) continue;
    text += identity.localIp + QLatin1Char(':') + QString::number(entry->getPort()) + QLatin1Char('\n');
  }
  return text;
}
