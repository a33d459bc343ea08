// Proxy checks and their outcomes, the check-address history, the engine's batch-bind reports
// over UDP, the re-binding of today lists and the retrieval of a line for the port under check.
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

#include "PublishMsgInfo.h"
#include "TestMain.h"
#include "features/BindingFixture.h"

using namespace fixture;

// Drives the Controller singleton through proxy checks, engine reports arriving over UDP,
// re-binding and retrieval, and compares what it emits, stores and sends. Each case builds a
// BindSetup first, which resets the shared lists, ports and account; where requests are expected,
// the fakes get their canned answers before the Controller is called. Results are read from three
// sides: signal spies, the Controller's own lists and ports, and the requests the fake engine and
// fake service recorded. The helpers reportOf, exitOf and send build and deliver the datagrams of
// the UDP cases.
class ChecksReportsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this slot with checkOutcomes by the _data suffix and runs checkOutcomes once per
  // row, so renaming one without the other leaves the QFETCH calls without data.
  void checkOutcomes_data();
  void checkOutcomes();
  void checkOfAnUnboundLine();
  void passedCheckBindsTheCheckedLine();
  void checkUrlHistory();
  void udpReports();
  void udpReportSenders();
  void rebindTodayLists();
  void retrieveTakesARandomLine();
};

// The code is the engine's verdict on the exit: 0 works, -2 means the client's own network is
// down, and other values, here -1 and 5, mean a faulty exit. What follows depends on who asked:
// changeIp, checkIp, or the periodic re-check with an empty operation.
void ChecksReportsTest::checkOutcomes_data() {
  QTest::addColumn<QString>("oper");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("signal");    // "name(status, message)" or empty
  QTest::addColumn<QString>("level");     // of the client-log upload, empty for none
  QTest::addColumn<QString>("logText");
  QTest::addColumn<bool>("exception");    // the exit reported as faulty
  QTest::addColumn<int>("checkStatus");   // the newest check entry of the IP afterwards
  const QString ip = QStringLiteral("203.0.113.7");
  const QString change = QStringLiteral("操作行为（IP更换），更换ip=") + ip;
  const QString check = QStringLiteral("操作行为（IP检测），检测ip=") + ip;
  // The log text carries the address without its user name, password and query.
  const QString url = QStringLiteral(",url=http://example.com/path");
  // clang-format off
  QTest::newRow("change, works") << "changeIp" << 0 << "checkProxyIpStatus(true, )" << "WARN" << change + ",IP状态正常，未更换" << false << 0;
  // A dead client network says nothing about the exit, so a change is answered with true, just as
  // for a working exit, and the line is kept. Only the faulty row below answers false, which
  // allows the change.
  QTest::newRow("change, network down") << "changeIp" << -2 << "checkProxyIpStatus(true, network error)" << "WARN" << change + ",客户端网络不通，未更换" << false << 0;
  QTest::newRow("change, faulty") << "changeIp" << -1 << "checkProxyIpStatus(false, dial failed)" << "ERROR" << change + ",IP状态异常，可以更换" << false << 0;
  // For checkIp the same network failure is answered with false, since a line that could not be
  // checked must not be bound. A passing checkIp has no row here because it goes on to bind the
  // line; passedCheckBindsTheCheckedLine covers it.
  QTest::newRow("check, network down") << "checkIp" << -2 << "checkPortSessionStatus(false, network error)" << "WARN" << check + ",客户端网络不通，不绑定" << false << -1;
  // The signal carries a fixed text here, not the engine's "dial failed", which only the faulty
  // change passes on.
  QTest::newRow("check, faulty") << "checkIp" << 5 << "checkPortSessionStatus(false, proxy ip error)" << "WARN" << check + url + ",IP状态异常，不绑定" << false << -1;
  QTest::newRow("re-check, works") << "" << 0 << "" << "" << "" << false << 0;
  QTest::newRow("re-check, network down") << "" << -2 << "" << "" << "" << false << 0;
  // A re-check emits no signal and uploads no log; its one visible result is the exception report
  // for a faulty exit. The check entry keeps status 0 even then, as only checkIp marks it -1.
  QTest::newRow("re-check, faulty") << "" << -1 << "" << "" << "" << true << 0;
  // clang-format on
}

void ChecksReportsTest::checkOutcomes() {
  QFETCH(QString, oper);
  QFETCH(int, code);
  QFETCH(QString, signal);
  QFETCH(QString, level);
  QFETCH(QString, logText);
  QFETCH(bool, exception);
  QFETCH(int, checkStatus);
  BindSetup setup;
  Controller* c = Controller::getInstance();
  for (const char* route : {"/api/client_log_upload", "/api/tarn_wick_exception"})
    setup.service.answer(route, R"({"code":1})");
  setup.engine.answer("/api/del_port_session", R"({"code":0,"msg":"OK"})");
  const QString ip = QStringLiteral("203.0.113.7");
  const LinePtr older = line(ip);
  const LinePtr newest = line(ip);
  const LinePtr other = line(QStringLiteral("203.0.113.8"));
  // New check entries go to the front of this list, so of the two with the same IP the one nearer
  // the front is the newest. The entry of another IP stands before both, which shows that the
  // search matches by IP and does not simply take the first entry.
  c->lists.proxyCheckIpInfoList.append(other);
  c->lists.proxyCheckIpInfoList.append(newest);
  c->lists.proxyCheckIpInfoList.append(older);
  const QString address = QStringLiteral("http://user:pw@example.com/path?token=x");
  // The encoded form is used both for the checkedBinds key and for the tag passed below. The two
  // must agree, or the outcome would not find the pending bind and its port 50005.
  const QString encoded = QString::fromLatin1(QUrl(address).toEncoded());
  c->binding.checkedBinds.insert(Binding::checkKey(ip, encoded), {"sid", 50005, "srv", "sn", "US-LA-CA", "us"});
  QSignalSpy changeStatus(c, &Controller::checkProxyIpStatus);
  QSignalSpy checkFailure(c, &Controller::checkPortSessionStatus);
  QSignalSpy bound(c, &Controller::setPortSessionStatus);
  QJsonObject answer{{"code", code}, {"msg", "dial failed"}};
  c->dealCheckProxyStatus(answer, ip + "^" + oper + (oper == "checkIp" ? "^" + encoded : QString()));

  QStringList emitted;
  for (const QList<QVariant>& args : changeStatus)
    emitted << "checkProxyIpStatus(" + QString(args.at(0).toBool() ? "true" : "false") + ", " +
                   args.at(1).toString() + ")";
  for (const QList<QVariant>& args : checkFailure)
    emitted << "checkPortSessionStatus(" + QString(args.at(0).toBool() ? "true" : "false") + ", " +
                   args.at(1).toString() + ")";
  QCOMPARE(emitted, signal.isEmpty() ? QStringList() : QStringList{signal});
  // None of the rows may reach a real bind, the passing ones included, because those come from a
  // change or a re-check.
  QCOMPARE(bound.count(), 0);
  QCOMPARE(newest->getProxyStatus(), checkStatus);
  QCOMPARE(older->getProxyStatus(), 0);
  QCOMPARE(other->getProxyStatus(), 0);
  if (!level.isEmpty()) {
    // The upload travels over a real loopback connection, so it is polled for, whereas the signals
    // above were emitted before the call returned.
    QTRY_COMPARE(setup.uploads("/api/client_log_upload").size(), 1);
    const FakeEngine::Request upload = setup.uploads("/api/client_log_upload").first();
    QCOMPARE(FakeEngine::field(upload, "level"), level.toUtf8());
    QCOMPARE(QString::fromUtf8(FakeEngine::field(upload, "desc")), logText);
  }
  if (exception) QTRY_COMPARE(setup.uploads("/api/tarn_wick_exception").size(), 1);
  // A failed check through a line the engine has authenticated frees that port there.
  if (oper == "checkIp") {
    QTRY_COMPARE(setup.engine.requests.size(), 1);
    QCOMPARE(FakeEngine::field(setup.engine.requests.first(), "port"), QByteArray("50005"));
  }
  // Absence can't be polled for: the pause gives an unwanted request time to arrive before the
  // counts of 0 are compared.
  QTest::qWait(50);
  if (level.isEmpty()) QCOMPARE(setup.uploads("/api/client_log_upload").size(), 0);
  if (!exception) QCOMPARE(setup.uploads("/api/tarn_wick_exception").size(), 0);
  if (oper != "checkIp") QCOMPARE(setup.engine.requests.size(), 0);
}

void ChecksReportsTest::checkOfAnUnboundLine() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  setup.service.answer("/api/client_log_upload", R"({"code":1})");
  setup.engine.answer("/api/checkProxy", R"({"code":0,"msg":"OK"})");
  const LinePtr unbound = line(QStringLiteral("203.0.113.7"));
  c->lists.proxyTodayServerInfoList.append(unbound);
  QSignalSpy changeStatus(c, &Controller::checkProxyIpStatus);
  // The line has port 0, so there is no port to check through. The answer comes at once, without
  // asking the engine, and is true: the line is not to be changed.
  c->checkProxy(QStringLiteral("203.0.113.7"), QStringLiteral("changeIp"));
  QCOMPARE(changeStatus.count(), 1);
  QCOMPARE(changeStatus.at(0), (QVariantList{true, QStringLiteral("not bind port")}));
  QTRY_COMPARE(setup.uploads("/api/client_log_upload").size(), 1);
  QCOMPARE(QString::fromUtf8(FakeEngine::field(setup.uploads("/api/client_log_upload").first(), "desc")),
           QStringLiteral("操作行为（IP更换），更换ip=203.0.113.7,没有绑定端口，未更换"));
  // The periodic re-check of an unbound line sends nothing: port 0 would fail a working exit.
  c->checkProxy(QStringLiteral("203.0.113.7"), QString());
  QTest::qWait(100);
  QCOMPARE(setup.engine.requests.size(), 0);
  // A bound line is checked through its port.
  unbound->setBindPort(50004);
  c->checkProxy(QStringLiteral("203.0.113.7"), QString());
  QTRY_COMPARE(setup.engine.requests.size(), 1);
  // The engine is given the client's local address from the fixture joined with the line's port,
  // so the check runs through the bound port itself.
  QCOMPARE(FakeEngine::field(setup.engine.requests.first(), "proxy"),
           QByteArray("192.168.1.20:50004"));
  // A re-check names no target address; only a check started with one sends it, as the next case
  // shows.
  QCOMPARE(FakeEngine::field(setup.engine.requests.first(), "url"), QByteArray("<absent>"));
}

void ChecksReportsTest::passedCheckBindsTheCheckedLine() {
  // The whole check: the engine accepts the line on the port, the proxy check passes, and the
  // line is bound for real, charged, with the check marker; two checks in flight keep their own
  // lines.
  BindSetup setup;
  Controller* c = Controller::getInstance();
  setup.service.answer("/api/client_log_upload", R"({"code":1})");
  const QByteArray accepted = c->files.payloadCipher
                                  .encrypt(QStringLiteral(
                                      R"({"code":0,"msg":"OK","data":{"return_code":1}})"))
                                  .toUtf8();
  setup.engine.answer("/api/check_port_session", accepted);
  // The proxy checks stay unanswered so that both remain in flight; the first outcome is then
  // handed in directly through dealCheckProxyStatus, which fixes the order of events.
  setup.engine.silence("/api/checkProxy");
  setup.engine.answer("/api/set_port_session", accepted);
  c->checkPortSession("sid-a", "203.0.113.7", 50005, "srv-a", "sn-a", "US-LA-CA", "us", true,
                      "example.com/x");
  c->checkPortSession("sid-b", "203.0.113.8", 50006, "srv-b", "sn-b", "US-NY-NY", "us", true,
                      "example.com/x");
  // Both checks use the same address, so the pending binds can be told apart only because the key
  // includes the IP as well.
  QCOMPARE(c->binding.checkedBinds.size(), 2);
  QTRY_COMPARE(setup.engine.requests.size(), 4);  // two check routes, two proxy checks
  for (const FakeEngine::Request& request : setup.engine.requests)
    if (request.path == "/api/checkProxy")
      QCOMPARE(FakeEngine::field(request, "url"), QByteArray("example.com/x"));
  // The counter is back at 0 while two proxy checks are still unanswered, so a pending check does
  // not keep it raised.
  QCOMPARE(c->requests.waitSetPortChan, 0);

  // The first check's answer arrives late: its own line is bound, not the later one's.
  QJsonObject passed{{"code", 0}, {"msg", "OK"}};
  // The spy is created after both checks have started, so its count of 1 belongs to the bind that
  // follows the passed check.
  QSignalSpy status(c, &Controller::setPortSessionStatus);
  c->dealCheckProxyStatus(passed, "203.0.113.7^checkIp^example.com/x");
  QCOMPARE(status.count(), 1);
  QCOMPARE(status.at(0).at(0).toBool(), true);
  // No wait is needed here: the status signal has already been counted, so the bind request was
  // sent and answered before the call returned.
  const FakeEngine::Request bind = setup.engine.requests.last();
  QCOMPARE(bind.path, QByteArray("/api/set_port_session"));
  QCOMPARE(FakeEngine::field(bind, "sn"), QByteArray("sn-a"));
  QCOMPARE(FakeEngine::field(bind, "session_id"), QByteArray("sid-a"));
  QCOMPARE(FakeEngine::field(bind, "port"), QByteArray("50005"));
  // The checked field carries the IP as the marker of a bind that follows a check. Such a bind
  // leaves out open_port, which the re-binding of today lists does send.
  QCOMPARE(FakeEngine::field(bind, "checked"), QByteArray("203.0.113.7"));
  QCOMPARE(FakeEngine::field(bind, "open_port"), QByteArray("<absent>"));
  QCOMPARE(c->binding.checkedBinds.size(), 1);
  // The second check put its entry in front, so the first check's line now stands at index 1.
  QCOMPARE(c->lists.proxyCheckIpInfoList.at(1)->getIp(), QStringLiteral("203.0.113.7"));
  QTRY_COMPARE(setup.uploads("/api/client_log_upload").size(), 1);
  QCOMPARE(QString::fromUtf8(FakeEngine::field(setup.uploads("/api/client_log_upload").first(), "desc")),
           QStringLiteral("操作行为（IP检测），检测ip=203.0.113.7,url=example.com/x,IP状态正常，可绑定"));
}

void ChecksReportsTest::checkUrlHistory() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  // Emptying the history also writes its file, and the permissions checked below keep group and
  // others from reading the visited addresses.
  c->emptyCheckUrlHistoryList();
  const QString path = setup.folder.path() + "/alice_checkUrls.json";
  QFile file(path);
  QVERIFY(file.exists());
  QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  // Twenty-one addresses go into a history of at most 20: u20 ends up first and u0, the oldest,
  // falls out.
  for (int i = 0; i < 21; ++i) c->prependCheckUrlHistoryList(QStringLiteral("http://u%1/").arg(i));
  QCOMPARE(c->getCheckUrlHistoryList().size(), 20);
  QCOMPARE(c->getCheckUrlHistoryList().first(), QStringLiteral("http://u20/"));
  QCOMPARE(c->getCheckUrlHistoryList().last(), QStringLiteral("http://u1/"));
  // A repeat stays where it is; letter case makes another address.
  c->prependCheckUrlHistoryList(QStringLiteral("http://u5/"));
  c->prependCheckUrlHistoryList(QStringLiteral("http://U20/"));
  QCOMPARE(c->getCheckUrlHistoryList().first(), QStringLiteral("http://U20/"));
  // Adding U20 in front drops u1 and shifts the rest by one, so uN stands at index 21 - N and u5
  // at 16. Had the repeat been moved to the front, it would now be at index 1.
  QCOMPARE(c->getCheckUrlHistoryList().indexOf("http://u5/"), 16);
  // The file is rewritten with each change, so loading it gives the same list in the same order.
  QCOMPARE(c->loadQStringListFromJson(path), c->getCheckUrlHistoryList());
  // Non-strings are skipped; an object is no history.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"(["a", 3, "b", null])");
  file.close();
  QCOMPARE(c->loadQStringListFromJson(path), (QStringList{"a", "b"}));
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"({"a":1})");
  file.close();
  QCOMPARE(c->loadQStringListFromJson(path), QStringList());
  QCOMPARE(c->loadQStringListFromJson(setup.folder.path() + "/missing.json"), QStringList());
  // A user name that could leave the folder writes nothing.
  UserInfo::getInstance()->userName = QStringLiteral("../x");
  c->prependCheckUrlHistoryList(QStringLiteral("http://v/"));
  QVERIFY(!QFile::exists(setup.folder.path() + "/../x_checkUrls.json"));
  QVERIFY(c->getCheckIpInfoFirst().isEmpty());
}

namespace {

// Wraps the exits in the envelope the engine sends. Code 0 marks a usable report, and an empty msg
// is a report without a summary, which raises no notice.
QByteArray reportOf(const QString& msg, const QList<QJsonObject>& exits) {
  QJsonArray data;
  for (const QJsonObject& exit : exits) data.append(exit);
  return QJsonDocument(QJsonObject{{"code", 0}, {"msg", msg}, {"data", data}}).toJson();
}

// The sn is enciphered as the engine would send it, while the Controller works with the plain
// value: the session id expected in udpReports is computed from "sn-9". Port 0 stands for an exit
// without a port.
QJsonObject exitOf(const QString& ip, const QString& sn, int port, const QString& city = "LA") {
  Controller* c = Controller::getInstance();
  return QJsonObject{{"ip", ip},          {"country", "US"},
                     {"city", city},      {"isp", "isp"},
                     {"sn", c->files.payloadCipher.encrypt(sn)},
                     {"server", "srv-" + ip},
                     {"postal", "90001"}, {"continent", "NA"},
                     {"state", "CA"},     {"server_region", "us"},
                     {"port", port}};
}

// The socket is bound to the given source address because the receiver judges a datagram by its
// sender; port 0 lets the system pick a free one.
void send(const QByteArray& datagram, const QHostAddress& from = QHostAddress::LocalHost) {
  QUdpSocket sender;
  QVERIFY(sender.bind(from, 0));
  sender.writeDatagram(datagram, QHostAddress::LocalHost,
                       quint16(Controller::getInstance()->engine.udpReportPort));
}

}  // namespace

void ChecksReportsTest::udpReports() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  LineList& today = c->lists.proxyTodayServerInfoList;
  const LinePtr known = line(QStringLiteral("203.0.113.1"), 50003, 4);  // this device
  const LinePtr elsewhere = line(QStringLiteral("203.0.113.2"), 50004, 5);
  elsewhere->setIsFromOtherDevice(true);
  const LinePtr holder = line(QStringLiteral("203.0.113.3"), 50006, 6);  // bound before
  // Each line is both listed and held by its port entry, so the report has to keep the two sides
  // in step when it moves a line.
  for (const LinePtr& l : {known, elsewhere, holder}) {
    today.append(l);
    hold(l);
  }
  UserInfo::getInstance()->ipNums = 2;
  QSignalSpy toast(c, &Controller::s5ApiBindMsgStatus);
  QSignalSpy refreshed(c, &Controller::getTodayListStatus);
  const QString summary = QStringLiteral("The API extracted 4 IPs <b>& more</b>");
  send(reportOf(summary, {exitOf("203.0.113.1", "sn-1", 50007, "SF"),
                          exitOf("203.0.113.2", "sn-2", 50008),
                          exitOf("203.0.113.9", "sn-9", 50006),   // takes the holder's port
                          exitOf("203.0.113.10", "sn-r", 50009),  // replaced by the next: same sn
                          exitOf("203.0.113.11", "sn-r", 50001)}));
  // One wait covers the whole report: the list, the ports and the refresh signal are compared
  // right after it.
  QVERIFY(toast.wait(5000));
  QCOMPARE(toast.at(0), (QVariantList{QStringLiteral("S5-API Extraction Notification"), summary}));
  QCOMPARE(refreshed.count(), 1);
  // The known line keeps its identity and takes the report's values.
  QCOMPARE(today.firstWithIp("203.0.113.1"), known);
  QCOMPARE(known->getId(), 4);
  QCOMPARE(known->getCity(), QStringLiteral("SF"));
  QCOMPARE(known->getBindPort(), 50007);
  QCOMPARE(known->getBindType(), QStringLiteral("API"));
  QCOMPARE(entry(50007)->heldLine(), known);
  QCOMPARE(entry(50007)->getBindType(), QStringLiteral("API"));
  // The other device's line is left as it was.
  QCOMPARE(elsewhere->getBindPort(), 50004);
  QCOMPARE(elsewhere->getCity(), QStringLiteral(""));
  // A port held by an older line: that line gives it up.
  QCOMPARE(holder->getBindPort(), 0);
  const LinePtr fresh = today.firstWithIp("203.0.113.9");
  QVERIFY(fresh);
  QCOMPARE(entry(50006)->heldLine(), fresh);
  // The report brings no session id, so a new line gets one derived from its deciphered sn
  // followed by the client's uuid, as an MD5 hash in hex. The same exit on the same client
  // therefore yields the same id.
  QCOMPARE(fresh->getSessionId(),
           QString::fromLatin1(QCryptographicHash::hash(
                                   ("sn-9" + c->identity.uuid).toUtf8(), QCryptographicHash::Md5)
                                   .toHex()));
  QCOMPARE(fresh->getBindType(), QStringLiteral("API"));
  // The ping is drawn at random from 20 to 99, not measured; the end of this case pins the exact
  // draws.
  QVERIFY(fresh->getPing() >= 20 && fresh->getPing() < 100);
  QVERIFY(!today.firstWithIp("203.0.113.10"));
  QVERIFY(today.firstWithIp("203.0.113.11"));
  QCOMPARE(today.size(), 5);
  // Two new lines; the count stops at 0.
  QCOMPARE(UserInfo::getInstance()->ipNums, 0);
  // Newest first, then the larger port.
  QCOMPARE(today.first()->getBindTime(), now);
  QCOMPARE(setup.savedList(ListKind::today).size(), 5);
  // The notice shows the summary as text, not markup.
  const auto* notice = qobject_cast<PublishMsgInfo*>(c->messages.systemNotifyList.first());
  QCOMPARE(notice->getContent(),
           QStringLiteral("S5-API Extraction Notification<br /><br />The API extracted 4 IPs "
                          "&lt;b&gt;&amp; more&lt;/b&gt;"));
  QCOMPARE(notice->getCreateTime(), int(now));
  QVERIFY(!notice->getRead());
  // The list holds plain pointers, so clearing it alone would leak the notices. After this line
  // the notice variable above must not be used.
  qDeleteAll(c->messages.systemNotifyList);
  c->messages.systemNotifyList.clear();

  // The ping is drawn once per line from a generator seeded with the report's second.
  c->timers.clock = [] { return qint64(1700000000); };
  today.clear();
  send(reportOf(QString(), {exitOf("198.51.100.1", "p1", 0), exitOf("198.51.100.2", "p2", 0),
                            exitOf("198.51.100.3", "p3", 0)}));
  // A report without a summary emits no toast, so the wait has to be on the refresh signal.
  QVERIFY(refreshed.wait(5000));
  QCOMPARE(toast.count(), 1);  // no summary, no notice
  QCOMPARE(c->messages.systemNotifyList.size(), 0);
  QList<int> pings;
  for (const char* ip : {"198.51.100.1", "198.51.100.2", "198.51.100.3"})
    pings << today.firstWithIp(ip)->getPing();
  // With the clock pinned the seed is fixed, and so are the three draws in the order of the exits.
  // One more draw, another seed or another range would change these numbers.
  QCOMPARE(pings, (QList<int>{30, 80, 34}));
}

void ChecksReportsTest::udpReportSenders() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  QSignalSpy refreshed(c, &Controller::getTodayListStatus);
  const QByteArray good = reportOf(QString(), {exitOf("198.51.100.1", "p1", 50005)});
  // Three reports that must be ignored: text that is not JSON, a code other than 0, and an object
  // with no code at all.
  send("not json");
  send(R"({"code":1,"msg":"x","data":[]})");
  send(R"({})");
  // Another loopback address is not the engine.
  send(good, QHostAddress(QStringLiteral("127.0.0.2")));
  QTest::qWait(300);
  QCOMPARE(refreshed.count(), 0);
  QVERIFY(c->lists.proxyTodayServerInfoList.isEmpty());
  // The same bytes are accepted from the engine's address, which proves that the earlier copy was
  // refused for its sender and not for its content.
  send(good);
  QVERIFY(refreshed.wait(5000));
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
  // Nobody else may share the report port.
  QUdpSocket thief;
  // The bind must fail even though it asks for sharing, since otherwise another process could
  // receive the engine's reports in place of the client.
  QVERIFY(!thief.bind(QHostAddress::LocalHost, quint16(c->engine.udpReportPort),
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
}

void ChecksReportsTest::rebindTodayLists() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  setup.engine.answer("/api/set_port_session",
                      c->files.payloadCipher
                          .encrypt(QStringLiteral(R"({"code":0,"msg":"OK","data":{"return_code":1}})"))
                          .toUtf8());
  setup.engine.answer("/api/set_port_ISP",
                      c->files.payloadCipher
                          .encrypt(QStringLiteral(R"({"code":0,"msg":"OK","data":{"ExpiredTime":5}})"))
                          .toUtf8());
  // The bind time is set after line() has made its own, so the age holds for lines without a port
  // too.
  const auto aged = [](const QString& ip, int port, qint64 age) {
    const LinePtr l = line(ip, port);
    l->setBindTime(now - age);
    return l;
  };
  LineList& today = c->lists.proxyTodayServerInfoList;
  // Eleven hours is young enough to be bound again and thirteen is not, so the two lines enclose
  // the age limit of this list.
  today.append(aged("203.0.113.1", 50004, 11 * 3600));
  today.append(aged("203.0.113.2", 50005, 13 * 3600));  // too old
  today.append(aged("203.0.113.3", 50002, 60));         // the program port
  today.append(aged("203.0.113.4", 0, 60));             // no port
  today.append(aged("203.0.113.5", 60000, 60));         // outside the range: bound all the same
  today.first()->setCity(QString());
  c->setAllTodayPortSession();
  QCOMPARE(setup.engine.requests.size(), 2);
  const FakeEngine::Request first = setup.engine.requests.first();
  QCOMPARE(FakeEngine::field(first, "port"), QByteArray("50004"));
  // The port goes out twice: plain in port and enciphered in open_port.
  QCOMPARE(setup.deciphered(FakeEngine::field(first, "open_port")), QStringLiteral("50004"));
  // The area joins country, state and city, and an empty part is sent as "random". The fixture's
  // line has only its country.
  QCOMPARE(FakeEngine::field(first, "area"), QByteArray("US-random-random"));
  QCOMPARE(FakeEngine::field(setup.engine.requests.at(1), "port"), QByteArray("60000"));
  // A line that is too old gives up its port, while the one on the program port is merely passed
  // over and keeps its number.
  QCOMPARE(today.firstWithIp("203.0.113.2")->getBindPort(), 0);
  QCOMPARE(today.firstWithIp("203.0.113.3")->getBindPort(), 50002);

  // Unlimited and static lines must lie in the range; static IPs hold their bind time against
  // their expiry time, not the clock.
  setup.engine.requests.clear();
  // Each line fails for one reason only: the first is fresh but outside 50000..50009, the second
  // is in range but 25 hours old. Both lose their port and nothing is sent.
  LineList& unlimited = c->lists.proxyTodayUnlimtSerList;
  unlimited.append(aged("198.51.100.1", 60000, 60));
  unlimited.append(aged("198.51.100.2", 50006, 25 * 3600));
  c->setAllTodayUnlimitPortSession();
  QCOMPARE(setup.engine.requests.size(), 0);
  QCOMPARE(unlimited.at(0)->getBindPort(), 0);
  QCOMPARE(unlimited.at(1)->getBindPort(), 0);
  LineList& isp = c->staticIps.proxyTodayISPList;
  // Bound at now - 3600 and expiring at now - 10, the line was bound before its expiry and so is
  // bound again, although it has expired by the clock.
  const LinePtr expiredNow = aged("192.0.2.1", 50007, 3600);
  expiredNow->setExpireTime(now - 10);  // bound before it expired
  const LinePtr neverBound = aged("192.0.2.2", 50008, 0);
  neverBound->setBindTime(0);
  neverBound->setExpireTime(now + 100);
  const LinePtr noExpiry = aged("192.0.2.3", 50009, 60);
  isp.append(expiredNow);
  isp.append(neverBound);
  isp.append(noExpiry);
  c->setAllTodayISPPortSession();
  QCOMPARE(setup.engine.requests.size(), 1);
  QCOMPARE(FakeEngine::field(setup.engine.requests.first(), "ip"), QByteArray("192.0.2.1"));
  // The reply name carries the port and IP after the first bar. The last digit tells the two
  // static kinds apart: 0 for a line of the ISP list, 1 for one of the DC list, as compared below.
  QCOMPARE(setup.replyNames.last().section('|', 1), QStringLiteral("50007:192.0.2.1::0"));
  QCOMPARE(neverBound->getBindPort(), 0);
  QCOMPARE(noExpiry->getBindPort(), 0);
  const LinePtr dc = aged("192.0.2.4", 50001, 60);
  dc->setExpireTime(now + 100);
  c->staticIps.proxyTodayDCList.append(dc);
  c->setAllTodayDCPortSession();
  QCOMPARE(setup.replyNames.last().section('|', 1), QStringLiteral("50001:192.0.2.4::1"));
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

void ChecksReportsTest::retrieveTakesARandomLine() {
  BindSetup setup;
  Controller* c = Controller::getInstance();
  setup.engine.answer("/api/check_port_session",
                      R"({"code":-103,"msg":"check ip fail,ip:203.0.113.7","data":{}})");
  // With no line to choose from, the call returns without sending anything.
  c->retrievePortSession();
  QCOMPARE(setup.engine.requests.size(), 0);
  // A single candidate makes the random choice predictable.
  const LinePtr only = line(QStringLiteral("203.0.113.7"));
  c->lists.proxyServerInfoList.append(only);
  // The port and the target address come from checkPortLine, the rest of the request from the line
  // that was drawn.
  c->lists.checkPortLine->setBindPort(50005);
  c->lists.checkPortLine->setTargetUrl(QStringLiteral("example.com"));
  QSignalSpy failed(c, &Controller::checkPortSessionStatus);
  c->retrievePortSession();
  QCOMPARE(setup.engine.requests.size(), 1);
  const FakeEngine::Request sent = setup.engine.requests.first();
  QCOMPARE(FakeEngine::field(sent, "port"), QByteArray("50005"));
  QCOMPARE(FakeEngine::field(sent, "area"), QByteArray("US-random-random"));
  QCOMPARE(FakeEngine::field(sent, "client_ip"), QByteArray("203.0.113.7"));
  QCOMPARE(setup.replyNames.last().section('|', 1), QStringLiteral("203.0.113.7^example.com^50005"));
  QCOMPARE(c->lists.proxyCheckIpInfoList.size(), 1);
  // This local name hides the fixture's entry() function for the rest of the case.
  const LinePtr entry = c->lists.proxyCheckIpInfoList.first();
  QCOMPARE(entry->getCity(), QStringLiteral("random"));
  // A refused line still leaves a check entry, marked -1, so the failure shows up in the history.
  QCOMPARE(entry->getProxyStatus(), -1);
  QCOMPARE(failed.at(0), (QVariantList{false, QStringLiteral("check ip fail,ip:203.0.113.7")}));
  // The port under check is kept for another attempt, and the city of checkPortLine now holds the
  // whole area text, unlike the check entry, which has only the city part.
  QCOMPARE(c->lists.checkPortLine->getBindPort(), 50005);
  QCOMPARE(c->lists.checkPortLine->getCity(), QStringLiteral("US-random-random"));
  // The counter must return to 0 after a refusal as well as after a success.
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file; without it the class's meta-object would be undefined at link time.
ORV_QTEST_MAIN(ChecksReportsTest)
#include "ChecksReportsTest.moc"
