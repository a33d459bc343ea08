// The static-IP inventory's rules: masked IPs, display pings, offered lines and balances.
#include <QCryptographicHash>
#include <QTest>
#include <memory>

#include "ISPUserInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "controller/logic/inventory.h"

class InventoryTest : public QObject {
  Q_OBJECT

 private slots:
  void maskedIps_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("masked");
    QTest::newRow("four parts") << "192.0.2.10" << "192.0.***.***";
    // An address without exactly four parts gives an empty text, not a partly masked one.
    QTest::newRow("three parts") << "192.0.2" << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << "";
    QTest::newRow("empty") << "" << "";
  }
  void maskedIps() {
    QFETCH(QString, ip);
    QFETCH(QString, masked);
    QCOMPARE(maskedIp(ip), masked);
  }

  // Two generators with the same seed must give the same pings, so the values can be repeated from
  // the seed. Each is drawn from once per turn, since an extra draw on one side would shift its
  // sequence. Both 20 and 99 are allowed values.
  void pingsFromOneSeed() {
    std::mt19937 a(1700000000u), b(1700000000u);
    for (int i = 0; i < 500; ++i) {
      const int ping = displayPing(a);
      QVERIFY(ping >= 20 && ping <= 99);
      QCOMPARE(displayPing(b), ping);
    }
  }

  // A region name is split at its dash into country and city. If a region was sent, its missing
  // city shows as "--", and an empty name falls back to the line's CountryCode. With no region
  // sent, the line's own City is used.
  void offeredLines_data() {
    QTest::addColumn<QString>("regionName");
    QTest::addColumn<bool>("regionSent");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("city");
    QTest::newRow("two parts") << "United States-Ohio" << true << "United States" << "Ohio";
    QTest::newRow("no dash") << "Germany" << true << "Germany" << "--";
    QTest::newRow("no region sent") << "" << false << "US" << "Dayton";
    QTest::newRow("unknown code sent") << "" << true << "US" << "--";
  }
  void offeredLines() {
    QFETCH(QString, regionName);
    QFETCH(bool, regionSent);
    QFETCH(QString, country);
    QFETCH(QString, city);
    // Sn is the ciphered serial, which the line keeps as it is. The plain one is passed separately
    // and goes into the session id.
    const QJsonObject e{{"CountryCode", "US"}, {"City", "Dayton"}, {"Postal", "45401"}, {"Sn", "ciphered"},
                        {"ip", "203.0.113.7"}, {"isp", "pool-a"}, {"isp_type", "double_isp"}};
    // The unique_ptr frees the line even when a failed comparison returns early.
    std::unique_ptr<QObject> object(offeredLine(e, 4, "plain-sn", 33, {regionName, regionSent, "uuid-1", "en"}));
    auto* line = qobject_cast<ProxyServerInfo*>(object.get());
    QCOMPARE(line->getCountry(), country);
    QCOMPARE(line->getCity(), city);
    QCOMPARE(line->getId(), 4);
    QCOMPARE(line->getPing(), 33);
    QCOMPARE(line->getZip(), QString("45401"));
    QCOMPARE(line->getSn(), QString("ciphered"));
    QCOMPARE(line->getHideIp(), QString("203.0.***.***"));
    QCOMPARE(line->getPoolTag(), QString("pool-a"));
    QCOMPARE(line->getIspType(), QString("DUAL ISP"));
    QVERIFY(line->getOnLine());
    QVERIFY(line->getIsFromOtherDevice());
    QCOMPARE(line->getSessionId(), lineSessionId("plain-sn", "uuid-1"));
    // The session id is the MD5 in hex of serial and uuid joined without a separator: "plain-sn"
    // and "uuid-1" give "plain-snuuid-1".
    QCOMPARE(lineSessionId("plain-sn", "uuid-1"),
             QString(QCryptographicHash::hash("plain-snuuid-1", QCryptographicHash::Md5).toHex()));
  }

  // The holdings are 2 without a type, 3 of "isp" and 7 of "double_isp". The untyped one counts
  // for either type, so "isp" sums to 2 + 3 = 5 and "double_isp" to 2 + 7 = 9, and the first match
  // is 2 in both.
  void balances_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("regionCode");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("durationKey");
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<int>("sum");
    QTest::addColumn<int>("first");
    QTest::newRow("two holdings") << "USA" << "US" << "Week" << "WEEKLY" << "isp" << 5 << 2;
    // Region and duration may be given as the codes themselves, with the separate code fields left
    // empty.
    QTest::newRow("region as code") << "US" << "" << "WEEKLY" << "" << "isp" << 5 << 2;
    QTest::newRow("typed holding") << "US" << "" << "WEEKLY" << "" << "double_isp" << 9 << 2;
    QTest::newRow("other duration") << "US" << "" << "MONTHLY" << "" << "isp" << 0 << 0;
    QTest::newRow("other region") << "DE" << "" << "WEEKLY" << "" << "isp" << 0 << 0;
  }
  void balances() {
    QFETCH(QString, region);
    QFETCH(QString, regionCode);
    QFETCH(QString, duration);
    QFETCH(QString, durationKey);
    QFETCH(QString, typeKey);
    QFETCH(int, sum);
    QFETCH(int, first);
    // Parent of the holdings, which it deletes at the end of the test. The list only points to
    // them.
    QObject owner;
    QList<QObject*> holdings;
    for (auto [balance, type] : {std::pair{2, ""}, std::pair{3, "isp"}, std::pair{7, "double_isp"}}) {
      auto* u = new ISPUserInfo(&owner);
      u->setBalance(balance);
      u->setRegionCode("US");
      u->setDayType("WEEKLY");
      u->setIspType(type);
      holdings << u;
    }
    const HoldingQuery query{region, regionCode, duration, durationKey, typeKey};
    // The last argument chooses between the sum of all matching holdings and the balance of the
    // first one, so the order in which they were added matters.
    QCOMPARE(holdingBalance(holdings, query, false), sum);
    QCOMPARE(holdingBalance(holdings, query, true), first);
  }
};

ORV_QTEST_MAIN(InventoryTest)
#include "InventoryTest.moc"
