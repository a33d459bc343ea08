// The static-IP today lists' rules: the merge of an answer (new, refreshed, unlisted and expired
// lines, ports), the column sorts and their remembered keys, and the two pages' views.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "controller/logic/inventory.h"
#include "controller/logic/statictoday.h"

namespace {

// The merge takes the present from its context instead of the clock, so with this fixed second the
// age and expiry limits can be tested exactly, to one second on either side.
constexpr qint64 kNow = 1700000000;

QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// The functions return recognisable results: "plain:" in front shows that a text went through
// decipher, and an unknown region code gives an empty name. The counted callback stays unset here;
// only newLinesFromAnAnswer sets it, so the other merges run without one.
StaticTodayContext context(StaticKind kind) {
  StaticTodayContext c;
  c.kind = kind;
  c.uuid = QStringLiteral("uuid-9");
  c.now = kNow;
  c.decipher = [](const QString& text) { return QStringLiteral("plain:") + text; };
  c.regionName = [](const QString& code) {
    return code == QLatin1String("US-OH") ? QStringLiteral("United States-Ohio")
           : code == QLatin1String("JP")  ? QStringLiteral("Japan")
                                          : QString();
  };
  c.ispTypeName = [](const QString& key) { return key == QLatin1String("isp") ? QStringLiteral("SINGLE ISP") : key; };
  return c;
}

// By default the line was never bound, holds no port and expires a day after kNow, so a test only
// states the values its rule depends on.
LinePtr line(const QString& ip, qint64 bindTime = 0, qint64 expire = kNow + 86400, int port = 0) {
  LinePtr made = makeLine();
  made->setIp(ip);
  made->setBindTime(bindTime);
  made->setExpireTime(expire);
  made->setBindPort(port);
  return made;
}

QStringList ipsOf(const QList<QObject*>& lines) {
  QStringList ips;
  for (QObject* object : lines) ips << qobject_cast<ProxyServerInfo*>(object)->getIp();
  return ips;
}

QStringList ipsOf(const LineList& list) { return ipsOf(list.view()); }

// The result is a plain pointer and does not keep the line alive; it must not be used after the
// list has dropped the line, unless another LinePtr holds it.
ProxyServerInfo* at(const LineList& list, const QString& ip) { return list.firstWithIp(ip).data(); }

// The bind time is set 2592000 seconds before the expiry, so the period comes out as 30 days
// whatever expiry a test chooses.
QJsonObject element(const QString& ip, qint64 expire = kNow + 86400, const QString& region = "US-OH") {
  return {{"ip", ip}, {"expire_time", expire}, {"bind_time", expire - 2592000}, {"region", region},
          {"status", 1}, {"isp", "pool-x"}, {"isp_type", "isp"}, {"sn", "S-" + ip}};
}

QJsonObject answer(const QJsonArray& elements) { return {{"code", 0}, {"ret_data", elements}}; }

// A port table of its own: entries owned by the holder below.
struct Ports {
  // The merge gets only the table of plain pointers. The entries live in this vector, so a Ports
  // object has to outlast each merge that uses its table.
  std::vector<std::unique_ptr<PortInfo>> owned;
  QList<QObject*> table;
  // With a line given, the entry is filled in as a bound static port, so a test can see each field
  // being cleared when the port is freed. holdLine shares ownership of the line: a line passed as
  // a temporary lives on in the entry.
  PortInfo* add(int port, const LinePtr& held = {}) {
    owned.push_back(std::make_unique<PortInfo>());
    PortInfo* entry = owned.back().get();
    entry->setPort(port);
    if (held) {
      entry->setUsed(true);
      entry->setPlanType(QStringLiteral("ISP"));
      entry->setBindType(QStringLiteral("static"));
      entry->holdLine(held);
    }
    table << entry;
    return entry;
  }
};

}  // namespace

// Most tests build a LineList and a port table, run mergeStaticTodayAnswer over them and read the
// result from three places: the returned outcome, the list and the ports, both changed in place.
// The sort and view tests need no merge; they fill a list directly.
class StaticTodayTest : public QObject {
  Q_OBJECT

 private slots:
  void newLinesFromAnAnswer() {
    LineList today;
    Ports ports;
    QJsonObject later = element("10.0.0.2", kNow + 500, "JP");
    later.insert("status", 0);
    const QJsonObject a = answer({element("10.0.0.2"), element("10.0.0.10"), later, 7});
    StaticTodayContext isp = context(StaticKind::isp);
    // The list is still empty when the count arrives, so the pair is {2, 0}: the callback runs
    // before the merge adds its lines. Code that reads the list from this callback would see the
    // old content.
    QList<QPair<int, int>> told;  // the count, and the list's size when told
    isp.counted = [&](int count) { told.append({count, today.size()}); };
    const StaticTodayOutcome outcome = mergeStaticTodayAnswer(a, today, ports.table, isp);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.count, 2);
    QCOMPARE(told, (QList<QPair<int, int>>{{2, 0}}));
    // One line per IP, from the later element; the element that is no object expires at once;
    // the larger index first.
    QCOMPARE(ipsOf(today), QStringList({"10.0.0.2", "10.0.0.10"}));
    ProxyServerInfo* dup = at(today, "10.0.0.2");
    QCOMPARE(dup->getId(), 2);
    QCOMPARE(dup->getExpireTime(), kNow + 500);
    QCOMPARE(dup->getCountry(), QString("Japan"));
    QCOMPARE(dup->getCity(), QString());
    ProxyServerInfo* other = at(today, "10.0.0.10");
    QCOMPARE(other->getId(), 1);
    // The region name is split at the dash: "United States-Ohio" gives country and city, while
    // "Japan" has no dash and leaves the city empty. The code itself is kept as the ISP region.
    QCOMPARE(other->getCountry(), QString("United States"));
    QCOMPARE(other->getCity(), QString("Ohio"));
    QCOMPARE(other->getIspRegion(), QString("US-OH"));
    QCOMPARE(other->getIspType(), QString("SINGLE ISP"));
    QCOMPARE(other->getIsp(), QString("pool-x"));
    // The period is expire_time minus bind_time, here 2592000 seconds.
    QCOMPARE(other->getDuration(), uint(2592000));
    QCOMPARE(other->getExpireTime(), kNow + 86400);
    // The session id is built from the deciphered sn and the context's uuid. The line does not
    // keep the sn itself, as the next check shows.
    QCOMPARE(other->getSessionId(), lineSessionId("plain:S-10.0.0.10", "uuid-9"));
    QVERIFY(other->getSn().isEmpty());
    QCOMPARE(other->getBindPort(), 0);
    // The bind_time of the answer serves only to work out the period. The line's own bind time
    // stays 0, because no port has been bound to it.
    QCOMPARE(other->getBindTime(), qint64(0));
    // The answer carries no ping, so the merge fills one in; only its range, 20 to 99, is fixed.
    QVERIFY(other->getPing() >= 20 && other->getPing() <= 99);

    // A datacenter line has no ISP type.
    LineList dc;
    mergeStaticTodayAnswer(answer({element("10.0.0.2")}), dc, ports.table, context(StaticKind::dc));
    QVERIFY(at(dc, "10.0.0.2")->getIspType().isEmpty());
  }

  // Only a whole number other than 0 refuses the answer. A missing code, a text or a fraction
  // counts as 0, which is also what QJsonValue::toInt returns for them by default. A missing
  // ret_data is taken as an empty list, not as a failure.
  void refusalsAndCodes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"ret_data":[]})") << true;
    QTest::newRow("missing code") << QByteArray(R"({"ret_data":[]})") << true;
    QTest::newRow("text code") << QByteArray(R"({"code":"3","ret_data":[]})") << true;
    QTest::newRow("fraction") << QByteArray(R"({"code":12.5,"ret_data":[]})") << true;
    QTest::newRow("no ret_data") << QByteArray(R"({"code":0})") << true;
    QTest::newRow("refused") << QByteArray(R"({"code":3,"msg":"busy","ret_data":[]})") << false;
    QTest::newRow("code 1") << QByteArray(R"({"code":1,"msg":"busy"})") << false;
  }
  void refusalsAndCodes() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    LineList today;
    // Bound 601 seconds ago, the line is just past the 600 seconds for which an unlisted line is
    // kept, so a successful empty answer has to drop it and the list's size tells success from
    // refusal.
    today << line("10.0.0.1", kNow - 601);
    Ports ports;
    const StaticTodayOutcome outcome = mergeStaticTodayAnswer(json(text), today, ports.table, context(StaticKind::isp));
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.msg, ok ? QString() : QString("busy"));
    QCOMPARE(outcome.count, 0);
    // A success without the line drops it; a refusal leaves the list alone.
    QCOMPARE(today.size(), ok ? 0 : 1);
  }

  // Lines the answer does not list stay 600 s after their bind; then they go, and their ports
  // are freed in the table.
  void unlistedLines_data() {
    // The age is kNow minus the bind time. 600 is still kept and 601 is not; a bind time in the
    // future gives a negative age, which is under the limit.
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("kept");
    QTest::newRow("300 s") << qint64(300) << true;
    QTest::newRow("600 s") << qint64(600) << true;
    QTest::newRow("601 s") << qint64(601) << false;
    QTest::newRow("in the future") << qint64(-50) << true;
  }
  void unlistedLines() {
    QFETCH(qint64, age);
    QFETCH(bool, kept);
    LineList today;
    const LinePtr bound = line("10.0.0.5", kNow - age, kNow + 86400, 50003);
    // The second line was bound 10 seconds ago and stays in each row, which shows that the limit
    // is applied line by line and not to the list as a whole.
    today << bound << line("10.0.0.6", kNow - 10);
    Ports ports;
    PortInfo* entry = ports.add(50003, bound);
    // This port holds a line that is not in the today list. It has to stay in use: the merge frees
    // only the ports of the lines it drops.
    PortInfo* other = ports.add(50004, line("10.9.9.9"));
    QVERIFY(mergeStaticTodayAnswer(answer({}), today, ports.table, context(StaticKind::isp)).ok);
    QCOMPARE(ipsOf(today).contains("10.0.0.5"), kept);
    QVERIFY(today.firstWithIp("10.0.0.6"));
    // Freeing a port clears the used flag, the held line, the plan type and the bind type
    // together; if one were left behind, the table would show a half-bound port.
    QCOMPARE(entry->getUsed(), kept);
    QCOMPARE(entry->getLineInfo() != nullptr, kept);
    QCOMPARE(entry->getPlanType().isEmpty(), !kept);
    QCOMPARE(entry->getBindType().isEmpty(), !kept);
    QVERIFY(other->getUsed());
  }

  // An expired line leaves the list even when listed; a port that names it keeps it alive.
  void expiredLines() {
    // The limit is exact: a line that expired at kNow - 1 goes, one that expires at kNow itself
    // stays for this merge.
    LineList today;
    LinePtr expiring = line("10.0.0.7", kNow - 5000, kNow - 1, 50005);
    today << expiring << line("10.0.0.8", 0, kNow);
    Ports ports;
    PortInfo* entry = ports.add(50005, expiring);
    const QJsonObject a = answer({element("10.0.0.7", kNow - 1), element("10.0.0.8", kNow)});
    QVERIFY(mergeStaticTodayAnswer(a, today, ports.table, context(StaticKind::dc)).ok);
    QCOMPARE(ipsOf(today), QStringList({"10.0.0.8"}));
    // Giving up the test's own reference leaves the port entry as the only holder. The port stays
    // in use and the line keeps its bind port, unlike a line dropped for being unlisted, whose
    // port is freed.
    expiring.reset();
    QVERIFY(entry->getUsed());
    auto* held = qobject_cast<ProxyServerInfo*>(entry->getLineInfo());
    QVERIFY(held != nullptr);
    QCOMPARE(held->getIp(), QString("10.0.0.7"));
    QCOMPARE(held->getBindPort(), 50005);
  }

  // A known line takes the period, expiry and id, keeps its bind and ping; the place follows
  // the table of differences.
  void refreshedLines_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("ispRegion");
    QTest::newRow("isp known region") << int(StaticKind::isp) << "US-OH" << "United States" << "Ohio" << "US-OH";
    // For the ISP kind an empty value never overwrites the place. "XX" has no name, so country and
    // city stay, but the code itself is not empty and is taken over; in the "isp empty region" row
    // even the old code stays.
    QTest::newRow("isp unknown region") << int(StaticKind::isp) << "XX" << "Old" << "Town" << "XX";
    // "Japan" has no city part, so the country changes while the old city "Town" remains.
    QTest::newRow("isp no city") << int(StaticKind::isp) << "JP" << "Japan" << "Town" << "JP";
    QTest::newRow("isp empty region") << int(StaticKind::isp) << "" << "Old" << "Town" << "OLD";
    QTest::newRow("dc known region") << int(StaticKind::dc) << "US-OH" << "United States" << "Ohio" << "US-OH";
    // The datacenter kind writes what the lookup gives, empty or not, so an unknown code wipes
    // country and city.
    QTest::newRow("dc unknown region") << int(StaticKind::dc) << "XX" << "" << "" << "XX";
  }
  void refreshedLines() {
    QFETCH(int, kind);
    QFETCH(QString, region);
    QFETCH(QString, country);
    QFETCH(QString, city);
    QFETCH(QString, ispRegion);
    LineList today;
    LinePtr known = line("10.0.0.3", kNow - 100, kNow + 10, 50001);
    known->setCountry("Old");
    known->setCity("Town");
    known->setIspRegion("OLD");
    known->setIspType("DUAL ISP");
    known->setPing(42);
    known->setSessionId("kept-sid");
    known->setIsp("kept-pool");
    known->setIsFromOtherDevice(true);
    known->setId(9);
    today << known;
    Ports ports;
    QJsonObject e = element("10.0.0.3", kNow + 7200, region);
    // The element put in front, with an IP that is not in the list, moves the known line's element
    // to index 1. The id therefore changes from 9 to 1, and with the larger id first the known
    // line leads the list.
    mergeStaticTodayAnswer(answer({QJsonObject{{"ip", "10.0.0.1"}, {"expire_time", kNow + 9}}, e}), today,
                           ports.table, context(StaticKind(kind)));
    QCOMPARE(today.size(), 2);
    // The same object must still be in the list: a refresh changes the line in place, so others
    // who hold it, such as a port entry, see the new values. Replacing it would leave them with a
    // stale line.
    QCOMPARE(today.first().data(), known.data());
    QCOMPARE(known->getId(), 1);
    QCOMPARE(known->getExpireTime(), kNow + 7200);
    QCOMPARE(known->getDuration(), uint(2592000));
    QCOMPARE(known->getCountry(), country);
    QCOMPARE(known->getCity(), city);
    QCOMPARE(known->getIspRegion(), ispRegion);
    // Only the ISP kind takes the type from the answer; a datacenter refresh leaves the old one
    // alone.
    QCOMPARE(known->getIspType(), QString(StaticKind(kind) == StaticKind::isp ? "SINGLE ISP" : "DUAL ISP"));
    QCOMPARE(known->getBindPort(), 50001);
    QCOMPARE(known->getBindTime(), kNow - 100);
    QCOMPARE(known->getPing(), 42);
    // The element also carries an sn and the pool "pool-x", but a known line keeps its session id
    // and pool. Only a new line gets them from the answer.
    QCOMPARE(known->getSessionId(), QString("kept-sid"));
    QCOMPARE(known->getIsp(), QString("kept-pool"));
    // An answer that lists the line clears the mark of the other device.
    QVERIFY(!known->getIsFromOtherDevice());
  }

  // A line of another device that the answer does not list loses its bind time.
  void otherDeviceLines() {
    // Bound 30 seconds ago, the line is within the 600 seconds and stays in the list; only its
    // bind time is reset.
    LineList today;
    LinePtr other = line("10.0.0.4", kNow - 30);
    other->setIsFromOtherDevice(true);
    today << other;
    Ports ports;
    mergeStaticTodayAnswer(answer({}), today, ports.table, context(StaticKind::isp));
    QCOMPARE(today.size(), 1);
    QCOMPARE(other->getBindTime(), qint64(0));
  }

  // Ties are broken by the next finer place: a, b and d share the country US, so Ohio comes before
  // Texas, and within Ohio the city decides. Cities compare case-sensitively, which puts "Dayton"
  // before "austin". The key joins "small-" for ascending or "big-" for descending with the
  // column's name.
  void columnSorts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");
    // a: US/Texas/Austin/exp 3, b: US/Ohio/Dayton/exp 1, c: DE/Bayern/Munich/exp 2, d: US/Ohio/austin/exp 4
    QTest::newRow("country up") << int(StaticColumn::country) << true << "small-country" << QStringList{"c", "b", "d", "a"};
    QTest::newRow("country down") << int(StaticColumn::country) << false << "big-country" << QStringList{"a", "d", "b", "c"};
    QTest::newRow("state up") << int(StaticColumn::state) << true << "small-state" << QStringList{"c", "b", "d", "a"};
    QTest::newRow("city up") << int(StaticColumn::city) << true << "small-city" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("city down") << int(StaticColumn::city) << false << "big-city" << QStringList{"d", "c", "b", "a"};
    QTest::newRow("expire up") << int(StaticColumn::expire) << true << "small-expire" << QStringList{"b", "c", "a", "d"};
    QTest::newRow("expire down") << int(StaticColumn::expire) << false << "big-expire" << QStringList{"d", "a", "c", "b"};
  }
  void columnSorts() {
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QString, key);
    QFETCH(QStringList, order);
    LineList list;
    for (auto [ip, country, state, city, expire] :
         {std::tuple{"a", "US", "Texas", "Austin", 3}, std::tuple{"b", "US", "Ohio", "Dayton", 1},
          std::tuple{"c", "DE", "Bayern", "Munich", 2}, std::tuple{"d", "US", "Ohio", "austin", 4}}) {
      LinePtr l = line(ip, 0, expire);
      l->setCountry(country);
      l->setState(state);
      l->setCity(city);
      list << l;
    }
    // sortByColumn does two things at once: it sorts the list and returns the key to remember,
    // which applySortKey below turns back into the same order.
    QCOMPARE(sortByColumn(list, StaticColumn(column), ascending), key);
    QCOMPARE(ipsOf(list), order);
    // The remembered key sorts a shuffled list the same way again.
    list.sort([](const ProxyServerInfo& x, const ProxyServerInfo& y) { return x.getIp() > y.getIp(); });
    applySortKey(list, key);
    QCOMPARE(ipsOf(list), order);
  }

  void theEmptyKeySortsNothing() {
    LineList list;
    // The lines stand in neither IP nor expiry order, up or down, so a sort on either would show.
    // An unknown key, further down, is ignored in the same way as the empty one.
    list << line("b", 0, 1) << line("a", 0, 2) << line("c", 0, 0);
    applySortKey(list, QString());
    QCOMPARE(ipsOf(list), QStringList({"b", "a", "c"}));
    applySortKey(list, QStringLiteral("sideways-city"));
    QCOMPARE(ipsOf(list), QStringList({"b", "a", "c"}));
  }

  void ispViews_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("ipType");
    QTest::addColumn<QStringList>("ips");
    QTest::newRow("everything") << "" << "" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("country only") << "US" << "" << QStringList{"1", "2", "3"};
    QTest::newRow("country and city") << "US-Ohio" << "" << QStringList{"1", "3"};
    QTest::newRow("empty city part") << "US-" << "" << QStringList{"1", "2", "3"};
    QTest::newRow("type only") << "" << "DUAL ISP" << QStringList{"3", "4"};
    QTest::newRow("both") << "US-Ohio" << "DUAL ISP" << QStringList{"3"};
    QTest::newRow("unknown country") << "FR" << "" << QStringList{};
    QTest::newRow("case differs") << "us" << "" << QStringList{};
  }
  void ispViews() {
    QFETCH(QString, region);
    QFETCH(QString, ipType);
    QFETCH(QStringList, ips);
    LineList list;
    for (auto [ip, country, city, type] :
         {std::tuple{"1", "US", "Ohio", "SINGLE ISP"}, std::tuple{"2", "US", "Texas", "SINGLE ISP"},
          std::tuple{"3", "US", "Ohio", "DUAL ISP"}, std::tuple{"4", "DE", "Berlin", "DUAL ISP"}}) {
      LinePtr l = line(ip);
      l->setCountry(country);
      l->setCity(city);
      l->setIspType(type);
      list << l;
    }
    QCOMPARE(ipsOf(ispTodayView(list, region, ipType)), ips);
  }

  // The duration is a title in the given language: the upper-cased time type in English, the
  // package name in "traditional". It stands for the package's length, and a line fits if it is at
  // most 3599 seconds shorter and not longer: from 2588401 to 2592000 for the month. A title that
  // matches no package, or one of length 0, gives no lines.
  void dcViews_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("ips");
    const QStringList month{"exact", "short 1", "short 3599", "other region"};
    QTest::newRow("everything") << "en" << "" << "" << QStringList{"exact", "short 1", "short 3599", "short 3600", "long 1", "other region", "week"};
    QTest::newRow("month, any region") << "en" << "" << "MONTHLY" << month;
    QTest::newRow("month, Tokyo") << "en" << "Tokyo" << "MONTHLY" << QStringList{"exact", "short 1", "short 3599"};
    // Together with a duration, a region name that is not in the table is ignored and the whole
    // month is shown. Without a duration, two rows down, the same name gives an empty view.
    QTest::newRow("month, unknown region") << "en" << "Atlantis" << "MONTHLY" << month;
    QTest::newRow("Tokyo, any duration") << "en" << "Tokyo" << "" << QStringList{"exact", "short 1", "short 3599", "short 3600", "long 1", "week"};
    QTest::newRow("unknown region alone") << "en" << "Atlantis" << "" << QStringList{};
    QTest::newRow("lower-case time type") << "en" << "" << "monthly" << QStringList{};
    QTest::newRow("chinese title") << "traditional" << "" << "月付" << month;
    QTest::newRow("english word in chinese") << "traditional" << "" << "MONTHLY" << QStringList{};
    QTest::newRow("no language yet") << "" << "" << "MONTHLY" << QStringList{};
    QTest::newRow("package of length 0") << "en" << "Tokyo" << "BROKEN" << QStringList{};
    QTest::newRow("unknown duration") << "en" << "Tokyo" << "YEARLY" << QStringList{};
  }
  void dcViews() {
    QFETCH(QString, lang);
    QFETCH(QString, region);
    QFETCH(QString, duration);
    QFETCH(QStringList, ips);
    constexpr int month = 2592000;
    LineList list;
    for (auto [ip, code, period] :
         {std::tuple{"exact", "JP-13", month}, std::tuple{"short 1", "JP-13", month - 1},
          std::tuple{"short 3599", "JP-13", month - 3599}, std::tuple{"short 3600", "JP-13", month - 3600},
          std::tuple{"long 1", "JP-13", month + 1}, std::tuple{"other region", "SG", month},
          std::tuple{"week", "JP-13", 604800}}) {
      LinePtr l = line(ip);
      // Lines carry the region's code while the page passes its name, so the view has to translate
      // "Tokyo" to "JP-13" through the region table before comparing.
      l->setIspRegion(code);
      l->setDuration(uint(period));
      list << l;
    }
    ISPRegionInfo tokyo, singapore;
    tokyo.setRegionCode("JP-13");
    tokyo.setRegionName("Tokyo");
    singapore.setRegionCode("SG");
    singapore.setRegionName("Singapore");
    PlanPkgInfo monthly, broken, weekly;
    monthly.setTimeType("monthly");
    monthly.setName("月付");
    monthly.setTimeLength(month);
    // No length is set, so this package stands for the length 0 case. It comes first in the list,
    // so the lookup has to get past it to find the month.
    broken.setTimeType("broken");
    weekly.setTimeType("weekly");
    weekly.setTimeLength(604800);
    // The lists only point at the objects above, which live on the stack until the function
    // returns.
    const QList<QObject*> regions{&tokyo, &singapore};
    const QList<QObject*> packages{&broken, &monthly, &weekly};
    QCOMPARE(ipsOf(dcTodayView(list, region, duration, {regions, packages, lang})), ips);
  }
};

ORV_QTEST_MAIN(StaticTodayTest)
#include "StaticTodayTest.moc"
