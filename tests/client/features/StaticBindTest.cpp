// Static-IP bind and renewal against the fake service: the forms, the port a bind takes, binds
// in flight, time-outs, renewal answers and the renewal selections.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeService.h"
#include "StaticIpFixture.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"

// Drives static-IP binds and renewals through the controller and checks both the forms the fake
// service records and the signals that come back. Qt Test runs the slots in the order written, and
// they share one controller, one port table and one fake, so what a slot leaves behind reaches the
// next. Answers are queued on the fake before the call that uses them, and signal spies are made
// before the event they watch. The time-out slot calls the controller's handler directly instead
// of waiting.
class StaticBindTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  QTemporaryDir cache;
  std::unique_ptr<FakeService> fake;
  Controller* c = nullptr;

  // Keeps the order in which the form parts were recorded, so callers can compare order as well as
  // names. A record without parts gives an empty list.
  static QStringList partNames(const QJsonValue& record) {
    QStringList names;
    for (const QJsonValue& part : record.toObject().value("parts").toArray())
      names << part.toObject().value("name").toString();
    return names;
  }

 private slots:
  void initTestCase() {
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    // These prices feed the later lookups: region "USA" is sent as "US-OH" and duration "Week" as
    // "WEEKLY".
    c = fixture::staticIpController(*fake, 77, R"({"code":1,"allGeoMap":[{"regioncode":"US-OH","region":"USA"}],
      "data":{"PlanPkg":[{"title":"Week","pack_type":"WEEKLY","pack_length":7}]}})");
    // Makes 30003 unavailable although its entry is usable and unused. With 30001 used and 30002
    // not usable, the first port an automatic bind can take is 30004, then 30005.
    c->engine.programPort = 30003;
    c->files.cacheFilePath = cache.path();
    for (auto [port, used, usable] : {std::tuple{30001, true, true}, std::tuple{30002, false, false},
                                      std::tuple{30003, false, true}, std::tuple{30004, false, true},
                                      std::tuple{30005, false, true}}) {
      auto* entry = new PortInfo(c);
      entry->setPort(port);
      entry->setUsed(used);
      entry->setUsable(usable);
      c->ports.portInfoList << entry;
    }
  }

  // The fake holds both answers; meanwhile a second bind of the IP is not sent and another IP
  // takes the next free port.
  void bindsInFlight() {
    // Both answers are the same refusal, so it doesn't matter which of the two requests reaches
    // the fake first. Three binds follow but two answers are enough, because the repeated one is
    // not sent.
    QVERIFY(fake->push("api", "/api/bind_static_ip",
                       {QJsonObject{{"status", 200}, {"hold", true}, {"json", QJsonObject{{"code", 7}, {"msg", "no"}}}},
                        QJsonObject{{"status", 200}, {"hold", true}, {"json", QJsonObject{{"code", 7}, {"msg", "no"}}}}}));
    c->bindISPOneIp("USA", "pool-a", "203.0.113.9", "Week", "US", "Ohio", "Dayton", 0, "DUAL ISP");
    c->bindISPOneIp("USA", "pool-a", "203.0.113.9", "Week", "US", "Ohio", "Dayton", 0, "DUAL ISP");
    c->bindISPOneIp("Nowhere", "pool-b", "203.0.113.10", "Month", "", "", "", 0);
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("api", "/api/bind_static_ip").size(), 2, 10000);
    QJsonArray sent = fake->records("api", "/api/bind_static_ip");
    if (FakeService::field(sent[0], "ip") != "203.0.113.9") sent = QJsonArray{sent[1], sent[0]};  // arrival order
    QCOMPARE(partNames(sent[0]), QStringList({"username", "uid", "region", "pool_tag", "ip", "daytype", "country",
                                              "state", "city", "port", "isp_type", "lang"}));
    // Values in the order of the part names, without the closing "lang". Port argument 0 asks for
    // a free port and becomes 30004; "DUAL ISP" becomes "double_isp".
    const QStringList first{"demo", "77", "US-OH", "pool-a", "203.0.113.9", "WEEKLY", "US", "Ohio", "Dayton",
                            "30004", "double_isp"};
    for (int i = 0; i < first.size(); ++i) QCOMPARE(FakeService::field(sent[0], partNames(sent[0])[i]), first[i]);
    QCOMPARE(FakeService::field(sent[1], "port"), QString("30005"));   // 30004 is in flight
    // "Nowhere" and "Month" are not in the price answer, so region and daytype go out empty, yet
    // the bind is still sent.
    QCOMPARE(FakeService::field(sent[1], "region"), QString(""));
    QCOMPARE(FakeService::field(sent[1], "daytype"), QString(""));
    QSignalSpy status(c, &Controller::setPortSessionStatus);
    fake->release();
    QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 10000);
    QCOMPARE(status.at(0), QVariantList({false, "no"}));
    // A refusal must also clear the in-flight entries; the time-out slot below counts on finding
    // just its own.
    QVERIFY(c->staticIps.bindsInFlight.isEmpty());
  }

  void fullPortTableSendsNothing() {
    // With all entries used, port argument 0 finds nothing to take.
    for (QObject* o : c->ports.portInfoList) static_cast<PortInfo*>(o)->setUsed(true);
    QSignalSpy status(c, &Controller::setPortSessionStatus);
    const int before = fake->records("api", "/api/bind_static_ip").size();
    c->bindISPOneIp("USA", "p", "203.0.113.11", "Week", "", "", "", 0);
    // Read without waiting: the refusal is signalled during the call itself, before any request is
    // made.
    QCOMPARE(status.at(0), QVariantList({false, "No more port to bind,Please reset port range."}));
    QCOMPARE(fake->records("api", "/api/bind_static_ip").size(), before);
    // Frees the whole table, including 30001, which began as used.
    for (QObject* o : c->ports.portInfoList) static_cast<PortInfo*>(o)->setUsed(false);
  }

  void bindTimeoutAsksForBalances() {
    // The delayed answer keeps the bind in flight while the time-out is played by hand.
    QVERIFY(fake->push("api", "/api/bind_static_ip", {QJsonObject{{"status", 200}, {"delay", 3}}}));
    c->bindISPOneIp("USA", "p", "203.0.113.12", "Week", "", "", "", 30004);
    QCOMPARE(c->staticIps.bindsInFlight.size(), 1);
    // The key of the in-flight entry is the tag that ties a time-out to its bind.
    const QString tag = c->staticIps.bindsInFlight.keys().first();
    QSignalSpy status(c, &Controller::setPortSessionStatus);
    const int infos = fake->records("api", "/api/get_static_ip_info").size();
    c->dealReplyTimeOut(c->addresses.webDomain + c->addresses.bindStaticIpRoute + "|" + tag);
    QCOMPARE(status.at(0), QVariantList({false, "Binding 203.0.113.12:30004 timeout, please try again."}));
    QVERIFY(c->staticIps.bindsInFlight.isEmpty());
    // The time-out sends one new info request, hence the count taken beforehand plus one.
    QTRY_COMPARE_WITH_TIMEOUT(fake->records("api", "/api/get_static_ip_info").size(), infos + 1, 10000);
  }

  void renewals() {
    LinePtr a = makeLine();
    a->setIp("198.51.100.1");
    a->setExpireTime(100);
    LinePtr b = makeLine();
    b->setIp("198.51.100.2");
    b->setExpireTime(100);
    c->staticIps.proxyTodayISPList << a << b;
    c->addISPRenewChoose("198.51.100.1");
    c->addISPRenewChoose("198.51.100.2");
    // This IP is not in the today list, so choosing it adds nothing and the selection stays at
    // two.
    c->addISPRenewChoose("198.51.100.9");
    QCOMPARE(c->getChooseISPRenew().size(), 2);

    // Answers are used in the order queued: the first renewal succeeds but lists just the second
    // IP, the next one is refused. Success is code 1 on this route.
    QVERIFY(fake->push("api", "/api/static_ip_renew",
                       {FakeService::reply(200, QJsonDocument::fromJson(R"({"code":1,"ret_data":{"ispInfo":[{"ip":"198.51.100.2","expireTime":999}]}})").object()),
                        FakeService::reply(200, QJsonObject{{"code", 0}, {"msg", "balance not enough to renew"}})}));
    QSignalSpy renewed(c, &Controller::renewISPStatus);
    // False renews the multiple selection, whose IPs are sent joined by a comma; true, further
    // down, renews the single one.
    c->renewISPIps(false, "Week", "SINGLE ISP");
    QVERIFY(renewed.wait(10000));
    QCOMPARE(renewed.at(0), QVariantList({true, ""}));
    const QJsonValue sent = fake->records("api", "/api/static_ip_renew").at(0);
    QCOMPARE(partNames(sent), QStringList({"uid", "username", "ip", "daytype", "isp_type", "lang"}));
    QCOMPARE(FakeService::field(sent, "ip"), QString("198.51.100.1,198.51.100.2"));
    QCOMPARE(FakeService::field(sent, "daytype"), QString("WEEKLY"));
    QCOMPARE(FakeService::field(sent, "isp_type"), QString("isp"));
    // Only lines named in the answer get a new expiry: a keeps 100, b goes to 999.
    QCOMPARE(a->getExpireTime(), 100);
    QCOMPARE(b->getExpireTime(), 999);
    // The new expiry outlives a restart: the today ISP file holds it.
    c->files.listWriter->waitIdle(10000);
    QFile saved(cache.path() + QLatin1Char('/') + listFileName(QStringLiteral("demo"), ListKind::todayIsp));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QStringList expiries;
    // Content that can't be decoded becomes an empty array, so the comparison below fails instead
    // of the loop reading a missing value.
    for (const QJsonValue& line : listFileArray(saved.readAll(), c->files.payloadCipher).value_or(QJsonArray()))
      expiries << line.toObject().value("ip").toString() + "=" +
                      QString::number(line.toObject().value("expire_time").toVariant().toLongLong());
    QCOMPARE(expiries, QStringList({"198.51.100.1=100", "198.51.100.2=999"}));

    c->oneISPRenew("198.51.100.1");
    c->renewISPIps(true, "Month");
    QVERIFY(renewed.wait(10000));
    QCOMPARE(renewed.at(1), QVariantList({false, "balance not enough to renew"}));
    // Both lines are still in the multiple selection here, but the single renewal sends its own IP
    // alone.
    QCOMPARE(FakeService::field(fake->records("api", "/api/static_ip_renew").at(1), "ip"), QString("198.51.100.1"));

    // A line a merge releases drops out of the selections instead of dangling.
    c->staticIps.proxyTodayISPList.removeAt(c->staticIps.proxyTodayISPList.indexOf(a.data()));
    // The list has dropped the line, so this gives up the test's own reference to it.
    a.clear();
    // Deferred deletions wait for the event loop, which isn't running here; sending them now makes
    // the line really go before the selections are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(c->getChooseISPRenew(), QList<QObject*>({b.data()}));
    QVERIFY(c->getOneISPRenew().isEmpty());
    c->delISPRenewChoose("198.51.100.2");
    QVERIFY(c->getChooseISPRenew().isEmpty());
    // Takes the remaining test line out of the shared list.
    c->staticIps.proxyTodayISPList.removeAt(c->staticIps.proxyTodayISPList.indexOf(b.data()));
  }
};

ORV_QTEST_MAIN(StaticBindTest)
#include "StaticBindTest.moc"
