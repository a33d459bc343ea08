// The request bookkeeping (form trace, duplicate guard, reply names) and the senders and the
// dispatcher against a fake engine on a loopback address: a bind answered enciphered, a refused
// bind answered plain, freeing answers, and a request the engine never answers.
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "FakeEngine.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/requestlogic.h"

namespace {

PortInfo* entryFor(Controller* c, int port) {
  for (QObject* object : c->ports.portInfoList)
    if (qobject_cast<PortInfo*>(object)->getPort() == port) return qobject_cast<PortInfo*>(object);
  return nullptr;
}

}  // namespace

class RequestsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void formTraceMasksThePassword_data();
  void formTraceMasksThePassword();
  void answersAreLoggedWithoutSessionIds();
  void duplicateGuardRefusesTheSameSecond();
  void replyNamesSplitIntoRouteAndTag();
  void bindThroughTheEngine();
  void freeAnswersThroughTheEngine();
  void unansweredFreeTimesOut();
  void guardedSendGoesOutOncePerSecond();
  void controllerEndsWithARequestInFlight();
  void sendersSayWhetherTheyPosted();
  void publicIpBodyComesBackUntrimmed();
  void answersUpToTheLimitArriveWhole();
};

void RequestsTest::init() {
  Controller* c = Controller::getInstance();
  c->ports.startPort = 50000;
  c->ports.portNum = 3;
  c->engine.apiPort = 1;
  c->engine.programPort = 50002;
  c->identity.lang = QStringLiteral("traditional");
  c->createPortInfoList();
  // Engines of tests running beside this one may listen on these ports; only the program port is
  // meant to be unusable here.
  for (QObject* object : c->ports.portInfoList) {
    auto* entry = qobject_cast<PortInfo*>(object);
    entry->setUsable(entry->getPort() != c->engine.programPort);
  }
  UserInfo::getInstance()->userName = QStringLiteral("alice");
  UserInfo::getInstance()->ipNums = 5;
}

void RequestsTest::formTraceMasksThePassword_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("value");
  QTest::addColumn<QString>("trace");
  QTest::newRow("plain") << "username" << QByteArray("alice") << "username=alice|";
  QTest::newRow("password") << "password" << QByteArray("s3cret") << "password=******|";
  QTest::newRow("pwd") << "pwd" << QByteArray("s3cret") << "pwd=******|";
  QTest::newRow("empty") << "type" << QByteArray() << "type=|";
  QTest::newRow("utf-8") << "remark" << QStringLiteral("家用").toUtf8()
                         << QStringLiteral("remark=家用|");
  QTest::newRow("session id") << "session_id" << QByteArray("abc") << "session_id=******|";
  QTest::newRow("near name") << "passwords" << QByteArray("x") << "passwords=x|";
  QTest::newRow("longest whole") << "iplist" << QByteArray(512, 'a')
                                 << "iplist=" + QString(512, QLatin1Char('a')) + "|";
  QTest::newRow("long, cut to its head") << "iplist" << QByteArray(513, 'a')
                                         << "iplist=" + QString(256, QLatin1Char('a')) +
                                                QStringLiteral("…(513 bytes)|");
  // The head ends before a character that its last byte would cut in two.
  QTest::newRow("long, head on a character") << "remark" << QByteArray(255, 'a') + QStringLiteral("家").toUtf8() + QByteArray(300, 'b')
                                             << "remark=" + QString(255, QLatin1Char('a')) +
                                                    QStringLiteral("…(558 bytes)|");
}

void RequestsTest::formTraceMasksThePassword() {
  QFETCH(QString, name);
  QFETCH(QByteArray, value);
  QFETCH(QString, trace);
  QCOMPARE(formTraceEntry(name, value), trace);

  // The form's trace grows part by part.
  QHttpMultiPart form(QHttpMultiPart::FormDataType);
  Controller::getInstance()->addFormData(&form, QStringLiteral("lead"), "1");
  Controller::getInstance()->addFormData(&form, name, value);
  QCOMPARE(form.objectName(), QStringLiteral("lead=1|") + trace);
}

void RequestsTest::answersAreLoggedWithoutSessionIds() {
  const QJsonObject answer =
      QJsonDocument::fromJson(
          R"({"code":0,"msg":"","data":{"sessionid":"s","authsession":"a","return_code":1}})")
          .object();
  const QJsonObject shown = redactedForLog(answer);
  QCOMPARE(shown.value("data").toObject().value("sessionid").toString(), QStringLiteral("******"));
  QCOMPARE(shown.value("data").toObject().value("authsession").toString(),
           QStringLiteral("******"));
  QCOMPARE(shown.value("data").toObject().value("return_code").toInt(), 1);
}

void RequestsTest::duplicateGuardRefusesTheSameSecond() {
  QMap<QString, qint64> last;
  const QString key =
      sendGuardKey(QStringLiteral("http://127.0.0.1:1/api/get_server_status"), QString());
  QVERIFY(admitSend(last, key, 100));
  QVERIFY(!admitSend(last, key, 100));
  QVERIFY(admitSend(
      last, sendGuardKey(QStringLiteral("http://127.0.0.1:1/api/get_server_status"), "t"), 100));
  QVERIFY(admitSend(last, key, 101));
  QVERIFY(!admitSend(last, key, 101));
  QCOMPARE(last.value(key), 101);
}

void RequestsTest::replyNamesSplitIntoRouteAndTag() {
  const QString name = routeAndTag(QStringLiteral("http://h/api/set_port_session"),
                                   QStringLiteral("50000:1:1.2.3.4"));
  QCOMPARE(name, QStringLiteral("http://h/api/set_port_session|50000:1:1.2.3.4"));
  QCOMPARE(urlPartOf(name), QStringLiteral("http://h/api/set_port_session"));
  QCOMPARE(tagPartOf(name), QStringLiteral("50000:1:1.2.3.4"));
  QCOMPARE(tagPartOf(QStringLiteral("http://h/x")), QString());
  QCOMPARE(urlPartOf(QStringLiteral("http://h/x")), QStringLiteral("http://h/x"));
  // A tag holding a route does not reach the URL part.
  QCOMPARE(urlPartOf(QStringLiteral("http://h/a|/api/set_port_ISP|x")),
           QStringLiteral("http://h/a"));
  // The tag is everything after the first "|": a "|" typed into a remark survives.
  QCOMPARE(tagPartOf(QStringLiteral("http://h/a|/api/set_port_ISP|x")),
           QStringLiteral("/api/set_port_ISP|x"));

  // Service pages opened signed in.
  QCOMPARE(withAutoLogin("https://w/login", "autologin=", "t0"),
           QStringLiteral("https://w/login?autologin=t0"));
  QCOMPARE(withAutoLogin("https://w/pay?plan=1", "autologin=", "t0"),
           QStringLiteral("https://w/pay?plan=1&autologin=t0"));
}

void RequestsTest::bindThroughTheEngine() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.1")));
  QVERIFY(engine.listening());
  c->addresses.localApiBase = engine.base();
  QSignalSpy status(c, &Controller::setPortSessionStatus);

  // The engine enciphers a successful answer.
  const QByteArray success =
      R"({"code":0,"msg":"","data":{"user_rem_ip_num":4,"return_code":1,"bind_port":50000}})";
  engine.answer("/api/set_port_session", c->files.payloadCipher.encrypt(success));
  const LinePtr listed = makeLine();
  listed->setIp(QStringLiteral("203.0.113.7"));
  listed->setCountry(QStringLiteral("US"));
  c->lists.proxyServerInfoList.append(listed);
  c->setPortSession("sid-1", "203.0.113.7", 0, "srv-enc", "sn-enc", 0, "US-LA-CA", "us", true,
                    true);
  QCOMPARE(status.count(), 1);
  QCOMPARE(status.at(0), (QVariantList{true, QStringLiteral("Bind Success!")}));
  QCOMPARE(c->requests.waitSetPortChan, 0);
  QCOMPARE(UserInfo::getInstance()->ipNums, 4);
  QVERIFY(entryFor(c, 50000)->getUsed());
  QCOMPARE(entryFor(c, 50000)->getPlanType(), PlanKind::socks5);
  QVERIFY(entryFor(c, 50000)->getOperateTime() > 0);
  // The listed line itself is filed in the today list, and the port holds it.
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
  const LinePtr bound = c->lists.proxyTodayServerInfoList.first();
  QCOMPARE(bound, listed);
  QCOMPARE(bound->getCountry(), QStringLiteral("US"));
  QCOMPARE(bound->getBindPort(), 50000);
  QCOMPARE(entryFor(c, 50000)->getLineInfo(), static_cast<QObject*>(bound.data()));
  QCOMPARE(entryFor(c, 50000)->heldLine(), bound);

  QCOMPARE(engine.requests.size(), 1);
  const FakeEngine::Request& sent = engine.requests.first();
  QCOMPARE(
      c->files.payloadCipher.decrypt(QString::fromLatin1(FakeEngine::field(sent, "user_session"))),
      QStringLiteral("alice"));
  QCOMPARE(FakeEngine::field(sent, "port"), QByteArray("50000"));
  QCOMPARE(FakeEngine::field(sent, "client_ip"), QByteArray("203.0.113.7"));
  QCOMPARE(FakeEngine::field(sent, "sn"), QByteArray("sn-enc"));
  QCOMPARE(FakeEngine::field(sent, "open_port"), QByteArray("<absent>"));  // a charged bind
  QCOMPARE(FakeEngine::field(sent, "lang"), QByteArray("traditional"));
  QVERIFY(sent.body.lastIndexOf("name=\"lang\"") > sent.body.lastIndexOf("name=\"client_ip\""));
  // The engine gets the common headers but none of the account's secrets.
  QVERIFY(!sent.head.contains("Authorization"));
  QVERIFY(!sent.head.contains("session-id"));
  QVERIFY(sent.head.contains("language: en"));

  // Port 0 now takes the next free port and skips the program port; a refusal comes plain, a
  // re-bind within the paid period names its earlier port.
  engine.answer("/api/set_port_session", R"({"code":-1,"msg":"ILLEGAL_PARAMETER"})");
  c->setPortSession("sid-2", "198.51.100.4", 0, "srv", "sn", 0, "US-NY-NY", "us", false, true);
  QCOMPARE(status.count(), 2);
  QCOMPARE(status.at(1),
           (QVariantList{false,
                         QStringLiteral("Binding 198.51.100.4:50001 failed, please try again.")}));
  QCOMPARE(c->requests.waitSetPortChan, 0);
  QVERIFY(!entryFor(c, 50001)->getUsed());
  QCOMPARE(c->files.payloadCipher.decrypt(
               QString::fromLatin1(FakeEngine::field(engine.requests.at(1), "open_port"))),
           QStringLiteral("50001"));

  // No free port left (50001 free, 50002 is the program port): mark 50001 used.
  entryFor(c, 50001)->setUsed(true);
  c->setPortSession("sid-3", "198.51.100.5", 0, "srv", "sn", 0, "US", "us", true, true);
  QCOMPARE(status.at(2),
           (QVariantList{false, QStringLiteral("No more port to bind,Please reset port range.")}));
  QCOMPARE(engine.requests.size(), 2);

  // An answer that is neither JSON nor decipherable reaches no handler: it takes the bind's
  // failure path, which tells the page and releases the count once.
  entryFor(c, 50001)->setUsed(false);
  engine.answer("/api/set_port_session", "not an answer");
  c->setPortSession("sid-4", "198.51.100.6", 0, "srv", "sn", 0, "US", "us", true, true);
  QCOMPARE(status.count(), 4);
  QCOMPARE(status.at(3),
           (QVariantList{false,
                         QStringLiteral("Binding 198.51.100.6:50001 timeout, please try again.")}));
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

void RequestsTest::freeAnswersThroughTheEngine() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.2")));
  QVERIFY(engine.listening());
  c->addresses.localApiBase = engine.base();
  entryFor(c, 50001)->setUsed(true);
  entryFor(c, 50001)->setPlanType(PlanKind::socks5);

  QSignalSpy one(c, &Controller::freeOnePortStatus);
  engine.answer("/api/del_port_session", R"({"code":-1,"msg":"__PARAMETER_ERROR"})");
  c->freeOneProxyPort(50001);
  QVERIFY(one.wait(5000));
  QCOMPARE(one.at(0), (QVariantList{false, QStringLiteral("__PARAMETER_ERROR"), 50001}));
  QVERIFY(entryFor(c, 50001)->getUsed());

  engine.answer("/api/del_port_session", R"({"code":0,"msg":"ok"})");
  c->freeOneProxyPort(50001);
  QVERIFY(one.wait(5000));
  QCOMPARE(one.at(1), (QVariantList{true, QString(), 50001}));
  QVERIFY(!entryFor(c, 50001)->getUsed());
  QVERIFY(entryFor(c, 50001)->getPlanType().isEmpty());
  QCOMPARE(FakeEngine::field(engine.requests.at(1), "port"), QByteArray("50001"));

  // Port 0 sends nothing.
  c->freeOneProxyPort(0);
  QTest::qWait(100);
  QCOMPARE(engine.requests.size(), 2);

  QSignalSpy all(c, &Controller::freePortStatus);
  entryFor(c, 50000)->setUsed(true);
  engine.answer("/api/freed_proxy_port", R"({"code":0,"msg":""})");
  c->freeProxyPort();
  QVERIFY(all.wait(5000));
  QCOMPARE(all.at(0), (QVariantList{true, QString()}));
  QVERIFY(!entryFor(c, 50000)->getUsed());
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

void RequestsTest::unansweredFreeTimesOut() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.3")));
  QVERIFY(engine.listening());
  engine.silence("/api/del_port_session");
  QSignalSpy timeout(c, &Controller::freeOnePortTimeout);
  QSignalSpy status(c, &Controller::freeOnePortStatus);
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  c->addFormData(form, QStringLiteral("port"), "50000");
  c->httpRequestFormdateWithTimeout(engine.base() + c->addresses.delPortSessionRoute, form, "50000",
                                    false, 1);
  QVERIFY(timeout.wait(5000));
  QTest::qWait(200);
  QCOMPARE(timeout.count(), 1);
  QCOMPARE(status.count(), 0);  // the closed reply never reaches the dispatcher
}

void RequestsTest::guardedSendGoesOutOncePerSecond() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.4")));
  QVERIFY(engine.listening());
  engine.answer("/api/reset_port", R"({"code":0,"msg":""})");
  // Waits for the start of a second, so both sends fall into the same one.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QTest::qWait(int(1000 - now % 1000) + 20);
  const QString url = engine.base() + c->addresses.resetPortRoute;
  c->httpRequestFormdate(url, new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
  c->httpRequestFormdate(url, new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
  QTRY_COMPARE_WITH_TIMEOUT(engine.requests.size(), 1, 5000);
  QTest::qWait(300);
  QCOMPARE(engine.requests.size(), 1);
}

void RequestsTest::controllerEndsWithARequestInFlight() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.5")));
  QVERIFY(engine.listening());
  engine.silence("/api/del_port_session");
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  c->addFormData(form, QStringLiteral("port"), "50000");
  c->httpRequestFormdateWithTimeout(engine.base() + c->addresses.delPortSessionRoute, form, "50000",
                                    false, 1);
  QTRY_COMPARE_WITH_TIMEOUT(engine.requests.size(), 1, 5000);
  // The reply, its form and its watchdog go with the network manager, before anything they use.
  delete c;
  QTest::qWait(1500);
  Controller* next = Controller::getInstance();
  QVERIFY(next->ports.portInfoList.isEmpty());
  QCOMPARE(next->requests.waitSetPortChan, 0);
  delete next;
}

void RequestsTest::sendersSayWhetherTheyPosted() {
  Controller* c = Controller::getInstance();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.8.5")));
  QVERIFY(engine.listening());
  engine.answer("/api/suggestionBox", R"({"code":1,"msg":"ok"})");
  const QString url = engine.base() + c->addresses.suggestionBoxRoute;
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("shot.png"));
  {
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  c->addFormData(form, QStringLiteral("username"), "alice");
  QVERIFY(c->addFormFile(form, QStringLiteral("file"), picture));
  QVERIFY(
      !c->addFormFile(form, QStringLiteral("file"), dir.filePath(QStringLiteral("absent.png"))));
  QVERIFY(c->httpRequestFormdate(url, form, QStringLiteral("t"), true));
  // The same key in the same second is refused; the guard off, it goes.
  const bool second = c->httpRequestFormdate(url, new QHttpMultiPart(QHttpMultiPart::FormDataType),
                                             QStringLiteral("t"), true);
  QVERIFY(c->httpRequestFormdate(url, new QHttpMultiPart(QHttpMultiPart::FormDataType),
                                 QStringLiteral("t"), false));
  QTRY_COMPARE(engine.requests.size(), second ? 3 : 2);
  // Each post has its own connection, so the one with the file may not arrive first.
  QByteArray body;
  for (const auto& request : engine.requests)
    if (request.body.contains("name=\"username\"")) body = request.body;
  QVERIFY(body.contains("Content-Disposition: form-data; name=\"file\";filename=\"" +
                        picture.toUtf8() + "\"\r\n"));
  QVERIFY(body.contains("PNGDATA"));
  QVERIFY(!body.contains("absent.png"));
  QVERIFY(body.indexOf("name=\"lang\"") > body.indexOf("PNGDATA"));
}

void RequestsTest::publicIpBodyComesBackUntrimmed() {
  Controller* c = Controller::getInstance();
  FakeEngine echo(QHostAddress(QStringLiteral("127.0.8.6")));
  QVERIFY(echo.listening());
  echo.answer("/ip", "198.51.100.7\n");
  QCOMPARE(c->getPublicIPv4By3RdApi(echo.base() + "/ip"), QStringLiteral("198.51.100.7\n"));
  QVERIFY(!echo.requests.first().head.contains("Authorization"));
  QVERIFY(!echo.requests.first().head.contains("username"));
  // Unanswered: empty after the wait, and nothing reaches the failure path.
  echo.silence("/quiet");
  const int wait = c->requests.publicIpTimeoutMs;
  c->requests.publicIpTimeoutMs = 300;
  QSignalSpy status(c, &Controller::sendServerStatus);
  QCOMPARE(c->getPublicIPv4By3RdApi(echo.base() + "/quiet"), QString());
  c->requests.publicIpTimeoutMs = wait;
  QCOMPARE(status.count(), 0);
}

// An answer of the limit's size arrives whole; one byte more is cut off and never read, even
// when it came whole before its size was seen.
void RequestsTest::answersUpToTheLimitArriveWhole() {
  Controller* c = Controller::getInstance();
  FakeEngine echo(QHostAddress(QStringLiteral("127.0.8.7")));
  QVERIFY(echo.listening());
  const qint64 limit = c->requests.maxReplyBytes;
  c->requests.maxReplyBytes = 256 * 1024;
  const QByteArray whole(int(c->requests.maxReplyBytes), 'a');
  echo.answer("/whole", whole);
  echo.answer("/over", whole + "b");
  QCOMPARE(c->getPublicIPv4By3RdApi(echo.base() + "/whole").size(), whole.size());
  QCOMPARE(c->getPublicIPv4By3RdApi(echo.base() + "/over"), QString());
  c->requests.maxReplyBytes = limit;
}

ORV_QTEST_MAIN(RequestsTest)
#include "RequestsTest.moc"
