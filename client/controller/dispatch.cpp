// The reply dispatcher: deciphers the engine's enciphered binding answers, parses the envelope
// and routes the answer by the request's route to its feature's handler.
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <algorithm>
#include <functional>
#include <vector>

#include "controller/Controller.h"
#include "controller/requestlogic.h"

namespace {

struct Route {
  QString text;
  std::function<void(QJsonObject&, const QString&)> handle;
};

}  // namespace

void Controller::dealJsonData(QNetworkReply* reply, const QByteArray& body) {
  const QString name = reply->objectName();
  const QString url = urlPartOf(name);
  const QString tag = tagPartOf(name);

  // Tested in the order the features' handlers expect: a route text that contains another is
  // tested before it. Features add their rows here as they come.
  const std::vector<Route> routes{
      {setPortSessionRoute, [this](QJsonObject& a, const QString& t) { dealSetPortSession(a, t); }},
      {changePortSessionRoute, [this](QJsonObject& a, const QString& t) { dealSetPortSession(a, t); }},
      {setPortIspRoute, [this](QJsonObject& a, const QString& t) { dealSetPortISP(a, t); }},
      {freedProxyPortRoute, [this](QJsonObject& a, const QString&) { dealFreeProxyPort(a); }},
      {delPortSessionRoute, [this](QJsonObject& a, const QString& t) { dealFreeOneProxyPort(a, t); }},
      {resetPortRoute, [this](QJsonObject& a, const QString&) { dealResetPort(a); }},
      {clientSourceImgUrl, [this](QJsonObject& a, const QString&) { dealGetClientSourceImg(a); }},
      {setTokenUrl, [this](QJsonObject& a, const QString&) { dealUserToken(a); }},
  };
  const QStringList enciphered{setPortSessionRoute, setPortIspRoute, changePortSessionRoute,
                               checkPortSessionRoute};
  const auto matches = [&url](const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(), [&url](const QString& t) { return url.contains(t); });
  };
  const bool isCounted = isCountedRoute(url);
  const auto unusable = [&] {
    if (isCounted) --waitSetPortChan;
    if (url.contains(changePortSessionRoute)) emit changeIpSession(false, QString());
  };

  // The engine enciphers the success answers of its binding routes and sends failures plain.
  QByteArray text = body;
  if (matches(enciphered) && !body.trimmed().startsWith('{'))
    text = payloadCipher.decrypt(body.trimmed());

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    // The sign-in and token answers carry the account token.
    const bool secret = url.contains(loginRoute) || url.contains(setTokenUrl);
    qDebug() << name << "error=" << error.error << "resdata="
             << (secret ? QStringLiteral("<omitted>") : QString::fromUtf8(body));
    unusable();
    return;
  }
  if (!document.isObject() || document.object().isEmpty()) {
    qDebug() << name << "json empty";
    unusable();
    return;
  }
  QJsonObject answer = document.object();
  for (const Route& route : routes) {
    if (!url.contains(route.text)) continue;
    route.handle(answer, tag);
    if (isCounted) --waitSetPortChan;
    return;
  }
  qDebug() << "接口无效";
}

bool Controller::isCountedRoute(const QString& url) const {
  const QStringList counted{setPortSessionRoute, changePortSessionRoute, checkPortSessionRoute,
                            setPortIspRoute,     whiteListUrl,           delWhiteIpUrl,
                            saveWhiteIpUrl,      updateWhiteMarkUrl};
  return std::any_of(counted.begin(), counted.end(), [&url](const QString& t) { return url.contains(t); });
}

void Controller::dealResetPort(QJsonObject& answer) {
  qDebug() << "dealResetPort=" << answer;
  if (answer.value(QStringLiteral("code")).toInt() == 0) qDebug() << "ResetPort succ";
}
