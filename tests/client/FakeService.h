#pragma once
// The fake of the service's web interface (tests/fakes/service.py, named by ORV_FAKE_SERVICE) as
// a child program: its service.json, CA and hosts, and its control address for scripts and
// records. Every wait is bounded; a fake that does not start leaves started() false.
//
//   FakeService fake(dir);
//   qputenv("ORV_SERVICE_CONFIG", fake.serviceJson().toLocal8Bit());  // before the controller
//   fake.push("shop", "/user/get_white_list", {FakeService::reply(500)});
//   fake.records("api", "/api/errorupload");  // [{seq, role, method, target, path,
//                                             //   header_lines, body, parts: [{name, value, ...}]}]
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

class FakeService {
 public:
  explicit FakeService(const QString& directory, const QString& seedFile = QString()) {
    QStringList args{qEnvironmentVariable("ORV_FAKE_SERVICE"), QStringLiteral("--dir"), directory};
    if (!seedFile.isEmpty()) args << QStringLiteral("--seed") << seedFile;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_.waitForStarted(10000)) return;
    while (!process_.canReadLine() && process_.waitForReadyRead(30000)) {
    }
    banner_ = QJsonDocument::fromJson(process_.readLine()).object();
  }

  ~FakeService() {
    if (started()) call("POST", QStringLiteral("/stop"), QJsonObject());
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }

  bool started() const { return banner_.contains(QStringLiteral("control")); }
  QString serviceJson() const { return banner_.value(QStringLiteral("service_json")).toString(); }
  QString caFile() const { return banner_.value(QStringLiteral("ca_file")).toString(); }
  QString publicIpUrl() const { return banner_.value(QStringLiteral("public_ip_url")).toString(); }
  // "ip:port" of a role: "api", "resource", "shop" or "echo".
  QString host(const QString& role) const {
    return banner_.value(QStringLiteral("hosts")).toObject().value(role).toString();
  }

  // A reply in the fake's script form; add "delay", "cut", "hold" or "headers" as needed.
  static QJsonObject reply(int status, const QJsonValue& json = QJsonValue()) {
    QJsonObject r{{"status", status}};
    if (!json.isUndefined() && !json.isNull()) r.insert(QStringLiteral("json"), json);
    return r;
  }

  bool push(const QString& role, const QString& path, const QJsonArray& replies) {
    return call("POST", QStringLiteral("/push"),
                QJsonObject{{"role", role}, {"path", path}, {"replies", replies}})
        .isObject();
  }
  bool setDefault(const QString& role, const QString& path, const QJsonObject& reply) {
    return call("POST", QStringLiteral("/default"),
                QJsonObject{{"role", role}, {"path", path}, {"reply", reply}})
        .isObject();
  }
  void release() { call("POST", QStringLiteral("/release"), QJsonObject()); }
  void clear() { call("POST", QStringLiteral("/clear"), QJsonObject()); }

  QJsonArray records(const QString& role = QString(), const QString& path = QString()) {
    QUrlQuery query;
    if (!role.isEmpty()) query.addQueryItem(QStringLiteral("role"), role);
    if (!path.isEmpty()) query.addQueryItem(QStringLiteral("path"), path);
    return call("GET", QStringLiteral("/records?") + query.toString(QUrl::FullyEncoded), QJsonObject())
        .array();
  }
  // The value of a record's first part of that name, or a null text.
  static QString field(const QJsonValue& record, const QString& name) {
    for (const QJsonValue& part : record.toObject().value(QStringLiteral("parts")).toArray())
      if (part.toObject().value(QStringLiteral("name")).toString() == name)
        return part.toObject().value(QStringLiteral("value")).toString();
    return QString();
  }
  QString decipher(const QString& text) {
    return call("POST", QStringLiteral("/decipher"), QJsonObject{{"text", text}})
        .object()
        .value(QStringLiteral("plain"))
        .toString();
  }

 private:
  QJsonDocument call(const char* method, const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(banner_.value(QStringLiteral("control")).toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = qstrcmp(method, "GET") == 0
                               ? network_.get(request)
                               : network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const QJsonDocument answer = reply->isFinished() && reply->error() == QNetworkReply::NoError
                                     ? QJsonDocument::fromJson(reply->readAll())
                                     : QJsonDocument();
    reply->abort();
    reply->deleteLater();
    return answer;
  }

  QProcess process_;
  QJsonObject banner_;
  QNetworkAccessManager network_;
};
