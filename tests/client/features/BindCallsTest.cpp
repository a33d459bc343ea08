// The binding calls against the loopback fake engine: which guard stops a call, which port a
// call takes, the form parts, the request's tag, the signals and the pending count.
#include <QSignalSpy>
#include <functional>

#include "TestMain.h"
#include "features/BindingFixture.h"

using namespace fixture;

// Drives the controller's bind, change and check calls against a fake engine and compares the
// outcome with what is expected. Each test builds its own BindSetup and then puts lines, port
// entries and account values in place. The table-driven test and the change and check test script
// a refusal from the engine, make calls and read the recorded requests, the spied signals and
// requests.waitSetPortChan. No event loop is run between a call and its checks, so the tests
// depend on the reply being handled before the call returns. The other two cover a missing network
// manager and the port remembered for an IP change.
class BindCallsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs calls_data() with calls() by name and runs calls() once for each row, so the two
  // have to be renamed together.
  void calls_data();
  void calls();
  void changeAndCheckCalls();
  void changeOfLineInfo();
  void sendsThatGoNowhereLeaveNoCount();
};

// Each row streams its values in the order the columns are added here, inputs first and
// expectations after. Qt Test turns a bare literal into a QString, which is why the QByteArray
// columns get explicit QByteArray(...) values; a bare literal there would not match the column
// type.
void BindCallsTest::calls_data() {
  QTest::addColumn<QString>("variant");
  QTest::addColumn<QString>("ip");
  QTest::addColumn<int>("port");
  QTest::addColumn<int>("openPort");
  QTest::addColumn<bool>("charged");
  QTest::addColumn<bool>("usable");
  QTest::addColumn<int>("ipNums");
  QTest::addColumn<bool>("expired");
  QTest::addColumn<bool>("fullTable");
  QTest::addColumn<QString>("module");
  // What goes out: the port part ("" for no request), open_port deciphered, checked, plan key.
  QTest::addColumn<QByteArray>("sentPort");
  QTest::addColumn<QString>("openPortSent");
  QTest::addColumn<QByteArray>("checked");
  QTest::addColumn<QByteArray>("planKey");
  QTest::addColumn<QString>("tag");
  // The failure text of the status signal, or the account signal's name.
  QTest::addColumn<QString>("refusal");

  const QString ip = QStringLiteral("203.0.113.7");
  // Must be the same text that FakeEngine::field gives for a part missing from the form, because
  // calls() compares against it directly.
  const QString none = QStringLiteral("<absent>");
  const QString unusable =
      QStringLiteral("The selected port is unusable, please select another port.");
  const QString badIp = QStringLiteral("The selected ip is error");
  const QString full = QStringLiteral("No more port to bind,Please reset port range.");
  // clang-format off
  QTest::newRow("s5 port 0 charged") << "s5" << ip << 0 << 0 << true << true << 5 << false << false << ""
      << QByteArray("50001") << none << QByteArray("<absent>") << QByteArray("<absent>") << "50001:1:203.0.113.7" << "";
  // Port 0 asks for an automatic choice, and the port picked, 50001, is also what goes out as
  // open_port. The charged row above gets the same port but sends no open_port.
  QTest::newRow("s5 port 0 free re-bind") << "s5" << ip << 0 << 0 << false << true << 5 << false << false << ""
      << QByteArray("50001") << "50001" << QByteArray("<absent>") << QByteArray("<absent>") << "50001:0:203.0.113.7" << "";
  // With an explicit port and openPort 0, an uncharged bind sends no open_port at all, rather than
  // a 0.
  QTest::newRow("s5 explicit, no open port") << "s5" << ip << 50005 << 0 << false << true << 5 << false << false << ""
      << QByteArray("50005") << none << QByteArray("<absent>") << QByteArray("<absent>") << "50005:0:203.0.113.7" << "";
  // An explicit port is taken as given, even one already in use; only the automatic choice passes
  // over used ports.
  QTest::newRow("s5 explicit used port") << "s5" << ip << 50000 << 50000 << false << true << 5 << false << false << ""
      << QByteArray("50000") << "50000" << QByteArray("<absent>") << QByteArray("<absent>") << "50000:0:203.0.113.7" << "";
  QTest::newRow("s5 charged keeps no open port") << "s5" << ip << 50005 << 50005 << true << true << 5 << false << false << ""
      << QByteArray("50005") << none << QByteArray("<absent>") << QByteArray("<absent>") << "50005:1:203.0.113.7" << "";
  // Both the IP and the usable flag are bad here, so the text shows which guard runs first: for s5
  // it is the IP.
  QTest::newRow("s5 short ip first") << "s5" << "1.2.3." << 0 << 0 << true << false << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << badIp;
  QTest::newRow("s5 unusable") << "s5" << ip << 50005 << 0 << true << false << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << unusable;
  QTest::newRow("s5 no IPs left") << "s5" << ip << 0 << 0 << true << true << 0 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << "userNoIpNums:s5";
  // Differs from the row above in charged: an IP count of 0 stops only a bind that would use one
  // up.
  QTest::newRow("s5 no IPs, not charged") << "s5" << ip << 50005 << 50005 << false << true << 0 << false << false << ""
      << QByteArray("50005") << "50005" << QByteArray("<absent>") << QByteArray("<absent>") << "50005:0:203.0.113.7" << "";
  QTest::newRow("s5 full table") << "s5" << ip << 0 << 0 << true << true << 5 << false << true << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << full;
  // The module checkIp puts the IP in the "checked" part. The next row, with another module, sends
  // no such part, though both modules end up in the tag.
  QTest::newRow("ext checkIp") << "ext" << ip << 50005 << 0 << true << true << 5 << false << false << "checkIp"
      << QByteArray("50005") << none << QByteArray("203.0.113.7") << QByteArray("<absent>") << "50005:1:203.0.113.7:checkIp" << "";
  QTest::newRow("ext other module") << "ext" << ip << 50005 << 0 << true << true << 5 << false << false << "other"
      << QByteArray("50005") << none << QByteArray("<absent>") << QByteArray("<absent>") << "50005:1:203.0.113.7:other" << "";
  // Here openPort is 0 and yet 50005 goes out as open_port, unlike the s5 row with the same ports.
  // The IP count of 0 does not matter to this variant either, as the charged row below confirms.
  QTest::newRow("s5u sends its port as open port") << "s5u" << "198.51.100.7" << 50005 << 0 << false << true << 0 << false << false << ""
      << QByteArray("50005") << "50005" << QByteArray("<absent>") << QByteArray("pk-favourite") << "50005:0:198.51.100.7:isUnlimit" << "";
  QTest::newRow("s5u charged, no open port") << "s5u" << "198.51.100.7" << 0 << 0 << true << true << 0 << false << false << ""
      << QByteArray("50001") << none << QByteArray("<absent>") << QByteArray("pk-favourite") << "50001:1:198.51.100.7:isUnlimit" << "";
  // Same double fault as the s5 short IP row, with the opposite result: this variant tests the
  // port before the IP.
  QTest::newRow("s5u port test first") << "s5u" << "1.2.3." << 0 << 0 << true << false << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << unusable;
  QTest::newRow("s5u expiry 0") << "s5u" << "198.51.100.7" << 50005 << 0 << false << true << 5 << true << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << "userNoValidTime";
  // This address is in neither of the lists that calls() fills, so no plan key is found and the
  // bind stops with a text naming the IP.
  QTest::newRow("s5u no plan key") << "s5u" << "198.51.100.99" << 50005 << 0 << false << true << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << "No planType with ip=198.51.100.99";
  QTest::newRow("resid plan key") << "resid" << "198.51.100.8" << 50005 << 0 << true << true << 5 << false << false << ""
      << QByteArray("50005") << none << QByteArray("<absent>") << QByteArray("pk-resid") << "50005:1:198.51.100.8:isUnlimit" << "";
  // For isp and dc, calls() returns before it looks at open_port, checked and the plan key, so
  // those three columns carry no expectation here. The tag has its own layout of port, IP, region
  // and a last digit, which is 0 for isp and 1 for dc.
  QTest::newRow("isp port 0, no IPs left") << "isp" << "192.0.2.10" << 0 << 0 << false << true << 0 << false << false << ""
      << QByteArray("50001") << none << QByteArray() << QByteArray() << "50001:192.0.2.10:jp:0" << "";
  QTest::newRow("dc") << "dc" << "192.0.2.11" << 50005 << 0 << false << true << 5 << false << false << ""
      << QByteArray("50005") << none << QByteArray() << QByteArray() << "50005:192.0.2.11:jp:1" << "";
  QTest::newRow("isp port test first") << "isp" << "1.2.3." << 0 << 0 << false << false << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << unusable;
  QTest::newRow("isp short ip") << "isp" << "1.2.3." << 0 << 0 << false << true << 5 << false << false << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << badIp;
  QTest::newRow("isp full table") << "isp" << "192.0.2.10" << 0 << 0 << false << true << 5 << false << true << ""
      << QByteArray() << none << QByteArray() << QByteArray() << "" << full;
  // clang-format on
}

void BindCallsTest::calls() {
  QFETCH(QString, variant);
  QFETCH(QString, ip);
  QFETCH(int, port);
  QFETCH(int, openPort);
  QFETCH(bool, charged);
  QFETCH(bool, usable);
  QFETCH(int, ipNums);
  QFETCH(bool, expired);
  QFETCH(bool, fullTable);
  QFETCH(QString, module);
  QFETCH(QByteArray, sentPort);
  QFETCH(QString, openPortSent);
  QFETCH(QByteArray, checked);
  QFETCH(QByteArray, planKey);
  QFETCH(QString, tag);
  QFETCH(QString, refusal);

  // Built anew for each row, before the account values and port entries below are changed for that
  // row.
  BindSetup fixture;
  Controller* c = Controller::getInstance();
  UserInfo::getInstance()->ipNums = ipNums;
  if (expired) UserInfo::getInstance()->expireUTC = 0;
  // The program's own port is left unmarked on purpose. The full table rows still expect a
  // refusal, so the automatic choice has to pass over that port by itself instead of handing it
  // out as the last free one.
  if (fullTable)
    for (int p = 50000; p < 50010; ++p)
      if (p != c->engine.programPort) entry(p)->setUsed(true);
  // Plan keys: the unlimited IP only in the favourites, the residential one in the line list.
  const LinePtr unlimited = line(QStringLiteral("198.51.100.7"));
  unlimited->setPlanType(QStringLiteral("pk-favourite"));
  c->lists.proxyFavouriteUnlimitInfoList.append(unlimited);
  const LinePtr resid = line(QStringLiteral("198.51.100.8"));
  resid->setPlanType(QStringLiteral("pk-resid"));
  c->lists.proxyResidServerInfoList.append(resid);
  // The engine refuses plainly, which changes nothing here: the call's own effects stay visible.
  const QByteArray refused = R"({"code":-1,"msg":"__PARAMETER_ERROR","data":{}})";
  fixture.engine.answer("/api/set_port_session", refused);
  fixture.engine.answer("/api/set_port_ISP", refused);
  fixture.service.answer("/api/errorupload", R"({"code":1})");

  // The spies must exist before the call, since a QSignalSpy records only what is emitted after it
  // is made.
  QSignalSpy status(c, &Controller::setPortSessionStatus);
  QSignalSpy noIps(c, &Controller::userNoIpNums);
  QSignalSpy noTime(c, &Controller::userNoValidTime);
  // Taken before the call so that the refused rows can show it unchanged; 50005 is the port that
  // the refused rows with an explicit port ask for.
  const uint before = entry(50005)->getOperateTime();
  // The isp and dc calls take no charged flag, open port or module, so those columns have no
  // effect on their rows. They get an IP time, an expiry time and a region instead, and the fixed
  // values are looked for in the form further down.
  if (variant == "s5")
    c->setPortSession("sid", ip, port, "srv-enc", "sn-enc", openPort, "US-LA-CA", "us", charged,
                      usable);
  else if (variant == "ext")
    c->setPortSessionExt("sid", ip, port, "srv-enc", "sn-enc", openPort, "US-LA-CA", "us", charged,
                         usable, module);
  else if (variant == "s5u")
    c->setPortSessionS5U("sid", ip, port, "srv-enc", "sn-enc", openPort, "US-LA-CA", "us", charged,
                         usable);
  else if (variant == "resid")
    c->setPortSessionResid("sid", ip, port, "srv-enc", "sn-enc", openPort, "US-LA-CA", "us",
                           charged, usable);
  else if (variant == "isp")
    c->setPortISP("sid", ip, port, 86400, 1800000000, usable, "jp");
  else
    c->setPortDC("sid", ip, port, 86400, 1800000000, usable, "jp");

  // Holds for refused and sent rows alike: a guard must leave nothing counted, and a request that
  // was answered, even with an error, must have been counted down again.
  QCOMPARE(c->requests.waitSetPortChan, 0);
  // An empty sentPort marks a row that a guard should stop, so the request must not have reached
  // the engine at all.
  if (sentPort.isEmpty()) {
    QCOMPARE(fixture.engine.requests.size(), 0);
    // The refusal column does two jobs: two of its values name an account signal, and anything
    // else is the text expected with the failed status signal.
    if (refusal == "userNoIpNums:s5") {
      QCOMPARE(noIps.count(), 1);
      QCOMPARE(noIps.at(0).at(0).toString(), QStringLiteral("s5"));
    } else if (refusal == "userNoValidTime") {
      QCOMPARE(noTime.count(), 1);
    } else {
      QCOMPARE(status.count(), 1);
      QCOMPARE(status.at(0), (QVariantList{false, refusal}));
    }
    QCOMPARE(entry(50005)->getOperateTime(), before);  // a guard stamps nothing
    return;
  }
  QCOMPARE(fixture.engine.requests.size(), 1);
  const FakeEngine::Request& sent = fixture.engine.requests.first();
  QCOMPARE(FakeEngine::field(sent, "port"), sentPort);
  // The engine refused this bind, yet the port is stamped, so the stamp does not depend on
  // success. The entry is looked up by the port sent, which for a row with port 0 is 50001.
  QVERIFY(entry(sentPort.toInt())->getOperateTime() > 0);
  // value(0) gives an empty string when no reply was recorded, so the row fails on the comparison
  // instead of crashing. section() from field 1 keeps everything after the first "|".
  QCOMPARE(fixture.replyNames.value(0).section(QLatin1Char('|'), 1), tag);
  if (variant == "isp" || variant == "dc") {
    QCOMPARE(sent.path, QByteArray("/api/set_port_ISP"));
    QCOMPARE(fixture.deciphered(FakeEngine::field(sent, "username")), QStringLiteral("alice"));
    // The engine only checks that the field deciphers; the account password stays here.
    QVERIFY(!fixture.deciphered(FakeEngine::field(sent, "password")).isEmpty());
    QVERIFY(!sent.body.contains("account-secret"));
    QVERIFY(fixture.deciphered(FakeEngine::field(sent, "password")) != "account-secret");
    QCOMPARE(FakeEngine::field(sent, "ip"), ip.toUtf8());
    QCOMPARE(FakeEngine::field(sent, "ipTime"), QByteArray("86400"));
    QCOMPARE(FakeEngine::field(sent, "expire_time"), QByteArray("1800000000"));
    // Looks for the session id twice: as a part named sid, and as the value passed to the call,
    // which would be followed by a line break in the multipart body.
    QVERIFY(!sent.body.contains("name=\"sid\"") && !sent.body.contains("sid\r\n"));
    return;
  }
  QCOMPARE(sent.path, QByteArray("/api/set_port_session"));
  const QByteArray open = FakeEngine::field(sent, "open_port");
  // The part is sent enciphered, so it is deciphered before comparing. The marker for a missing
  // part is no cipher text and is compared as it stands.
  QCOMPARE(open == "<absent>" ? QStringLiteral("<absent>") : fixture.deciphered(open), openPortSent);
  QCOMPARE(FakeEngine::field(sent, "checked"), checked);
  // A plan key has to travel together with unlimit_server; rows without a key make no statement
  // about that part.
  QCOMPARE(FakeEngine::field(sent, "plan_type_key"), planKey);
  if (planKey != "<absent>")
    QCOMPARE(FakeEngine::field(sent, "unlimit_server"), QByteArray("unl-server"));
  // Parts in the engine's order, "lang" last.
  const QList<QByteArray> order{"user_session", "area", "session_id", "region", "port",
                                "sn", "server", "client_ip", "lang"};
  // Starting at -1 makes a missing first part fail too, because indexOf() also gives -1 and the
  // test asks for a strictly greater position.
  int at = -1;
  for (const QByteArray& name : order) {
    // The opening quote belongs to the search text, so "port" does not match inside "open_port".
    // Only relative order is compared, which leaves room for optional parts in between.
    const int next = sent.body.indexOf("name=\"" + name + "\"");
    QVERIFY2(next > at, name.constData());
    at = next;
  }
}

// Follows the change call and then the check call through their guards and one refused request
// each. The steps build on each other: request counts, used ports and check entries carry over
// from one block to the next.
void BindCallsTest::changeAndCheckCalls() {
  BindSetup fixture;
  Controller* c = Controller::getInstance();
  const QByteArray refused = R"({"code":-102,"msg":"change ip fail,ip:1.2.3.4","data":{}})";
  fixture.engine.answer("/api/change_port_session", refused);
  fixture.engine.answer("/api/check_port_session",
                        R"({"code":-1,"msg":"__PARAMETER_ERROR","data":{}})");
  QSignalSpy status(c, &Controller::setPortSessionStatus);
  QSignalSpy checkStatus(c, &Controller::checkPortSessionStatus);
  QSignalSpy change(c, &Controller::changeIpSession);

  // The change goes to the port of the line being changed.
  c->setChangeIpInfo("sid-old", "203.0.113.1", 50004, "srv-old", "sn-old", "US", "CA", "LA", "us");
  c->changePortSession("sid-new", "203.0.113.9", "srv-new", "sn-new", "US-LA-CA", "us");
  QCOMPARE(fixture.engine.requests.size(), 1);
  FakeEngine::Request sent = fixture.engine.requests.last();
  QCOMPARE(FakeEngine::field(sent, "port"), QByteArray("50004"));
  // change_info joins the sn, sid and IP of the old line with underscores, while client_ip and the
  // tag carry the new address.
  QCOMPARE(FakeEngine::field(sent, "change_info"), QByteArray("sn-old_sid-old_203.0.113.1"));
  QCOMPARE(FakeEngine::field(sent, "client_ip"), QByteArray("203.0.113.9"));
  QCOMPARE(fixture.replyNames.last().section('|', 1), QStringLiteral("50004:0:203.0.113.9"));
  // -102: the engine changed nothing; the change dialog still hears of the failure.
  QCOMPARE(change.count(), 1);
  // The text is empty although the engine's reply had a message, so that message is not handed on
  // through this signal.
  QCOMPARE(change.at(0), (QVariantList{false, QString()}));
  QCOMPARE(c->requests.waitSetPortChan, 0);
  // A short IP is refused before anything is counted.
  c->changePortSession("sid-new", "1.2.3", "srv-new", "sn-new", "US-LA-CA", "us");
  QCOMPARE(status.last(), (QVariantList{false, QStringLiteral("The selected ip is error")}));
  QCOMPARE(fixture.engine.requests.size(), 1);

  // The check: a full table refuses before a check line is made; the URL, port and IP guards
  // make it first and mark it failed.
  for (int p = 50001; p < 50010; ++p)
    if (p != 50002) entry(p)->setUsed(true);
  // Port 0 needs an automatic choice. The loop leaves 50000 and 50002 unmarked, and the refusal
  // expected here means that neither may be handed out.
  c->checkPortSession("sid", "203.0.113.7", 0, "srv", "sn", "US-LA-CA", "us", true, "example.com");
  QCOMPARE(checkStatus.last().at(1).toString(),
           QStringLiteral("No more port to bind,Please reset port range."));
  QCOMPARE(c->lists.proxyCheckIpInfoList.size(), 0);
  struct Guard {
    QString ip;
    bool usable;
    QString url;
    QString text;
  };
  // Each entry breaks one condition and keeps the other two valid, so the text names the guard
  // that stopped it. An address without a scheme, such as example.com, is not what fails in the
  // last two.
  const QList<Guard> guards{
      {"203.0.113.7", true, "ftp://example.com/", "url is not right"},
      {"203.0.113.7", false, "example.com", "The selected port is unusable, please select another port."},
      {"1.2.3", true, "example.com", "The selected ip is error"}};
  for (const Guard& guard : guards) {
    c->checkPortSession("sid", guard.ip, 50005, "srv", "sn", "US-LA-CA", "us", guard.usable,
                        guard.url);
    QCOMPARE(checkStatus.last(), (QVariantList{false, guard.text}));
    // New check entries go to the front of the list, so first() is the one made by this round; -1
    // is the failed status.
    QCOMPARE(c->lists.proxyCheckIpInfoList.first()->getProxyStatus(), -1);
    QCOMPARE(c->lists.proxyCheckIpInfoList.first()->getIp(), guard.ip);
  }
  // One entry per attempt: the first two guards share an IP and still leave two entries.
  QCOMPARE(c->lists.proxyCheckIpInfoList.size(), 3);
  QCOMPARE(fixture.engine.requests.size(), 1);
  QCOMPARE(c->requests.waitSetPortChan, 0);

  // A passing guard sends the form; the check address travels percent-encoded, so that "^"
  // and "|" cannot cut the tag.
  c->checkPortSession("sid", "203.0.113.7", 50005, "srv", "sn", "US-LA-CA", "us", true,
                      "http://example.com/a^b|c");
  // The loop above marked 50005 as used, and the check goes out all the same, because the port was
  // given explicitly.
  QCOMPARE(fixture.engine.requests.size(), 2);
  sent = fixture.engine.requests.last();
  QCOMPARE(sent.path, QByteArray("/api/check_port_session"));
  QCOMPARE(FakeEngine::field(sent, "port"), QByteArray("50005"));
  QCOMPARE(FakeEngine::field(sent, "area"), QByteArray("US-LA-CA"));
  QCOMPARE(FakeEngine::field(sent, "open_port"), QByteArray("<absent>"));
  const QString tag = fixture.replyNames.last().section('|', 1);
  // The tag holds IP, address and port separated by "^". Encoding turns a^b|c into a%5Eb%7Cc, so
  // splitting at "^" still gives exactly three fields.
  QCOMPARE(tag, QStringLiteral("203.0.113.7^http://example.com/a%5Eb%7Cc^50005"));
  QCOMPARE(c->lists.proxyCheckIpInfoList.first()->getHideIp(), QStringLiteral("203.0.***.***"));
  // The city is the middle piece of the area US-LA-CA.
  QCOMPARE(c->lists.proxyCheckIpInfoList.first()->getCity(), QStringLiteral("LA"));
  // Refused: the newest check entry of that IP fails, with the engine's text.
  QCOMPARE(c->lists.proxyCheckIpInfoList.first()->getProxyStatus(), -1);
  QCOMPARE(checkStatus.last(), (QVariantList{false, QStringLiteral("__PARAMETER_ERROR")}));
  QCOMPARE(c->requests.waitSetPortChan, 0);
  // A refused check must not leave a bind behind in checkedBinds.
  QVERIFY(c->binding.checkedBinds.isEmpty());
}

// Runs five calls that would normally post a request, with no manager to post through, and asks
// that none of them leaves waitSetPortChan raised, since no reply would come to bring it down.
void BindCallsTest::sendsThatGoNowhereLeaveNoCount() {
  BindSetup fixture;
  Controller* c = Controller::getInstance();
  c->lists.proxyServerInfoList.append(line(QStringLiteral("203.0.113.3")));
  // retrievePortSession() takes no arguments, so the line it is to check again is given a port
  // beforehand; the change call likewise relies on setChangeIpInfo().
  c->lists.checkPortLine->setBindPort(50007);
  c->setChangeIpInfo("sid-old", "203.0.113.1", 50004, "srv-old", "sn-old", "US", "CA", "LA", "us");
  // A controller without its network manager (being taken down) posts nothing.
  QNetworkAccessManager* manager = c->requests.syncNetworkManager;
  c->requests.syncNetworkManager = nullptr;
  const QList<QPair<const char*, std::function<void()>>> calls{
      {"bind", [c] { c->setPortSession("sid", "203.0.113.7", 50005, "srv", "sn", 0, "US-LA-CA",
                                       "us", false, true); }},
      {"static bind", [c] { c->setPortISP("sid", "203.0.113.8", 50006, 86400, 1800000000, true,
                                          "jp"); }},
      {"check again", [c] { c->retrievePortSession(); }},
      {"change", [c] { c->changePortSession("sid-new", "203.0.113.9", "srv", "sn", "US-LA-CA",
                                            "us"); }},
      {"check", [c] { c->checkPortSession("sid", "203.0.113.7", 50008, "srv", "sn", "US-LA-CA",
                                          "us", true, "example.com"); }},
  };
  QStringList leaving;
  // Offending calls are collected by name instead of being compared inside the loop. A failed
  // QCOMPARE returns from the function at once, which would skip the remaining calls and leave the
  // controller without its manager.
  for (const auto& call : calls) {
    call.second();
    if (c->requests.waitSetPortChan != 0) leaving << call.first;
    // Reset after each call so that a count left by one, say "bind", is not blamed on the calls
    // after it.
    c->requests.waitSetPortChan = 0;
  }
  // Has to come before the comparisons, for the same early return on failure.
  c->requests.syncNetworkManager = manager;
  QCOMPARE(leaving, QStringList());
  QCOMPARE(fixture.engine.requests.size(), 0);
}

// Checks where the bound port comes from when setChangeIpInfo() is given port 0: from a line with
// the same IP in the lists, here 50004 from today's list.
void BindCallsTest::changeOfLineInfo() {
  BindSetup fixture;
  Controller* c = Controller::getInstance();
  c->lists.proxyTodayServerInfoList.append(line(QStringLiteral("203.0.113.1"), 50004));
  c->setChangeIpInfo("s", "203.0.113.1", 0, "srv", "sn", "US", "CA", "LA", "us");
  QCOMPARE(c->lists.changeIpLine->getBindPort(), 50004);
  c->setChangeIpInfo("s", "203.0.113.2", 0, "srv", "sn", "US", "CA", "LA", "us");
  // No line has this IP, so the port becomes 0 and the 50004 from the previous call is not carried
  // over.
  QCOMPARE(c->lists.changeIpLine->getBindPort(), 0);
  // The region is the last argument, "us", and not the country code "US" passed earlier.
  QCOMPARE(c->lists.changeIpLine->getProxyServerRegion(), QStringLiteral("us"));
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
ORV_QTEST_MAIN(BindCallsTest)
#include "BindCallsTest.moc"
