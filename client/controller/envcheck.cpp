// The environment check: whether this machine may use the service from where it is, and its
// public IP. The verdict gates the engine, so only the outcome of the newest check is reported:
// an older check whose answer, address lookup or time-out ends after a newer outcome says
// nothing.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonObject>

#include "controller/Controller.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/servicelines.h"

void Controller::checkIp() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  if (httpRequestFormdate(addresses.webDomain + addresses.checkIpRoute, form, QString(), true))
    stampLastPost(serviceLines.checkIpSent);
}

// An outcome of the check with that order number may still be reported; it then stands.
bool Controller::takeCheckIpOutcome(quint64 order) {
  if (order != 0 && order < serviceLines.checkIpShown) return false;
  if (order != 0) serviceLines.checkIpShown = order;
  return true;
}

void Controller::dealCheckIpTimeout() {
  if (!takeCheckIpOutcome(answerOrder())) {
    qDebug() << "environment check timed out after a newer outcome, not reported";
    return;
  }
  emit checkIpStatusTimeout();
}

void Controller::dealCheckIp(QJsonObject& answer) {
  const quint64 order = answerOrder();
  const auto overtaken = [this, order] { return order != 0 && order < serviceLines.checkIpShown; };
  if (overtaken()) {
    qDebug() << "environment check" << order << "answered after a newer verdict, not reported";
    return;
  }
  const int code = jsonInt32(answer.value(QLatin1String("code")));
  QString ip = jsonText(answer.value(QLatin1String("ret_data")).toObject().value(QLatin1String("ip")));
  if (getIpVersion(ip) != QLatin1String("IPv4")) {
    // The service saw no IPv4 address: the outside echo is asked for this machine's.
    const QString echo = addresses.settings.publicIpUrl;
    if (!echo.startsWith(QLatin1String("https://"))) {
      qDebug() << "the public-IP echo is not an https address, not asked";
    } else {
      const QString body = getPublicIPv4By3RdApi(echo).trimmed();
      if (parseIpv4(body))
        ip = body;
      else
        qDebug() << "the public-IP echo gave no IPv4 address";
    }
    // Other answers were handled during the lookup; a newer verdict may stand by now.
    if (overtaken()) {
      qDebug() << "environment check" << order << "looked up after a newer verdict, not reported";
      return;
    }
  }
  takeCheckIpOutcome(order);
  identity.localOutIp = ip;
  if (code == 0)
    emit checkIpStatus(true, ip, tr("The current environment can use ORV Proxy Manager normally."), 0);
  else
    emit checkIpStatus(false, ip, jsonText(answer.value(QLatin1String("msg"))), code);
}
