// The senders of the web requests, to the service and to the engine alike, their watchdogs and
// the reply slot. Every answer that arrives without an error goes to the dispatcher; errors and
// time-outs go to dealReplyTimeOut with the same route-and-tag text. Every path ends with the
// reply closed and released, together with its form and its watchdog.
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

#include "QReplyTimeout.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/replybody.h"
#include "controller/replysize.h"
#include "controller/requestlogic.h"
#include "controller/routes.h"

namespace {

int httpStatus(const QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QUrl withQuery(const QString& url, const QUrlQuery& query) {
  QUrl address(url);
  if (!query.isEmpty()) address.setQuery(query);
  return address;
}

// Ends a reply that will not be handled any further. Closing a running reply emits finished at
// once, so the reader is disconnected first: a late answer is never read.
void dropReply(QNetworkReply* reply, QObject* receiver) {
  QObject::disconnect(reply, &QNetworkReply::finished, receiver, nullptr);
  reply->close();
  reply->deleteLater();
}

// The engine run a request was sent in: the start's time, or -1 while no engine runs; and how
// many starts there had been, which tells the start that followed a request sent with none.
const char* const kEngineRunProperty = "engineRun";
const char* const kEngineStartsProperty = "engineStarts";

qint64 currentEngineRun(const EngineState& engine) { return engine.isStart ? engine.startedAtMs : -1; }

void markEngineRun(QNetworkReply* reply, const EngineState& engine) {
  reply->setProperty(kEngineRunProperty, currentEngineRun(engine));
  reply->setProperty(kEngineStartsProperty, engine.starts);
}

void logNetworkErrors(QNetworkReply* reply, QObject* context) {
  QObject::connect(
      reply, &QNetworkReply::errorOccurred, context,
      [](QNetworkReply::NetworkError error) { qDebug() << "Network Error Code:" << error; });
}

// Waits for the reply in a nested event loop that holds back user input only: other replies,
// timers and watchdogs go on meanwhile. False when limitMs passed first.
bool waitForReply(QNetworkReply* reply, int limitMs) {
  if (reply->isFinished()) return true;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  limit.start(limitMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return reply->isFinished();
}

// The failure path with the failed reply at hand, so that a failure handler can read the order
// its sender gave the reply.
// In its turn among the answers that arrived before it; a blocking sender waits for that.
std::shared_ptr<QueuedAnswer> failReply(Controller& c, QNetworkReply* reply, const QString& name) {
  return c.queueFailure(reply, name);
}

}  // namespace

bool Controller::addFormData(QHttpMultiPart* form, const QString& name, const QByteArray& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"").arg(name));
  part.setBody(value);
  form->append(part);
  form->setObjectName(form->objectName() + formTraceEntry(name, value));
  return true;
}

bool Controller::addFormFile(QHttpMultiPart* form, const QString& name, const QString& path) {
  auto* file = new QFile(path, form);
  if (!file->open(QIODevice::ReadOnly)) {
    // A part that streams nothing would send an empty picture: the part is left out.
    qDebug() << "addFormFile cannot open" << path << file->errorString();
    delete file;
    return false;
  }
  QHttpPart part;
  part.setRawHeader(
      "Content-Disposition",
      QStringLiteral("form-data; name=\"%1\";filename=\"%2\"").arg(name, path).toUtf8());
  part.setBodyDevice(file);
  form->append(part);
  form->setObjectName(form->objectName() + name + QLatin1Char('=') + path + QLatin1Char('|'));
  return true;
}

QNetworkRequest Controller::newRequest(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setSslConfiguration(requests.tls);
  return request;
}

void Controller::useTrustStore(const QString& caFile) {
  requests.tls = QSslConfiguration::defaultConfiguration();
  if (caFile.isEmpty()) return;
  const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile);
  // An unreadable file leaves an empty store: every HTTPS request then fails, none is trusted.
  if (certificates.isEmpty()) qWarning() << "no certificate in the trust store file" << caFile;
  requests.tls.setCaCertificates(certificates);
}

void Controller::setRequestHeaders(QNetworkRequest& request) const {
  const UserInfo* user = UserInfo::getInstance();
  // The account's secrets go to the service only, never to the engine's local interface.
  const bool toEngine = request.url().toString().startsWith(addresses.localApiBase);
  if (!toEngine) request.setRawHeader("session-id", user->sessionId.toLocal8Bit());
  request.setRawHeader("platform", "pc");
  request.setRawHeader("oem", "orvanat");
  request.setRawHeader("language", "en");
  request.setRawHeader("cpu-arch", identity.cpuArch.toUtf8());
  request.setRawHeader("channel", "normal");
  request.setRawHeader("union-id", identity.uuid.toUtf8());
  request.setRawHeader("version", identity.version.toUtf8());
  request.setRawHeader("timestamp", QByteArray::number(nowSecs()));
  request.setRawHeader("username", user->userName.toLocal8Bit());
  if (!toEngine) request.setRawHeader("Authorization", "Bearer " + user->token.toLocal8Bit());
}

QNetworkReply* Controller::postForm(QNetworkAccessManager* manager, const QString& url,
                                    QHttpMultiPart* form, const QString& tag,
                                    const char* tracePrefix, const char* sender) {
  qDebug().noquote() << tracePrefix << url << ", post_data:" << form->objectName();
  if (manager == nullptr) {
    // Only while the controller is taken down.
    qDebug().noquote() << sender << "has no network manager";
    delete form;
    return nullptr;
  }
  QNetworkRequest request = newRequest(QUrl(url));
  setRequestHeaders(request);
  QNetworkReply* reply = manager->post(request, form);
  if (reply == nullptr) {
    qDebug().noquote() << sender << "reply is null";
    delete form;
    return nullptr;
  }
  form->setParent(reply);
  reply->setObjectName(routeAndTag(url, tag));
  markEngineRun(reply, engine);
  requests.lastPosted = reply;
  logNetworkErrors(reply, this);
  limitReplySize(reply, requests.maxReplyBytes);
  collectReplyBody(reply);
  return reply;
}

bool Controller::httpRequestFormdate(const QString& url, QHttpMultiPart* form, const QString& tag,
                                     bool guard) {
  return httpRequestFormdateWithTimeout(url, form, tag, guard, requests.formTimeoutMs / 1000);
}

bool Controller::httpRequestFormdateWithTimeout(const QString& url, QHttpMultiPart* form,
                                                const QString& tag, bool guard, int seconds) {
  const QString key = sendGuardKey(url, tag);
  addFormData(form, QStringLiteral("lang"), identity.lang.toUtf8());
  if (guard) {
    const qint64 now = nowSecs();
    const qint64 last = requests.lastSendTimes.value(key, -1);
    if (!admitSend(requests.lastSendTimes, key, now)) {
      qDebug().noquote() << key << last << now << "send too fast, not send";
      delete form;
      return false;
    }
  }
  QNetworkReply* reply =
      postForm(requests.asyncNetworkManager, url, form, tag, "req:", "httpRequestFormdate");
  if (reply == nullptr) return false;
  connect(reply, &QNetworkReply::finished, this, &Controller::replyReadyRead);
  const QString name = reply->objectName();
  auto* watchdog = new QReplyTimeout(reply, seconds * 1000);
  connect(watchdog, &QReplyTimeout::timeout, this, [this, reply, name] {
    failReply(*this, reply, name);
    dropReply(reply, this);
  });
  return true;
}

void Controller::httpRequestByGet(const QString& url, const QUrlQuery& query) {
  qDebug().noquote() << "httpRequestByGet get=" << url;
  QNetworkReply* reply = requests.syncNetworkManager->get(newRequest(withQuery(url, query)));
  reply->setObjectName(url);
  markEngineRun(reply, engine);
  logNetworkErrors(reply, this);
  limitReplySize(reply, requests.maxReplyBytes);
  collectReplyBody(reply);
  connect(reply, &QNetworkReply::finished, this, &Controller::replyReadyRead);
  auto* watchdog = new QReplyTimeout(reply, requests.getTimeoutMs);
  connect(watchdog, &QReplyTimeout::timeout, this, [this, reply, url] {
    qDebug() << url << "httpRequestByGet network err:" << reply->error();
    dropReply(reply, this);
  });
}

bool Controller::syncHttpPost(const QString& url, QHttpMultiPart* form, const QString& tag) {
  if (form == nullptr) {
    qDebug() << "syncHttpPost post_data is NULL!!!";
    return false;
  }
  addFormData(form, QStringLiteral("lang"), identity.lang.toUtf8());
  QNetworkReply* reply =
      postForm(requests.syncNetworkManager, url, form, tag, "syncHttpPost req:", "syncHttpPost");
  if (reply == nullptr) return false;
  finishBlockingRequest(reply, requests.syncPostTimeoutMs, true);
  return true;
}

bool Controller::countedSyncPost(const QString& url, QHttpMultiPart* form, const QString& tag) {
  ++requests.waitSetPortChan;
  if (syncHttpPost(url, form, tag)) return true;
  --requests.waitSetPortChan;
  return false;
}

void Controller::syncHttpGet(const QString& url, const QUrlQuery& query) {
  qDebug().noquote() << "syncHttpGet get=" << url;
  QNetworkReply* reply = requests.syncNetworkManager->get(newRequest(withQuery(url, query)));
  if (reply == nullptr) {
    qDebug() << "syncHttpGet reply is null";
    return;
  }
  reply->setObjectName(url);
  logNetworkErrors(reply, this);
  limitReplySize(reply, requests.maxReplyBytes);
  collectReplyBody(reply);
  finishBlockingRequest(reply, requests.syncGetTimeoutMs, false);
}

void Controller::finishBlockingRequest(QNetworkReply* reply, int limitMs, bool logStatus) {
  const bool finished = waitForReply(reply, limitMs);
  const QString name = reply->objectName();
  // Read once, after the wait: a late answer is cancelled below, never dispatched.
  if (logStatus)
    qDebug().noquote() << "resp:" << name << "code:" << httpStatus(reply)
                       << "bytes=" << replyBodyBytes(reply);
  if (!finished) {
    qDebug().noquote() << reply->url().toString() << ":"
                       << "timeout :" << limitMs / 1000 << "seconds";
    awaitTurn(failReply(*this, reply, name));
    dropReply(reply, this);
    return;
  }
  if (replyFailed(reply)) {
    qDebug().noquote() << reply->url().toString() << ":"
                       << "<reply error:" << reply->error();
    awaitTurn(failReply(*this, reply, name));
    dropReply(reply, this);
    return;
  }
  // The caller reads what the answer changed: it is handled before this returns.
  awaitTurn(queueAnswerParts(reply, takeReplyBody(reply)));
  dropReply(reply, this);
}

QString Controller::getPublicIPv4By3RdApi(const QString& url) {
  QNetworkReply* reply = requests.syncNetworkManager->get(newRequest(QUrl(url)));
  if (reply == nullptr) {
    qDebug() << "getPublicIPv4By3RdApi reply is null";
    return QString();
  }
  reply->setObjectName(url);
  logNetworkErrors(reply, this);
  limitReplySize(reply, requests.maxReplyBytes);
  QString result;
  if (!waitForReply(reply, requests.publicIpTimeoutMs))
    qDebug().noquote() << url << reply->url().toString() << ":"
                       << "timeout :" << requests.publicIpTimeoutMs / 1000 << "seconds";
  else if (replyFailed(reply))
    qDebug().noquote() << url << ":"
                       << "<reply error:" << reply->error();
  else
    result = QString::fromUtf8(reply->readAll());
  dropReply(reply, this);
  return result;
}

void Controller::replyReadyRead() {
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (reply == nullptr) {
    qDebug() << "replyReadyRead reply is null";
    return;
  }
  const QString name = reply->objectName();
  qDebug().noquote() << "resp:" << name << "code:" << httpStatus(reply)
                     << "bytes=" << replyBodyBytes(reply);
  if (!replyFailed(reply)) {
    const bool sliced = replyBodyPending(reply);
    queueAnswerParts(reply, takeReplyBody(reply));
    if (sliced) {
      // Still being read, a slice at each turn: released once read.
      releaseReplyWhenTaken(reply);
      return;
    }
  } else {
    qDebug().nospace().noquote() << reply->url().toString() << ":"
                                 << "<reply error:" << reply->error()
                                 << "><code:" << httpStatus(reply) << ">";
    failReply(*this, reply, name);
  }
  reply->close();
  reply->deleteLater();
}

bool Controller::answerOfAnotherEngineRun() const {
  if (requests.answering == nullptr) return false;
  const QVariant sentIn = requests.answering->property(kEngineRunProperty);
  const QVariant startsThen = requests.answering->property(kEngineStartsProperty);
  if (!sentIn.isValid()) return false;
  if (sentIn.toLongLong() != -1 || !startsThen.isValid())
    return sentIn.toLongLong() != currentEngineRun(engine);
  // Sent while no engine ran: the switch-on asks for the user's lists just before it starts the
  // engine, so the answer is of the start that followed, and of no other; with none yet, of no run.
  const quint64 startsSince = engine.starts - startsThen.toULongLong();
  return startsSince != (engine.isStart ? 1u : 0u);
}

void Controller::replyReadyReadV2() { qDebug() << "replyReadyReadV2"; }

void Controller::readPendingDatagrams() { qDebug() << "readPendingDatagrams"; }

void Controller::dealReplyTimeOut(const QString& name) {
  qDebug().noquote() << "req:" << name << "timeout or resp err!";
  const Route* route = routeFor(urlPartOf(name), true);
  if (route == nullptr) return;
  if (route->failure != nullptr) route->failure(*this, tagPartOf(name));
  if (route->facts.counted) --requests.waitSetPortChan;
}
