// The reply dispatcher: deciphers the engine's enciphered binding answers, parses the envelope
// and hands the answer to the first row of the route table whose text occurs in the URL part.
// Answers are handled in the order they arrived; a long one is parsed on the answer worker
// meanwhile (answerqueue.cpp).
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <utility>

#include "controller/Controller.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/preparedanswer.h"
#include "controller/requestlogic.h"
#include "controller/routes.h"

namespace {

constexpr int kLoggedBodyBytes = 512;

}  // namespace

void Controller::dealJsonData(QNetworkReply* reply, const QByteArray& body) {
  queueAnswer(reply, body);
}

void Controller::handleAnswer(QObject* marks, QueuedAnswer& entry) {
  const QString& name = entry.name;
  const QString tag = tagPartOf(name);
  const Route* route = entry.route;
  if (entry.failure) {
    QObject* const outer = std::exchange(requests.answering, marks);
    dealReplyTimeOut(name);
    requests.answering = outer;
    return;
  }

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

  QJsonParseError::ParseError error = QJsonParseError::NoError;
  bool isObject = false;
  QJsonObject answer;
  if (entry.prepared) {
    error = entry.prepared->error;
    isObject = entry.prepared->isObject;
    answer = entry.prepared->answer;
  } else {
    QJsonParseError parse{};
    const QJsonDocument document = readJson(entry.text, &parse);
    error = parse.error;
    isObject = document.isObject();
    answer = document.object();
  }
  if (error != QJsonParseError::NoError) {
    // The sign-in and token answers carry the account token.
    const bool secret = route != nullptr && (route->text == &ServiceAddresses::loginRoute ||
                                             route->text == &ServiceAddresses::setTokenUrl);
    // The head of the text says what came back; a long body would flood the log.
    qint64 bytes = entry.body.size();
    for (const QByteArray& part : entry.parts) bytes += part.size();
    const QByteArray& head = entry.parts.isEmpty() ? entry.body : entry.parts.first();
    qDebug() << name << "error=" << error << "bytes=" << bytes << "resdata="
             << (secret ? QStringLiteral("<omitted>") : QString::fromUtf8(head.left(kLoggedBodyBytes)));
    unusable();
    return;
  }
  if (!isObject || answer.isEmpty()) {
    qDebug() << name << "json empty";
    unusable();
    return;
  }
  if (route == nullptr) {
    qDebug() << "接口无效";
    return;
  }
  // A handler may run a nested event loop, in which other answers are handled: each restores
  // the reply and the prepared lines it found.
  QObject* const outer = std::exchange(requests.answering, marks);
  PreparedAnswer* const outerPrepared = std::exchange(answers.current, entry.prepared.get());
  if (route->answer != nullptr)
    route->answer(*this, answer, route->facts.takesTag ? tag : QString());
  answers.current = outerPrepared;
  requests.answering = outer;
  if (route->facts.counted) --requests.waitSetPortChan;
}

void Controller::dealResetPort(QJsonObject& answer) {
  qDebug() << "dealResetPort=" << answer;
  if (answer.value(QStringLiteral("code")).toInt() == 0) qDebug() << "ResetPort succ";
}
