// The static-IP today lists over HTTPS against the fake service: the forms, the merges the
// answers make (lists, counts, ports, files, signals), refusals, a silent route, and the views
// that keep the column sort chosen last.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeService.h"
#include "StaticIpFixture.h"
#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"

namespace {

// Base for the line and answer times below. With the controller's clock set from it, ages such as
// 601 s come out the same on every run.
constexpr qint64 kNow = 1700000000;
// The controller's clock; a step of a second passes the one-second repeat guard.
qint64 clockNow = kNow;
// 30 days of 86400 s, used both as the package length and as the default span of a line.
constexpr int kMonth = 2592000;

// Text that isn't a JSON object gives an empty object, not an error.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Keeps the order of the list, which the sort checks rely on. The objects must be ProxyServerInfo,
// since the cast result is used unchecked.
QStringList ipsOf(const QList<QObject*>& lines) {
  QStringList ips;
  for (QObject* object : lines) ips << qobject_cast<ProxyServerInfo*>(object)->getIp();
  return ips;
}

// One line as the service lists it. The expiry is fixed at a day after kNow and the bind time is
// counted back from it, so period is exactly the span between the two. Status 1 makes the line
// count.
QJsonObject element(const QString& ip, const QString& region, const QString& city = QString(), int period = kMonth) {
  return {{"ip", ip}, {"region", region}, {"status", 1}, {"expire_time", kNow + 86400},
          {"bind_time", kNow + 86400 - period}, {"isp_type", "double_isp"}, {"isp", city}};
}

// Code 0 means success on the today-list routes.
QJsonObject reply(const QJsonArray& elements) {
  return FakeService::reply(200, QJsonObject{{"code", 0}, {"msg", "ok"}, {"ret_data", elements}});
}

}  // namespace

// Checks how answers to the today-list requests change the controller's lines, counts, ports and
// saved files, for ISP and datacenter lists. A slot queues answers on the fake, calls the
// controller, waits for the status signal and then reads the results. The slots share the
// controller and run in the order written: the refusal slot expects that no datacenter file exists
// yet, which holds only before the view slot has merged a list. Time stands still unless a slot
// moves clockNow.
class StaticTodayFeatureTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  QTemporaryDir cache;
  std::unique_ptr<FakeService> fake;
  Controller* c = nullptr;

  // Gives null for a port not in the table. Callers use the result unchecked, so they must ask for
  // a port added in initTestCase.
  PortInfo* entry(int port) {
    for (QObject* object : c->ports.portInfoList)
      if (qobject_cast<PortInfo*>(object)->getPort() == port) return qobject_cast<PortInfo*>(object);
    return nullptr;
  }

  // Waits for the files asked for so far.
  QJsonArray savedList(ListKind kind) {
    Controller::getInstance()->files.listWriter->waitIdle(10000);
    QFile file(cache.path() + QLatin1Char('/') + listFileName(QStringLiteral("demo"), kind));
    // A missing file and one that can't be decoded both give an empty array, so callers see a
    // wrong size or content, not a separate error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return listFileArray(file.readAll(), c->files.payloadCipher).value_or(QJsonArray());
  }

 private slots:
  void initTestCase() {
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    // The GeoMap name "United States-Ohio" is what the region code US-OH turns into; the merge
    // takes the country from it and the range view searches by it.
    c = fixture::staticIpController(*fake, 4711, R"({"code":1,"allGeoMap":[{"regioncode":"US-OH","region":"USA"}],
      "data":{"GeoMap":[{"regioncode":"US-OH","region":"United States-Ohio"}]}})");
    c->files.cacheFilePath = cache.path();
    // Replaces the real clock, so the repeat guard and the 600 s rule depend on clockNow alone.
    c->timers.clock = [] { return clockNow; };
    // The price answer above supplies the ISP regions; the datacenter region and package are added
    // by hand so that the views can match by "Japan-Tokyo" and by month.
    auto* tokyo = new ISPRegionInfo;
    tokyo->setRegionCode("JP-13");
    tokyo->setRegionName("Japan-Tokyo");
    c->pricing.buyDCPlanList.regionList << tokyo;
    auto* monthly = new PlanPkgInfo;
    monthly->setTimeType("monthly");
    monthly->setTimeLength(kMonth);
    c->pricing.buyDCPlanList.packageList << monthly;
    for (int port : {50003, 50004, 50005}) {
      auto* made = new PortInfo(c);
      made->setPort(port);
      made->setUsable(true);
      c->ports.portInfoList << made;
    }
  }

  // A known line keeps its port, a new one comes in, one unlisted for over 600 s goes and frees
  // its port; the count, the file and the two signals follow.
  void ispMerge() {
    // Bound 900 s ago, so it is past the 600 s limit too; it stays because the answer lists it.
    LinePtr known = makeLine();
    known->setIp("203.0.113.5");
    known->setBindPort(50003);
    known->setBindTime(kNow - 900);
    known->setExpireTime(kNow + 10);
    LinePtr gone = makeLine();
    gone->setIp("203.0.113.9");
    gone->setBindPort(50004);
    // One second past the limit: 601 s old and not in the answer, so the merge drops this line.
    gone->setBindTime(kNow - 601);
    gone->setExpireTime(kNow + 10);
    c->staticIps.proxyTodayISPList << known << gone;
    // Sets up both sides of the link, the line's port and the entry's hold on the line, so that
    // the merge has something to undo for the dropped one.
    for (const LinePtr& held : {known, gone}) {
      entry(held->getBindPort())->setUsed(true);
      entry(held->getBindPort())->setPlanType("ISP");
      entry(held->getBindPort())->holdLine(held);
    }
    QJsonObject notCounted = element("203.0.113.7", "XX");
    // Status 2 keeps the line in the list but out of the count: three lines are listed, two are
    // counted.
    notCounted.insert("status", 2);
    QVERIFY(fake->push("api", "/api/get_static_todaylist",
                       {reply({element("203.0.113.5", "US-OH"), notCounted, element("203.0.113.6", "US-OH")})}));
    QSignalSpy counts(c, &Controller::getUserISPIpNumsStatus);
    QSignalSpy status(c, &Controller::getTodayISPListStatus);
    c->getISPOrderList();
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({true, "Refresh ISP list success"}));
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 2);
    QCOMPARE(c->staticIps.ispIpNums, 2);

    const QJsonArray sent = fake->records("api", "/api/get_static_todaylist");
    QCOMPARE(sent.size(), 1);
    QStringList names;
    for (const QJsonValue& part : sent[0].toObject().value("parts").toArray())
      names << part.toObject().value("name").toString();
    QCOMPARE(names, QStringList({"uid", "lang"}));  // the request layer adds the language
    QCOMPARE(FakeService::field(sent[0], "uid"), QString("4711"));

    // The answer's order 5, 7, 6 comes out reversed, and the dropped line is gone.
    QCOMPARE(ipsOf(c->getTodayISPProxyServerInfo()), QStringList({"203.0.113.6", "203.0.113.7", "203.0.113.5"}));
    QCOMPARE(known->getBindPort(), 50003);
    // The test's own pointer sees the new values, so the merge updates the existing line in place.
    // "United States-Ohio" gives the country "United States", and "double_isp" is shown as "DUAL
    // ISP".
    QCOMPARE(known->getCountry(), QString("United States"));
    QCOMPARE(known->getIspType(), QString("DUAL ISP"));
    QVERIFY(entry(50003)->getUsed());
    QVERIFY(!entry(50004)->getUsed());
    // The entry must let go of the dropped line as well as being marked unused.
    QVERIFY(entry(50004)->getLineInfo() == nullptr);
    QStringList saved;
    for (const QJsonValue& line : savedList(ListKind::todayIsp)) saved << line.toObject().value("ip").toString();
    QCOMPARE(saved, QStringList({"203.0.113.6", "203.0.113.7", "203.0.113.5"}));
    // Two of the three match; the line with region "XX" doesn't belong to Ohio.
    QCOMPARE(c->rangeTodayISPProxyServerInfo("United States-Ohio", "DUAL ISP").size(), 2);
  }

  // A refusal and a silent route change nothing.
  void dcRefusalAndSilence() {
    // A value set beforehand, so that a refusal which overwrote the count would show.
    c->staticIps.dcIpNums = 3;
    QVERIFY(fake->push("api", "/api/get_ucloud_todaylist",
                       {FakeService::reply(200, json(R"({"code":5,"msg":"later"})")),
                        QJsonObject{{"status", 200}, {"hold", true}, {"json", QJsonObject{{"code", 0}}}}}));
    QSignalSpy counts(c, &Controller::getUserDCIpNumsStatus);
    QSignalSpy status(c, &Controller::getTodayDCListStatus);
    QSignalSpy timeouts(c, &Controller::getDcTodaylistTimeout);
    c->getDCTodayList();
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({false, "later"}));
    QVERIFY(counts.isEmpty());
    QCOMPARE(c->staticIps.dcIpNums, 3);
    // Waiting for the writer first gives the missing file its meaning: no write is still pending.
    QVERIFY(c->files.listWriter->waitIdle(10000));
    QVERIFY(!QFile::exists(cache.path() + "/" + listFileName("demo", ListKind::todayDc)));

    // Shortened to a second so the held answer times out well within the wait, then put back
    // because the controller is shared.
    const int timeoutMs = c->requests.formTimeoutMs;
    c->requests.formTimeoutMs = 1000;
    ++clockNow;
    c->getDCTodayList();
    QVERIFY(timeouts.wait(10000));
    c->requests.formTimeoutMs = timeoutMs;
    // Lets the held answer go after the time-out. The short wait gives it a chance to arrive, and
    // the checks below show that it brings no status or count signal.
    fake->release();
    QTest::qWait(200);
    QCOMPARE(status.size(), 1);
    QVERIFY(counts.isEmpty());
  }

  // The datacenter views by region and package, and the column sorts the views keep applying.
  void dcViewsKeepTheSort() {
    // The spans lie on both sides of the month's tolerance: 3599 s short still counts as monthly,
    // 3600 s short does not. The third line has the full 2592000 s but another region.
    QVERIFY(fake->push("api", "/api/get_ucloud_todaylist",
                       {reply({element("198.51.100.1", "JP-13", "", kMonth - 3599),
                               element("198.51.100.2", "JP-13", "", kMonth - 3600),
                               element("198.51.100.3", "SG")})}));
    QSignalSpy counts(c, &Controller::getUserDCIpNumsStatus);
    QSignalSpy status(c, &Controller::getTodayDCListStatus);
    ++clockNow;
    c->getDCTodayList();
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({true, "Refresh DC list success"}));
    QCOMPARE(counts.at(0).at(0).toInt(), 3);
    QCOMPARE(savedList(ListKind::todayDc).size(), 3);

    QCOMPARE(ipsOf(c->getDCTodayProxyList("Japan-Tokyo", "MONTHLY")), QStringList({"198.51.100.1"}));
    QCOMPARE(c->getDCTodayProxyListNum("", "MONTHLY"), 2);
    QCOMPARE(c->getDCTodayProxyListNum("Japan-Tokyo"), 2);

    for (const LinePtr& line : c->staticIps.proxyTodayDCList)
      line->setCity(line->getIp() == "198.51.100.2" ? "B" : line->getIp() == "198.51.100.1" ? "C" : "A");
    // A column sort gives the whole list, whatever the page showed.
    QCOMPARE(ipsOf(c->sortTodayDCProxyServerInfoByCity(false)),
             QStringList({"198.51.100.1", "198.51.100.2", "198.51.100.3"}));
    // The key holds direction and column: false gives "big", true gives "small".
    QCOMPARE(c->staticIps.todayDCSortKey, QString("big-city"));
    // A later merge renumbers the lines; every view sorts by the kept key again.
    QJsonObject later = reply({element("198.51.100.3", "SG"), element("198.51.100.2", "JP-13"),
                               element("198.51.100.1", "JP-13")})
                            .value("json")
                            .toObject();
    // Passes the answer straight to the handler, with no request, so the clock needs no step.
    c->dealGetDCTodayList(later, QString());
    QCOMPARE(ipsOf(c->staticIps.proxyTodayDCList.view()), QStringList({"198.51.100.1", "198.51.100.2", "198.51.100.3"}));
    // Changes the cities without calling a sort. The next view must give 2, 3, 1 for C, B, A,
    // which shows that the order is worked out again from the kept key when the list is read.
    for (const LinePtr& line : c->staticIps.proxyTodayDCList)
      line->setCity(line->getIp() == "198.51.100.2" ? "C" : line->getIp() == "198.51.100.1" ? "A" : "B");
    QCOMPARE(ipsOf(c->getDCTodayProxyList()), QStringList({"198.51.100.2", "198.51.100.3", "198.51.100.1"}));
    c->sortTodayDCProxyServerInfoByExpiretime(true);
    QCOMPARE(c->staticIps.todayDCSortKey, QString("small-expire"));
    QCOMPARE(c->sortTodayDCProxyServerInfo().size(), 3);
    // The datacenter sorts must leave the ISP list's key alone; the two lists keep separate ones.
    QCOMPARE(c->staticIps.todayISPSortKey, QString());
  }
};

ORV_QTEST_MAIN(StaticTodayFeatureTest)
#include "StaticTodayFeatureTest.moc"
