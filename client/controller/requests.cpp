// The senders of the web requests, to the service and to the engine alike, their watchdogs and
// the reply slot. Every finished answer goes to the dispatcher; errors and time-outs go to
// dealReplyTimeOut with the same route-and-tag text.
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "ProxyServerInfo.h"
#include "QReplyTimeout.h"
#include "UserInfo.h"
#include "controller/Controller.h"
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

// Ends a reply that will not be handled any further: it never reaches the dispatcher again.
void dropReply(QNetworkReply* reply, QObject* receiver) {
  QObject::disconnect(reply, &QNetworkReply::finished, receiver, nullptr);
  reply->close();
  reply->deleteLater();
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
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug() << "addFormFile cannot read" << path;
    return false;
  }
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\";filename=\"%2\"").arg(name, path));
  part.setBody(file.readAll());
  form->append(part);
  form->setObjectName(form->objectName() + name + QStringLiteral("=<file ") + path +
                      QStringLiteral(">|"));
  return true;
}

void Controller::setRequestHeaders(QNetworkRequest& request) const {
  const UserInfo* user = UserInfo::getInstance();
  request.setRawHeader("session-id", user->sessionId.toLocal8Bit());
  request.setRawHeader("platform", "pc");
  request.setRawHeader("oem", "orvanat");
  request.setRawHeader("language", "en");
  request.setRawHeader("cpu-arch", identity.cpuArch.toUtf8());
  request.setRawHeader("channel", "normal");
  request.setRawHeader("union-id", identity.uuid.toUtf8());
  request.setRawHeader("version", identity.version.toUtf8());
  request.setRawHeader("timestamp", QByteArray::number(QDateTime::currentSecsSinceEpoch()));
  request.setRawHeader("username", user->userName.toLocal8Bit());
  request.setRawHeader("Authorization", "Bearer " + user->token.toLocal8Bit());
}

QNetworkReply* Controller::postForm(QNetworkAccessManager* manager, const QString& url,
                                    QHttpMultiPart* form, const QString& tag,
                                    const char* tracePrefix, const char* sender) {
  addFormData(form, QStringLiteral("lang"), identity.lang.toUtf8());
  qDebug().noquote() << tracePrefix << url << ", post_data:" << form->objectName();
  QNetworkRequest request{QUrl(url)};
  setRequestHeaders(request);
  QNetworkReply* reply = manager->post(request, form);
  if (reply == nullptr) {
    qDebug().noquote() << sender << "reply is null";
    delete form;
    return nullptr;
  }
  form->setParent(reply);
  reply->setObjectName(routeAndTag(url, tag));
  return reply;
}

bool Controller::httpRequestFormdate(const QString& url, QHttpMultiPart* form, const QString& tag,
                                     bool guard) {
  return httpRequestFormdateWithTimeout(url, form, tag, guard, requests.formTimeoutMs / 1000);
}

bool Controller::httpRequestFormdateWithTimeout(const QString& url, QHttpMultiPart* form,
                                                const QString& tag, bool guard, int seconds) {
  if (guard && !admitSend(requests.lastSendTimes, sendGuardKey(url, tag),
                          QDateTime::currentSecsSinceEpoch())) {
    qDebug() << "send too fast, not send" << url << tag;
    delete form;
    return false;
  }
  QNetworkReply* reply =
      postForm(requests.asyncNetworkManager, url, form, tag, "req:", "httpRequestFormdate");
  if (reply == nullptr) return false;
  const QString name = reply->objectName();
  connect(reply, &QNetworkReply::errorOccurred, this,
          [](QNetworkReply::NetworkError error) { qDebug() << "Network Error Code:" << error; });
  connect(reply, &QNetworkReply::finished, this, &Controller::replyReadyRead);
  auto* watchdog = new QReplyTimeout(reply, seconds * 1000);
  connect(watchdog, &QReplyTimeout::timeout, this, [this, reply, name] {
    dealReplyTimeOut(name);
    dropReply(reply, this);
  });
  return true;
}

void Controller::httpRequestByGet(const QString& url, const QUrlQuery& query) {
  QNetworkReply* reply = requests.syncNetworkManager->get(QNetworkRequest(withQuery(url, query)));
  reply->setObjectName(url);
  connect(reply, &QNetworkReply::finished, this, &Controller::replyReadyRead);
  auto* watchdog = new QReplyTimeout(reply, requests.getTimeoutMs);
  connect(watchdog, &QReplyTimeout::timeout, this, [this, reply, url] {
    qDebug() << url << "httpRequestByGet network err:" << reply->errorString();
    dropReply(reply, this);
  });
}

namespace {

// Waits for the reply in a nested event loop that takes no user input; false after limitMs.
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

}  // namespace

bool Controller::syncHttpPost(const QString& url, QHttpMultiPart* form, const QString& tag) {
  if (form == nullptr) {
    qDebug() << "syncHttpPost post_data is NULL!!!";
    return false;
  }
  QNetworkReply* reply =
      postForm(requests.syncNetworkManager, url, form, tag, "syncHttpPost req:", "syncHttpPost");
  if (reply == nullptr) return false;
  finishBlockingRequest(reply, url, requests.syncPostTimeoutMs);
  return true;
}

void Controller::syncHttpGet(const QString& url, const QUrlQuery& query) {
  QNetworkReply* reply = requests.syncNetworkManager->get(QNetworkRequest(withQuery(url, query)));
  if (reply == nullptr) {
    qDebug() << "syncHttpGet reply is null";
    return;
  }
  reply->setObjectName(url);
  finishBlockingRequest(reply, url, requests.syncGetTimeoutMs);
}

void Controller::finishBlockingRequest(QNetworkReply* reply, const QString& url, int limitMs) {
  const bool finished = waitForReply(reply, limitMs);
  const QString name = reply->objectName();
  qDebug() << "resp:" << name << "code:" << httpStatus(reply)
           << "bytes=" << reply->bytesAvailable();
  if (!finished) {
    qDebug() << url << ":"
             << "timeout :" << limitMs / 1000 << "seconds";
    dealReplyTimeOut(name);
  } else if (reply->error() != QNetworkReply::NoError) {
    qDebug() << url << ":"
             << "<reply error:" << reply->errorString();
    dealReplyTimeOut(name);
  } else {
    dealJsonData(reply, reply->readAll());
  }
  reply->close();
  reply->deleteLater();
}

void Controller::replyReadyRead() {
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (reply == nullptr) {
    qDebug() << "replyReadyRead reply is null";
    return;
  }
  const QString name = reply->objectName();
  qDebug() << "resp:" << name << "code:" << httpStatus(reply)
           << "bytes=" << reply->bytesAvailable();
  if (reply->error() == QNetworkReply::NoError) {
    dealJsonData(reply, reply->readAll());
  } else {
    qDebug().nospace() << reply->url().toString() << ":"
                       << "<reply error:" << reply->errorString() << "><code:" << httpStatus(reply)
                       << ">";
    dealReplyTimeOut(name);
  }
  reply->close();
  reply->deleteLater();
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
