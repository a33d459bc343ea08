// The reply dispatcher: deciphers the engine's enciphered binding answers, parses the envelope
// and hands the answer to the first row of the route table whose text occurs in the URL part.
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <utility>

#include "controller/Controller.h"
#include "controller/requestlogic.h"
#include "controller/routes.h"

namespace {

constexpr int kLoggedBodyBytes = 512;

}  // namespace

void Controller::dealJsonData(QNetworkReply* reply, const QByteArray& body) {
  const QString name = reply->objectName();
  const QString url = urlPartOf(name);
  const QString tag = tagPartOf(name);
  const Route* route = routeFor(url);

  // The engine enciphers the success answers of its binding routes and sends failures plain.
  QByteArray text = body;
  if (route != nullptr && route->facts.enciphered && !body.trimmed().startsWith('{'))
    text = files.payloadCipher.decrypt(body.trimmed());

  // An unusable answer (not JSON, nested past the reader's depth, cut off, not an object)
  // takes the route's failure path, so that its page is told instead of waiting; the count of
  // a counted route drops there, once.
  const auto unusable = [&] {
    if (route == nullptr) return;
    if (route->facts.counted && route->text == &ServiceAddresses::changePortSessionRoute)
      emit changeIpSession(false, QString());
    if (route->failure != nullptr) route->failure(*this, tag);
    if (route->facts.counted) --requests.waitSetPortChan;
  };

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    // The sign-in and token answers carry the account token.
    const bool secret = route != nullptr && (route->text == &ServiceAddresses::loginRoute ||
                                             route->text == &ServiceAddresses::setTokenUrl);
    // The head of the text says what came back; a long body would flood the log.
    qDebug() << name << "error=" << error.error << "bytes=" << body.size() << "resdata="
             << (secret ? QStringLiteral("<omitted>") : QString::fromUtf8(body.left(kLoggedBodyBytes)));
    unusable();
    return;
  }
  if (!document.isObject() || document.object().isEmpty()) {
    qDebug() << name << "json empty";
    unusable();
    return;
  }
  if (route == nullptr) {
    qDebug() << "接口无效";
    return;
  }
  QJsonObject answer = document.object();
  // A handler may run a nested event loop, in which other answers are handled: each restores
  // the reply it found.
  QNetworkReply* const outer = std::exchange(requests.answering, reply);
  if (route->answer != nullptr)
    route->answer(*this, answer, route->facts.takesTag ? tag : QString());
  requests.answering = outer;
  if (route->facts.counted) --requests.waitSetPortChan;
}

void Controller::dealResetPort(QJsonObject& answer) {
  qDebug() << "dealResetPort=" << answer;
  if (answer.value(QStringLiteral("code")).toInt() == 0) qDebug() << "ResetPort succ";
}
