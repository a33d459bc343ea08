// The static-IP inventory over HTTPS against the fake service: the forms it records, the lines
// and holdings the answers leave, and the sign-out that clears them.
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeService.h"
#include "StaticIpFixture.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"

namespace {

// Runs the controller's static-IP requests against a fake HTTPS service: a case queues a reply,
// makes the call, waits for the status signal, then checks the recorded form and the state the
// answer left. One controller, made in initTestCase with a region map and a week package, serves
// both cases, so the tables loaded there turn names into codes and what the first case leaves is
// there for the second. The sign-out comes last because it empties the holdings the earlier checks
// read.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

class InventoryFeatureTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Declared after dir, so the service is destroyed before its folder is removed.
  std::unique_ptr<FakeService> fake;
  Controller* c = nullptr;

 private slots:
  void initTestCase() {
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    // US-OH has two names here: USA is the one the cases pass in, United States-Ohio the one that
    // matches the country and city expected of an offered line.
    c = fixture::staticIpController(*fake, 4711, R"({"code":1,"allGeoMap":[{"regioncode":"US-OH","region":"USA"}],
      "data":{"GeoMap":[{"regioncode":"US-OH","region":"United States-Ohio"}],
              "PlanPkg":[{"title":"Week","pack_type":"WEEKLY","pack_length":7}]}})");
  }

  void offeredIps() {
    LinePtr held = makeLine();
    held->setIp("203.0.113.1");
    c->staticIps.proxyTodayISPList << held;
    const QString sn = c->files.payloadCipher.encrypt(QStringLiteral("SN-7"));
    // Only the third offer may survive: the first address is already held in today's list, and the
    // second is of another type than the one asked for.
    QJsonArray offered{QJsonObject{{"ip", "203.0.113.1"}, {"isp_type", "isp"}},
                       QJsonObject{{"ip", "203.0.113.2"}, {"isp_type", "native_ct_isp"}},
                       QJsonObject{{"ip", "203.0.113.3"}, {"isp_type", "isp"}, {"Sn", sn}, {"isp", "p1"}}};
    QVERIFY(fake->push("api", "/api/get_static_ip",
                       {FakeService::reply(200, QJsonObject{{"code", 0}, {"ret_data", offered}})}));
    QSignalSpy spy(c, &Controller::getISPProxyListStatus);
    c->getISPProxyList("USA", "SINGLE ISP");
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.at(0), QVariantList({true, "Get ISP proxy list success!"}));
    const QJsonArray sent = fake->records("api", "/api/get_static_ip");
    QCOMPARE(sent.size(), 1);
    QStringList names;
    for (const QJsonValue& part : sent[0].toObject().value("parts").toArray())
      names << part.toObject().value("name").toString();
    QCOMPARE(names, QStringList({"username", "region", "limit", "isp_type", "lang"}));
    QCOMPARE(FakeService::field(sent[0], "region"), QString("US-OH"));
    QCOMPARE(FakeService::field(sent[0], "limit"), QString("50"));
    QCOMPARE(FakeService::field(sent[0], "isp_type"), QString("isp"));

    const QList<QObject*> lines = c->getProxyISPServerInfoList();
    QCOMPARE(lines.size(), 1);
    auto* line = qobject_cast<ProxyServerInfo*>(lines[0]);
    QCOMPARE(line->getIp(), QString("203.0.113.3"));
    // The id matches the offer's zero-based place in the whole answer, not its place among the
    // lines kept, which would be 0.
    QCOMPARE(line->getId(), 2);
    QCOMPARE(line->getCountry(), QString("United States"));
    QCOMPARE(line->getCity(), QString("Ohio"));
    QCOMPARE(line->getIspType(), QString("SINGLE ISP"));
    QCOMPARE(line->getSessionId(), lineSessionId("SN-7", c->identity.uuid));
    QCOMPARE(fake->decipher(line->getSn()), QString("SN-7"));

    // The controller outlives this case, so the held line is taken out again.
    c->staticIps.proxyTodayISPList.removeAt(c->staticIps.proxyTodayISPList.indexOf(held.data()));
  }

  void holdingsAndSignOut() {
    QVERIFY(fake->push("api", "/api/get_static_ip_info",
                       {FakeService::reply(200, json(R"({"ret_data":[
                          {"balance":2,"region":"US-OH","day_type":"WEEKLY","isp_type":""},
                          {"balance":3,"region":"US-OH","day_type":"WEEKLY","isp_type":"isp"}]})")),
                        FakeService::reply(200, json(R"({"code":5,"msg":"later"})"))}));
    QSignalSpy spy(c, &Controller::getISPUserStatus);
    c->getISPUserInfo();
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.at(0), QVariantList({true, "Get ISP user success!"}));
    QCOMPARE(FakeService::field(fake->records("api", "/api/get_static_ip_info").at(0), "uid"), QString("4711"));
    QCOMPARE(c->getIspTotalBalance(), 5);
    // The row with an empty type counts for a named type too: 3 of its own plus 2 untyped give 5.
    // The WithAll call gives the untyped 2 alone.
    QCOMPARE(c->getISPBalance("USA", "Week", "SINGLE ISP"), 5);
    QCOMPARE(c->getISPBalanceWithAll("USA", "Week", "SINGLE ISP"), 2);
    // Codes work as well as names; DUAL ISP has no row of its own, so only the untyped 2 remain.
    QCOMPARE(c->getISPBalance("US-OH", "WEEKLY", "DUAL ISP"), 2);
    QCOMPARE(c->getISPBalance("USA", "Week", ""), 0);
    QCOMPARE(c->getISPBalanceWithAll("USA", "Week", ""), 2);

    QTest::qWait(1100);  // past the one-second repeat guard
    c->getISPUserInfo();
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.at(1), QVariantList({false, "later"}));
    // A refused answer leaves the earlier holdings as they were.
    QCOMPARE(c->getIspTotalBalance(), 5);

    QJsonObject signedOut{{"code", 1}};
    c->dealLogoutInfo(signedOut);
    QCOMPARE(c->getIspTotalBalance(), 0);
    QCOMPARE(c->getISPBalance("USA", "Week", "SINGLE ISP"), 0);
    QVERIFY(c->getProxyISPServerInfoList().isEmpty());
  }
};

ORV_QTEST_MAIN(InventoryFeatureTest)
#include "InventoryFeatureTest.moc"
