// The service's line lists and the environment check over HTTPS against the fake service: the
// forms it records in order, the lists the answers leave, the refusals that keep them, an older
// answer that arrives last, and the check's verdict with the public-IP echo.
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "FakeService.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"
#include "controller/state/LineView.h"

namespace {

// Sends the controller's line, change-IP, unlimited, online and environment-check requests to a
// local fake service, then compares the recorded form parts, the signals and the lists left
// behind. A typical test clears the duplicate guard and the records with freshSend(), queues
// answers with push(), calls the controller and waits on a signal spy. Some answers are handed
// straight to the controller's deal functions instead, which skips the network. Controller and
// lists are shared by all the tests, so each sets up the lists it relies on. Tests of overtaken
// answers delay the first reply and must see its request recorded before sending the second.
constexpr qint64 pinnedNow = 1700000000;
// Distinctive enough to be searched for in the captured log, where it must not appear in clear.
const QString secretPwd = QStringLiteral("PWD-SECRET-7f3a");
const QString passText = QStringLiteral("The current environment can use ORV Proxy Manager normally.");

// A function-local static is built at its first use, so the handler can log at any time without
// depending on initialization order.
QStringList& capturedLog() {
  static QStringList log;
  return log;
}
QtMessageHandler previousHandler = nullptr;
// Passes each message on to the handler it replaced, so the normal test output is not lost.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  capturedLog() << message;
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// For an endpoint that answers plain text, not JSON. The delay is entered only when positive.
QJsonObject textReply(const QString& body, double delay = 0) {
  QJsonObject reply{{"status", 200}, {"body", body}};
  if (delay > 0) reply.insert("delay", delay);
  return reply;
}

LinePtr todayLine(const QString& ip) {
  LinePtr line = makeLine();
  line->setIp(ip);
  return line;
}

// An index past the end gives null, because value() falls back to a null pointer; check the size
// first.
ProxyServerInfo* at(const QList<QObject*>& view, int i) { return qobject_cast<ProxyServerInfo*>(view.value(i)); }
// The lines of a view the controller handed to the pages.
QList<QObject*> rows(QObject* view) {
  auto* lines = qobject_cast<LineView*>(view);
  // Stops the run, because returning an empty list would look like a valid empty view.
  if (lines == nullptr) qFatal("not a view of lines");
  return lines->view();
}

}  // namespace

class ServiceLinesFeatureTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Declared after dir, so it is destroyed before the folder it works in is removed.
  std::unique_ptr<FakeService> fake;
  // The singleton, borrowed and not owned; what a test changes in it stays for the next.
  Controller* c = nullptr;

  // Enciphers with the controller's own cipher, so the controller can read back the serial it
  // receives.
  QString sn(const QString& plain) const { return c->files.payloadCipher.encrypt(plain); }

  // One line as the service sends it. The key "unknown" must do no harm, and withRegion = false
  // leaves out server_region to show that a missing one reads as empty.
  QJsonObject element(const QString& ip, const QString& plainSn, bool withRegion = true) const {
    QJsonObject e{{"country", "US"}, {"city", "Austin"}, {"postal", "73301"}, {"isp", "AT&T"},
                  {"iso", "us"},     {"server", "SRV-CIPHER"}, {"sn", sn(plainSn)},
                  {"ip", ip},        {"state", "Texas"}, {"unknown", "x"}};
    if (withRegion) e.insert("server_region", "US");
    return e;
  }

  // The parts of the last request to path, "name=value", the user name deciphered.
  QStringList sentParts(const QString& role, const QString& path) {
    // Parts keep the order and the repeats they were sent with, so comparing the list checks both.
    // The marker for no request tells that case from an empty form in a failure message.
    const QJsonArray sent = fake->records(role, path);
    if (sent.isEmpty()) return {QStringLiteral("<nothing sent>")};
    QStringList parts;
    for (const QJsonValue& p : sent.last().toObject().value("parts").toArray()) {
      const QString name = p.toObject().value("name").toString();
      const QString value = p.toObject().value("value").toString();
      parts << name + "=" + (name == "user" ? fake->decipher(value) : value);
    }
    return parts;
  }

  // Every send is a first one for the duplicate guard, which reads the pinned clock.
  void freshSend() {
    // The pinned clock does not advance, so without this a repeated request would look like a
    // duplicate within the same second.
    c->requests.lastSendTimes.clear();
    fake->clear();
  }

 private slots:
  void initTestCase() {
    // Installed before the controller is fetched, so messages from its creation are captured too.
    previousHandler = qInstallMessageHandler(captureLog);
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    // Set before the first getInstance() here, so the controller finds the fake service's address
    // whenever it reads the variable.
    qputenv("ORV_SERVICE_CONFIG", fake->serviceJson().toLocal8Bit());
    c = Controller::getInstance();
    c->identity.lang = QStringLiteral("en");
    c->identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    c->timers.clock = [] { return pinnedNow; };
    // Names repeat on purpose: two countries are called United States and two ISPs AT&T, which
    // shows that a country name sends all its codes but an ISP name only its first.
    c->lists.countryItemList = {{"US", "United States", {}}, {"DE", "Germany", {}}, {"UM", "United States", {}}};
    // An ISP really named "random" shows that this word is looked up for ISPs, while for the other
    // filters it means no filter.
    c->lists.asnList = {{"AS7018", "AT&T"}, {"AS7019", "AT&T"}, {"AS1", "random"}};
    UserInfo::getInstance()->userName = QStringLiteral("alice");
    UserInfo::getInstance()->pwd = secretPwd;
  }
  // Runs after each test and deletes the objects waiting for deferred deletion, so that they do
  // not pile up or vanish in the middle of a later test.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void lineListForms_data() {
    QTest::addColumn<QStringList>("args");  // country state city postal isp start end plantype
    QTest::addColumn<QStringList>("parts");
    const QString user = "user=alice", pwd = "pwd=" + secretPwd, lang = "lang=en";
    // Empty filters are still sent, as empty fields; an empty range becomes the whole address
    // space, and an empty plan type sends no field.
    QTest::newRow("all filters empty")
        << QStringList{"", "", "", "", "", "", "", ""}
        << QStringList{"num=100", "country=", "city=", "state=", "postal=", "isp=", "startip=0.0.0.1",
                       "endip=255.255.255.255", user, pwd, lang};
    QTest::newRow("every country of the name, first ISP of the name, a partial range, flow")
        << QStringList{"United States", "Texas", "random", "random", "AT&T", "10.2", "10.2", "flow"}
        << QStringList{"num=100", "country=US", "country=UM", "city=", "state=Texas", "postal=",
                       "isp=AS7018", "startip=10.2.0.0", "endip=10.2.255.255", user, pwd,
                       "plantype=flow", lang};
    // An unknown name drops the field altogether, which differs from the empty field that an empty
    // or "random" filter sends.
    QTest::newRow("unknown country and ISP send no field; random is an ISP name")
        << QStringList{"Atlantis", "random", "Austin", "73301", "Nowhere", "", "", ""}
        << QStringList{"num=100", "city=Austin", "state=", "postal=73301", "startip=0.0.0.1",
                       "endip=255.255.255.255", user, pwd, lang};
    QTest::newRow("random ISP")
        << QStringList{"random", "", "", "", "random", "", "", ""}
        << QStringList{"num=100", "country=", "city=", "state=", "postal=", "isp=AS1",
                       "startip=0.0.0.1", "endip=255.255.255.255", user, pwd, lang};
  }
  void lineListForms() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, parts);
    freshSend();
    // Emptied so that the masked password found below must come from this request.
    capturedLog().clear();
    QSignalSpy status(c, &Controller::getLineListStatus);
    c->getLineList(args[0], args[1], args[2], args[3], args[4], args[5], args[6], 100, args[7]);
    QVERIFY(status.wait(10000));
    QCOMPARE(sentParts("resource", "/api/get_line_list"), parts);
    QVERIFY(!capturedLog().join('\n').contains(secretPwd));
    // Proves that the form was logged at all; without it the check before would also pass on an
    // empty log.
    QVERIFY(capturedLog().join('\n').contains("pwd=******"));
  }

  void refusedRangeSendsNothing() {
    freshSend();
    // checkSearchIp is overloaded, so the spy has to name the signature it wants.
    QSignalSpy refused(c, qOverload<bool, const QString&>(&Controller::checkSearchIp));
    c->getLineList("", "", "", "", "", "10", "", 100, "");
    // The refusal is signalled within the call, so no waiting is needed here.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0), QVariantList({false, "IP format filling error!"}));
    // Gives a request sent by mistake time to reach the fake service before the count.
    QTest::qWait(300);
    QCOMPARE(fake->records("resource", "/api/get_line_list").size(), 0);
  }

  void lineListAnswers() {
    c->lists.proxyTodayServerInfoList.clear();
    // A line already in today's list has to be left out of the answer, here the second of three.
    c->lists.proxyTodayServerInfoList << todayLine("198.51.100.2");
    freshSend();
    const QJsonArray data{element("198.51.100.1", "SN-A"), element("198.51.100.2", "SN-T"),
                          element("198.51.100.3", "SN-B", false)};
    QVERIFY(fake->push("resource", "/api/get_line_list",
                       {FakeService::reply(200, QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}})}));
    QSignalSpy status(c, &Controller::getLineListStatus);
    c->getLineList("", "", "", "", "", "", "", 100, "");
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({true, "Get proxy list success!"}));
    const QList<QObject*> lines = rows(c->getProxyServerInfo());
    QCOMPARE(lines.size(), 2);
    ProxyServerInfo* a = at(lines, 0);
    ProxyServerInfo* b = at(lines, 1);
    // The skipped line keeps its position: ids 0 and 2; every element drew a ping.
    QCOMPARE(a->getId(), 0);
    QCOMPARE(b->getId(), 2);
    QCOMPARE(a->getPing(), 30);
    QCOMPARE(b->getPing(), 34);
    QCOMPARE(a->getCountry(), QString("US"));
    QCOMPARE(a->getCity(), QString("Austin"));
    QCOMPARE(a->getZip(), QString("73301"));
    QCOMPARE(a->getIsp(), QString("AT&T"));
    QCOMPARE(a->getIso(), QString("us"));
    QCOMPARE(a->getState(), QString("Texas"));
    QCOMPARE(a->getProxyIp(), QString("SRV-CIPHER"));
    QCOMPARE(fake->decipher(a->getSn()), QString("SN-A"));
    QCOMPARE(a->getProxyServerRegion(), QString("US"));
    QCOMPARE(b->getProxyServerRegion(), QString());
    // The session id is made from the plain serial and the uuid, though the line itself keeps the
    // serial enciphered.
    QCOMPARE(a->getSessionId(), lineSessionId("SN-A", c->identity.uuid));
    QCOMPARE(a->getHideIp(), QString("198.51.***.***"));
    QVERIFY(a->getOnLine() && a->getIsFromOtherDevice());
    QCOMPARE(a->getBindPort(), 0);
    QCOMPARE(a->getBindTime(), qint64(0));
    // The controller's list holds these objects, so the QML engine must not garbage-collect them.
    QCOMPARE(QQmlEngine::objectOwnership(a), QQmlEngine::CppOwnership);

    // A refusal keeps the list; a missing code counts as success, an empty data gives no lines.
    QJsonObject refused = json(R"({"code":3,"msg":"no lines here"})");
    // Fed in directly, without a request. The empty second argument means the ordinary list;
    // "changeIP" would address the change-IP candidates.
    c->dealProxyServerInfo(refused, QString());
    QCOMPARE(status.at(1), QVariantList({false, "no lines here"}));
    // Compares pointers: the very same line objects must still be there, not equal new ones.
    QCOMPARE(rows(c->getProxyServerInfo()), lines);
    // A code sent as text, even "1", counts as success here just like a missing one.
    QJsonObject textCode = json(R"({"code":"1","data":[]})");
    c->dealProxyServerInfo(textCode, QString());
    QCOMPARE(status.at(2), QVariantList({true, "Get proxy list success!"}));
    QCOMPARE(rows(c->getProxyServerInfo()).size(), 0);
    c->lists.proxyTodayServerInfoList.clear();
  }

  void olderLineListAnswerArrivingLastIsDropped() {
    freshSend();
    const auto answer = [this](const QString& ip) {
      return FakeService::reply(200, QJsonObject{{"code", 0}, {"data", QJsonArray{element(ip, "SN-" + ip)}}});
    };
    // The first request gets its answer two seconds late, the second at once, so the answers
    // arrive in reverse order.
    QJsonObject slow = answer("192.0.2.1");
    slow.insert("delay", 2.0);
    QVERIFY(fake->push("resource", "/api/get_line_list", {slow, answer("192.0.2.2")}));
    QSignalSpy status(c, &Controller::getLineListStatus);
    c->getLineList("Germany", "", "", "", "", "", "", 100, "");
    // The second request may go out only when the first is recorded; otherwise the two could swap
    // their queued answers.
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("resource", "/api/get_line_list").size(), 1, 5000);
    c->requests.lastSendTimes.clear();
    c->getLineList("United States", "", "", "", "", "", "", 100, "");
    QVERIFY(status.wait(10000));
    QTest::qWait(3000);  // the older answer has come meanwhile
    // The late answer brings neither a signal nor a change to the list.
    QCOMPARE(status.size(), 1);
    QCOMPARE(rows(c->getProxyServerInfo()).size(), 1);
    QCOMPARE(at(rows(c->getProxyServerInfo()), 0)->getIp(), QString("192.0.2.2"));
  }

  void sortAndSmallViews() {
    c->lists.proxyServerInfoList.clear();
    c->lists.proxyServerInfoList << todayLine("9.0.0.1") << todayLine("10.0.0.2") << todayLine("10.0.0.10");
    QStringList ips;
    for (QObject* o : rows(c->sortByIp())) ips << at({o}, 0)->getIp();
    QCOMPARE(ips, QStringList({"10.0.0.10", "10.0.0.2", "9.0.0.1"}));
    c->testListViewRefresh();
    // The refresh leaves one line fewer, two of the three.
    QCOMPARE(rows(c->getProxyServerInfo()).size(), 2);
    QCOMPARE(c->ipSetHideIp("203.0.113.7"), QString("203.0.***.***"));
  }

  // A view shows the list as it was when asked for, and lives until two newer ones were handed
  // out: the page that asked for the newer one has set it by then, another may still show this.
  void handedViewsLiveUntilTwoNewerOnes() {
    // A reference to the live list, so the lines added here change what the next view shows.
    LineList& list = c->lists.proxyServerInfoList;
    list.clear();
    list << todayLine("9.0.0.1");
    // QPointer turns null when its object is deleted, so the test can ask about a deleted view
    // without touching freed memory.
    const QPointer<QObject> first = c->getProxyServerInfo();
    list << todayLine("9.0.0.2");
    const QPointer<QObject> second = c->getProxyServerInfo();
    // Carries out pending deletions now. With just one newer view handed out, the first must
    // survive this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first && second);
    // Still one line, although the list has held two since.
    QCOMPARE(first->property("length").toInt(), 1);
    QCOMPARE(rows(second).size(), 2);
    QCOMPARE(QQmlEngine::objectOwnership(second), QQmlEngine::CppOwnership);
    // A sorted view counts as handed out like any other, so this is the second newer one and ends
    // the first.
    const QPointer<QObject> third = c->sortByIp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second && third);
    list.clear();
  }

  void onlineRefresh() {
    c->lists.proxyServerInfoList.clear();
    const LinePtr one = todayLine("10.0.0.1");
    const LinePtr two = todayLine("10.0.0.2");
    one->setSn("SN1");
    two->setSn("SN2");
    c->lists.proxyServerInfoList << one << two;
    freshSend();
    // This endpoint reports success with code 1, where the line lists use 0.
    QVERIFY(fake->push("api", "/refreshIPStatus",
                       {FakeService::reply(200, json(R"({"code":1,"data":[{"Ip":"10.0.0.1","Status":"Offline"},
                                                         {"Ip":"10.0.0.2","Status":"Online"}]})"))}));
    QSignalSpy status(c, &Controller::getLineOnLineStatus);
    c->getIPStatusReq();
    QVERIFY(status.wait(10000));
    // The service is sent the lines' sn texts, not their IPs.
    QCOMPARE(sentParts("api", "/refreshIPStatus"), QStringList({"iplist=SN1,SN2", "plantype=s5", "lang=en"}));
    QCOMPARE(status.at(0), QVariantList({true}));
    QVERIFY(!one->getOnLine());
    QVERIFY(two->getOnLine());

    // Only the number 1 is a success; the flags stay.
    for (const QByteArray& failing : {QByteArray(R"({"code":"1","data":[{"Status":"x"}]})"),
                                      QByteArray(R"({"data":[{"Status":"x"}]})")}) {
      // The text "1" and a missing code both fail here, whereas the line list takes both as
      // success.
      QJsonObject answer = json(failing);
      c->dealGetIPStatus(answer);
      QCOMPARE(status.last(), QVariantList({false}));
      QVERIFY(two->getOnLine());
    }
    c->lists.proxyServerInfoList.clear();
  }

  // First the form of the request is checked, then the answers are fed in by hand to show when a
  // line goes offline.
  void lineExistence() {
    const LinePtr today = todayLine("10.0.0.5");
    today->setSn("SN-X");
    today->setOnLine(true);
    c->lists.proxyTodayServerInfoList.clear();
    c->lists.proxyTodayServerInfoList << today;
    freshSend();
    c->checkSnIsExist("SN-X", "198.51.100.1", "alice", "sid-1");
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("resource", "/api/sn_is_exist").size(), 1, 5000);
    QCOMPARE(sentParts("resource", "/api/sn_is_exist"),
             QStringList({"sn=SN-X", "forward_ip=198.51.100.1", "user_name=alice", "session_id=sid-1", "lang=en"}));
    QJsonObject exists = json(R"({"code":0})");
    // Code 0 means the serial exists, so the line stays online.
    c->dealCheckSnIsExist(exists, "SN-X");
    QVERIFY(today->getOnLine());
    QJsonObject gone = json(R"({"code":1})");
    // A serial that is gone affects only the line that carries it; SN-X stays online until its own
    // answer comes.
    c->dealCheckSnIsExist(gone, "SN-Y");
    QVERIFY(today->getOnLine());
    c->dealCheckSnIsExist(gone, "SN-X");
    QVERIFY(!today->getOnLine());
    c->lists.proxyTodayServerInfoList.clear();
  }

  void unlimitedLines() {
    c->lists.proxyTodayUnlimtSerList.clear();
    c->lists.proxyTodayServerInfoList.clear();
    // The first address is in the unlimited today list, the second in the ordinary one. Only the
    // first is filtered out, so .12 and .13 remain.
    c->lists.proxyTodayUnlimtSerList << todayLine("198.51.100.11");
    c->lists.proxyTodayServerInfoList << todayLine("198.51.100.12");
    QJsonObject keyed = element("198.51.100.12", "SN-U2");
    keyed.insert("plan_type_key", "KEY-9-CHR");
    keyed.insert("bindType", "2");
    const QJsonArray data{element("198.51.100.11", "SN-U1"), keyed, element("198.51.100.13", "SN-U3")};
    freshSend();
    QVERIFY(fake->push("resource", "/unlimit/get_unlimit_list",
                       {FakeService::reply(200, QJsonObject{{"code", 0}, {"data", data}})}));
    QSignalSpy status(c, &Controller::getUnlimitLineListStatus);
    capturedLog().clear();
    c->getUnlimitLineList(100);
    QVERIFY(status.wait(10000));
    QCOMPARE(sentParts("resource", "/unlimit/get_unlimit_list"),
             QStringList({"num=100", "user=alice", "pwd=" + secretPwd, "plantype=unlimit", "lang=en"}));
    QVERIFY(!capturedLog().join('\n').contains(secretPwd));
    // Success comes with an empty message here, unlike the ordinary list.
    QCOMPARE(status.at(0), QVariantList({true, ""}));
    const QList<QObject*> lines = rows(c->getProxyServerUnlimitInfoList());
    QCOMPARE(lines.size(), 2);  // only the unlimited today list is left out
    // The id is the position in the answer: the dropped first element used up 0.
    QCOMPARE(at(lines, 0)->getId(), 1);
    QCOMPARE(at(lines, 0)->getPlanType(), QString("KEY-9-CHR"));
    QCOMPARE(at(lines, 0)->getBindType(), QString("2"));
    // The third element has no plan_type_key, which reads as an empty plan type.
    QCOMPARE(at(lines, 1)->getPlanType(), QString());
    QCOMPARE(at(lines, 0)->getSessionId(), lineSessionId("SN-U2", c->identity.uuid));

    QJsonObject refused = json(R"({"code":-1,"msg":"no plan"})");
    c->dealProxyServerUnlimitInfo(refused);
    QCOMPARE(status.at(1), QVariantList({false, "no plan"}));
    QCOMPARE(rows(c->getProxyServerUnlimitInfoList()), lines);
    QCOMPARE(at(rows(c->sortUnlimitByIp()), 0)->getIp(), QString("198.51.100.12"));
    // Success without any data empties the list, while the refusal before kept it.
    QJsonObject empty = json(R"({"code":0})");
    c->dealProxyServerUnlimitInfo(empty);
    QCOMPARE(status.at(2), QVariantList({true, ""}));
    QCOMPARE(rows(c->getProxyServerUnlimitInfoList()).size(), 0);
    c->lists.proxyTodayUnlimtSerList.clear();
    c->lists.proxyTodayServerInfoList.clear();
  }

  void changeIpCandidates() {
    // The line to be replaced supplies the filters when getChangeIpList() is called without
    // arguments; its empty state still sends an empty field.
    c->lists.changeIpLine->setCountry("United States");
    c->lists.changeIpLine->setState("");
    c->lists.changeIpLine->setCity("Austin");
    c->lists.proxyTodayServerInfoList.clear();
    c->lists.proxyTodayServerInfoList << todayLine("10.1.2.3") << todayLine("10.1") << todayLine("fe80::1");
    freshSend();
    QVERIFY(fake->push("resource", "/api/get_line_list",
                       {FakeService::reply(200, QJsonObject{{"code", 0},
                                                            {"data", QJsonArray{element("10.1.2.3", "SN-C1"),
                                                                                element("10.9.9.9", "SN-C2")}}})}));
    QSignalSpy status(c, &Controller::getChangeIpStatus);
    QSignalSpy lineStatus(c, &Controller::getLineListStatus);
    c->getChangeIpList();
    QVERIFY(status.wait(10000));
    QCOMPARE(sentParts("resource", "/api/get_line_list"),
             QStringList({"num=5", "country=US", "country=UM", "city=Austin", "state=", "user=alice",
                          "pwd=" + secretPwd, "noiplist=167838211,0,0", "lang=en"}));
    QCOMPARE(status.at(0), QVariantList({true, ""}));
    // Candidates come from the same endpoint as the line list, yet must not signal the line list's
    // status.
    QCOMPARE(lineStatus.size(), 0);
    QCOMPARE(c->getChangeIpInfo().size(), 1);  // the one bound today is dropped all the same
    QCOMPARE(at(c->getChangeIpInfo(), 0)->getIp(), QString("10.9.9.9"));
    // Ids count the dropped element here too, so the remaining candidate has 1.
    QCOMPARE(at(c->getChangeIpInfo(), 0)->getId(), 1);

    // Given names win over the replaced line's; an empty today list sends no exclusion list.
    c->lists.proxyTodayServerInfoList.clear();
    freshSend();
    // The city "random" overrides the replaced line's Austin with an empty field.
    c->getChangeIpList("Germany", "Bayern", "random", 3);
    QVERIFY(status.wait(10000));
    QCOMPARE(sentParts("resource", "/api/get_line_list"),
             QStringList({"num=3", "country=DE", "city=", "state=Bayern", "user=alice", "pwd=" + secretPwd,
                          "lang=en"}));
    QJsonObject refused = json(R"({"code":5,"msg":"none in area"})");
    const QList<QObject*> kept = c->getChangeIpInfo();
    // The tag "changeIP" sends the refusal to the candidate list, which keeps its objects.
    c->dealProxyServerInfo(refused, "changeIP");
    QCOMPARE(status.last(), QVariantList({false, "none in area"}));
    QCOMPARE(c->getChangeIpInfo(), kept);
  }

  void apiLinksAndCopyText() {
    c->identity.localIp = QStringLiteral("192.168.1.20");
    c->engine.apiPort = 1234;
    c->engine.programPort = 50002;
    // Empty filters become "random" and an empty plan type becomes 0. The start address goes in as
    // typed, 10.2, without the filling up that the line list form does.
    QCOMPARE(c->createApiLink("", "", "", "", "", "5", "45000", "txt", "10.2", ""),
             QString("http://192.168.1.20:1234/ip/numerous_bind?num=5&country=random&state=random"
                     "&city=random&isp=random&zip=random&t=txt&port=45000&startip=10.2&plantype=0"));
    UserInfo::getInstance()->server = QStringLiteral("unl.example:7000");
    const QString first = c->createApiLinkUnlimit("2", "46000", "json");
    const QString second = c->createApiLinkUnlimit("2", "46000", "json");
    const QString prefix = "http://192.168.1.20:1234/ip/numerous_bind?num=2&t=json&port=46000"
                           "&plantype=unlimit&unlimit_server=";
    QVERIFY(first.startsWith(prefix));
    QVERIFY(first != second);  // enciphered anew at each call
    // The enciphered server is percent-encoded for the link, so that has to be undone before
    // deciphering.
    const QString server = QUrl::fromPercentEncoding(first.mid(prefix.size()).toLatin1());
    QCOMPARE(fake->decipher(server), QString("unl.example:7000"));

    PortInfo used, free, program;
    used.setPort(50001);
    used.setUsed(true);
    free.setPort(50003);
    program.setPort(50002);
    program.setUsed(true);
    // The ports below live on the stack, so the real list is put back before they go out of scope;
    // otherwise the controller would keep dangling pointers.
    const QList<QObject*> view = c->ports.portInfoList2;
    c->ports.portInfoList2 = {&program, &used, &free};
    // Port 50003 is unused and 50002 is the engine's program port, so both are left out although
    // 50002 is marked used.
    QCOMPARE(c->getCopyAllInfo(), QString("192.168.1.20:50001\n"));
    c->ports.portInfoList2 = view;

    c->addresses.proxyServerAddress = QStringLiteral("gw.example");
    QCOMPARE(c->getProxyServerAddress(), QString("gw.example"));
    c->exportToFile(QStringLiteral("/tmp/proxyInfo.txt"));
    QCOMPARE(c->files.saveFilePath, QString("/tmp/proxyInfo.txt"));
  }

  // The echo column tells null from empty: QString() means the echo must not be asked, "" that it
  // is asked and answers nothing.
  void environmentCheck_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("echo");  // null: the echo is not asked
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    const QByteArray v6pass = R"({"code":0,"ret_data":{"ip":"2001:db8::7"}})";
    QTest::newRow("passed") << QByteArray(R"({"code":0,"msg":"ok","ret_data":{"ip":"198.51.100.7"}})")
                            << QString() << true << "198.51.100.7" << passText << 0;
    QTest::newRow("region refused") << QByteArray(R"({"code":-1,"msg":"not here","ret_data":{"ip":"198.51.100.8"}})")
                                    << QString() << false << "198.51.100.8" << "not here" << -1;
    QTest::newRow("other refusal") << QByteArray(R"({"code":2,"msg":"busy","ret_data":{"ip":"198.51.100.9"}})")
                                   << QString() << false << "198.51.100.9" << "busy" << 2;
    // A missing code is reported as 0 and passes; the service's own message gives way to the fixed
    // text.
    QTest::newRow("missing code passes") << QByteArray(R"({"msg":"x","ret_data":{"ip":"198.51.100.7"}})")
                                         << QString() << true << "198.51.100.7" << passText << 0;
    // An IPv6 address in the answer makes the controller ask the echo, whose reply replaces it if
    // it is an address once trimmed.
    QTest::newRow("IPv6, echo address") << v6pass << "1.2.3.4" << true << "1.2.3.4" << passText << 0;
    QTest::newRow("IPv6, echo trimmed") << v6pass << " 1.2.3.4\n" << true << "1.2.3.4" << passText << 0;
    // Four dotted parts are not enough: letters make no address, so the IPv6 one stays.
    QTest::newRow("IPv6, echo no address") << v6pass << "a.b.c.d" << true << "2001:db8::7" << passText << 0;
    QTest::newRow("IPv6, echo empty") << v6pass << "" << true << "2001:db8::7" << passText << 0;
    // The address is replaced for a refused check as well; message and code stay the service's.
    QTest::newRow("refused, IPv6 replaced")
        << QByteArray(R"({"code":-1,"msg":"no","ret_data":{"ip":"2001:db8::7"}})") << "1.2.3.4" << false
        << "1.2.3.4" << "no" << -1;
  }
  void environmentCheck() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, echo);
    QFETCH(bool, passed);
    QFETCH(QString, ip);
    QFETCH(QString, message);
    QFETCH(int, code);
    freshSend();
    QVERIFY(fake->push("api", "/api/check/ip/test", {FakeService::reply(200, json(answer))}));
    // Queued only when the row expects a lookup; the record count further down checks that the
    // echo was asked exactly then.
    if (!echo.isNull()) QVERIFY(fake->push("echo", "/ip", {textReply(echo)}));
    QSignalSpy verdict(c, &Controller::checkIpStatus);
    c->checkIp();
    QVERIFY(verdict.wait(10000));
    QCOMPARE(verdict.at(0), QVariantList({passed, ip, message, code}));
    // The address that was signalled is also the one the controller remembers.
    QCOMPARE(c->identity.localOutIp, ip);
    QCOMPARE(fake->records("echo", "/ip").size(), echo.isNull() ? 0 : 1);
    // The form carries only its language.
    QCOMPARE(sentParts("api", "/api/check/ip/test"), QStringList({"lang=en"}));
  }

  void environmentCheckTwiceInOneSecondSendsOnce() {
    freshSend();
    QSignalSpy verdict(c, &Controller::checkIpStatus);
    c->checkIp();
    // The guard is not cleared in between, so this call falls in the same pinned second and is
    // swallowed.
    c->checkIp();
    QVERIFY(verdict.wait(10000));
    QTest::qWait(300);
    QCOMPARE(fake->records("api", "/api/check/ip/test").size(), 1);
    QCOMPARE(verdict.size(), 1);
  }

  void newerVerdictDuringTheLookupIsTheOnlyOne() {
    freshSend();
    QVERIFY(fake->push("api", "/api/check/ip/test",
                       {FakeService::reply(200, json(R"({"code":0,"ret_data":{"ip":"2001:db8::7"}})")),
                        FakeService::reply(200, json(R"({"code":-1,"msg":"not here","ret_data":{"ip":"198.51.100.9"}})"))}));
    // Three seconds keep the first check in its lookup while the second one, sent after 1.3
    // seconds, gets an IPv4 address and can give its verdict at once.
    QVERIFY(fake->push("echo", "/ip", {textReply("1.2.3.4", 3.0)}));
    QSignalSpy verdict(c, &Controller::checkIpStatus);
    c->checkIp();
    // The second check goes out while the first one's lookup waits on the echo.
    QTimer::singleShot(1300, c, [this] {
      c->requests.lastSendTimes.clear();  // the guard reads the pinned clock
      c->checkIp();
    });
    QVERIFY(verdict.wait(10000));
    // Proves that the first check really was in its lookup; without it the single verdict would
    // show nothing.
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("echo", "/ip").size(), 1, 5000);
    QTest::qWait(3500);  // the first check's lookup has ended meanwhile
    QCOMPARE(fake->records("api", "/api/check/ip/test").size(), 2);
    QCOMPARE(verdict.size(), 1);
    QCOMPARE(verdict.at(0), QVariantList({false, "198.51.100.9", "not here", -1}));
    QCOMPARE(c->identity.localOutIp, QString("198.51.100.9"));

    // An older check answered after a newer verdict says nothing either.
    freshSend();
    QVERIFY(fake->push("api", "/api/check/ip/test",
                       {[] {
                          QJsonObject slow = FakeService::reply(200, json(R"({"code":0,"ret_data":{"ip":"198.51.100.1"}})"));
                          slow.insert("delay", 2.0);
                          return slow;
                        }(),
                        FakeService::reply(200, json(R"({"code":2,"msg":"busy","ret_data":{"ip":"198.51.100.2"}})"))}));
    c->checkIp();
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("api", "/api/check/ip/test").size(), 1, 5000);
    c->requests.lastSendTimes.clear();
    c->checkIp();
    QVERIFY(verdict.wait(10000));
    QTest::qWait(2500);
    // The spy is still that of the first half, so two means one verdict for each half.
    QCOMPARE(verdict.size(), 2);
    QCOMPARE(verdict.at(1), QVariantList({false, "198.51.100.2", "busy", 2}));
  }

  void olderCheckTimingOutAfterANewerVerdictSaysNothing() {
    freshSend();
    // Kept to be put back, since the timeout belongs to the shared controller and would shorten
    // later requests.
    const int wait = c->requests.formTimeoutMs;
    c->requests.formTimeoutMs = 1000;
    QJsonObject late = FakeService::reply(200, json(R"({"code":0,"ret_data":{"ip":"198.51.100.1"}})"));
    // Four seconds lie well beyond the one-second timeout, so this check ends by its watchdog and
    // not by an answer.
    late.insert("delay", 4.0);
    QVERIFY(fake->push("api", "/api/check/ip/test",
                       {late, FakeService::reply(200, json(R"({"code":0,"ret_data":{"ip":"198.51.100.3"}})"))}));
    QSignalSpy verdict(c, &Controller::checkIpStatus);
    QSignalSpy timedOut(c, &Controller::checkIpStatusTimeout);
    c->checkIp();
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("api", "/api/check/ip/test").size(), 1, 5000);
    c->requests.lastSendTimes.clear();
    c->checkIp();
    QVERIFY(verdict.wait(10000));
    QTest::qWait(2000);  // the first check's watchdog has fired meanwhile
    // Restored before the comparisons, because a failing one leaves the test at once.
    c->requests.formTimeoutMs = wait;
    // The watchdog of an overtaken check stays silent: the newer verdict already stands.
    QCOMPARE(timedOut.size(), 0);
    QCOMPARE(verdict.size(), 1);
    QCOMPARE(verdict.at(0).at(1).toString(), QString("198.51.100.3"));

    // A check that times out with no newer outcome is reported.
    freshSend();
    c->requests.formTimeoutMs = 1000;
    // The same late reply, this time with no second check to overtake it, so the timeout has to be
    // signalled.
    QVERIFY(fake->push("api", "/api/check/ip/test", {late}));
    c->checkIp();
    QVERIFY(timedOut.wait(5000));
    c->requests.formTimeoutMs = wait;
  }
};

ORV_QTEST_MAIN(ServiceLinesFeatureTest)
#include "ServiceLinesFeatureTest.moc"
