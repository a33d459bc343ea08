// The merges of today-list and favourite answers with a pinned clock: folds, device tests,
// refreshes, re-checks, replace windows, grace, age limits, ports and shared line objects.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <limits>
#include <random>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "controller/logic/favouritemerge.h"
#include "controller/logic/inventory.h"
#include "controller/logic/sampledlog.h"
#include "controller/logic/todaymerge.h"

namespace {

constexpr qint64 kNow = 1700000000;
const QString kUuid = QStringLiteral("device-uuid");

// The answers' sn texts are "enc:" + the plain sn.
AnswerContext context(qint64 expireUtc = kNow + 3600) {
  AnswerContext made;
  made.now = kNow;
  made.uuid = kUuid;
  made.expireUtc = expireUtc;
  made.decipher = [](const QString& text) { return text.mid(4); };
  return made;
}

// An answer entry of the IP, bound age seconds ago, of this device unless own is false.
QJsonObject entry(const QString& ip, const QString& sn, qint64 age, bool own = true,
                  QJsonObject extra = {}) {
  QJsonObject made{{"ip", ip},
                   {"sn", "enc:" + sn},
                   {"session_id", own ? lineSessionId(sn, kUuid) : QStringLiteral("elsewhere")},
                   {"bind_time", double(kNow - age)},
                   {"status", "Online"},
                   {"server", "srv-" + ip},
                   {"country", "United States"},
                   {"server_region", "us"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) made.insert(it.key(), it.value());
  return made;
}

// The engine's route spells its keys its own way.
QJsonObject engineEntry(const QString& ip, const QString& sn, qint64 age, QJsonObject extra = {}) {
  QJsonObject made{{"Ip", ip},
                   {"sn", "enc:" + sn},
                   {"session_id", lineSessionId(sn, kUuid)},
                   {"bind_time", double(kNow - age)},
                   {"IsOnline", true},
                   {"BindPort", 50001}};
  for (auto it = extra.begin(); it != extra.end(); ++it) made.insert(it.key(), it.value());
  return made;
}

LinePtr known(const QString& ip, qint64 age, int port = 0) {
  LinePtr line = makeLine();
  line->setIp(ip);
  line->setBindTime(kNow - age);
  line->setBindPort(port);
  line->setSessionId(QStringLiteral("own-session"));
  line->setProxyServerRegion(QStringLiteral("kept-region"));
  line->setIsp(QStringLiteral("kept-isp"));
  return line;
}

QStringList ipsOf(const LineList& list) {
  QStringList ips;
  for (const LinePtr& line : list) ips << line->getIp();
  return ips;
}

// The debug lines written while it lives.
class LogLines {
 public:
  LogLines() : previous_(qInstallMessageHandler(&LogLines::take)) { instance_ = this; }
  ~LogLines() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  // How many lines hold the text.
  int count(const QString& text) const {
    return int(std::count_if(lines_.begin(), lines_.end(), [&](const QString& l) { return l.contains(text); }));
  }

 private:
  static void take(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (instance_ != nullptr) instance_->lines_ << text;
  }
  static LogLines* instance_;
  QtMessageHandler previous_;
  QStringList lines_;
};
LogLines* LogLines::instance_ = nullptr;

struct Table {
  QList<QObject*> ports;
  ~Table() { qDeleteAll(ports); }
  PortInfo* add(int port, const LinePtr& line) {
    auto* entry = new PortInfo;
    entry->setPort(port);
    entry->setUsed(true);
    entry->setPlanType(QStringLiteral("SOCKS5"));
    if (line) entry->holdLine(line);
    ports << entry;
    return entry;
  }
};

TodayMergeCounts merge(TodayPath path, LineList& list, const QJsonArray& answer,
                       QStringList* rechecks = nullptr, QList<QObject*> ports = {},
                       AnswerContext made = context()) {
  TodayMerge m{path, list, ports, made};
  m.recheck = [rechecks](const ProxyServerInfo& line) {
    if (rechecks != nullptr) *rechecks << line.getIp();
  };
  return mergeTodayAnswer(m, answer);
}

}  // namespace

Q_DECLARE_METATYPE(TodayPath)

class TodayMergeTest : public QObject {
  Q_OBJECT

 private slots:
  // Two entries of one sn, both of this device, the first bound 100 s after the second; a later
  // entry of another device never wins.
  void foldWinners_data() {
    QTest::addColumn<TodayPath>("path");
    QTest::addColumn<QString>("winner");
    QTest::newRow("socks5: newer bind") << TodayPath::socks5 << "10.0.0.1";
    QTest::newRow("unlimited: later entry") << TodayPath::unlimited << "10.0.0.2";
    QTest::newRow("engine: later entry") << TodayPath::engine << "10.0.0.2";
  }
  void foldWinners() {
    QFETCH(TodayPath, path);
    QFETCH(QString, winner);
    const bool engine = path == TodayPath::engine;
    const QJsonArray answer =
        engine ? QJsonArray{engineEntry("10.0.0.1", "A", 100), engineEntry("10.0.0.2", "A", 200),
                            engineEntry("10.0.0.3", "A", 50, {{"session_id", "x"}})}
               : QJsonArray{entry("10.0.0.1", "A", 100), entry("10.0.0.2", "A", 200),
                            entry("10.0.0.3", "A", 50, false)};
    LineList list;
    const TodayMergeCounts counts = merge(path, list, answer);
    QCOMPARE(counts.folded, 1);
    QCOMPARE(ipsOf(list), QStringList{winner});
  }

  // New lines: position in the answer (skipped entries count), one draw per entry kept or not,
  // no port, session id of this device, the key tables of each path.
  void newLines() {
    LineList list;
    merge(TodayPath::socks5, list,
          {entry("10.0.0.1", "A", 86400),
           entry("10.0.0.2", "B", 100,
                 true, {{"offline_time", double(kNow - 50)}, {"bind_type", 1}, {"postal", "4711"},
                        {"isp", "AT&T"}, {"iso", "US"}, {"state", "Ohio"}, {"city", "Columbus"}}),
           entry("10.0.0.3", "C", 50000, false, {{"status", "Offline"}, {"bind_type", "1"}})});
    QCOMPARE(ipsOf(list), QStringList({"10.0.0.2", "10.0.0.3"}));
    std::mt19937 draw{quint32(kNow)};
    QList<int> pings;
    for (int i = 0; i < 3; ++i) pings << qMax(20, int(draw() % 100));
    const ProxyServerInfo& b = *list.at(0);
    QCOMPARE(b.getId(), 1);
    QCOMPARE(b.getPing(), pings.at(1));
    QCOMPARE(b.getBindPort(), 0);
    QCOMPARE(b.getSessionId(), lineSessionId("B", kUuid));
    QCOMPARE(b.getSn(), QString("enc:B"));
    QCOMPARE(b.getProxyIp(), QString("srv-10.0.0.2"));
    QCOMPARE(b.getBindType(), QString("API"));
    QCOMPARE(b.getOfflineTime(), kNow - 50);
    QCOMPARE(b.getZip(), QString("4711"));
    QCOMPARE(b.getIsp(), QString("AT&T"));
    QCOMPARE(b.getCity(), QString("Columbus"));
    QCOMPARE(b.getProxyServerRegion(), QString("us"));
    QVERIFY(b.getOnLine());
    QVERIFY(!b.getIsExpired());
    QVERIFY(!b.getIsFromOtherDevice());
    const ProxyServerInfo& c = *list.at(1);
    QCOMPARE(c.getId(), 2);
    QCOMPARE(c.getPing(), pings.at(2));
    QCOMPARE(c.getBindType(), QString("manual"));  // a text "1" is no number
    QVERIFY(!c.getOnLine());
    QVERIFY(c.getIsExpired());  // 50000 s >= 43200 s
    QVERIFY(c.getIsFromOtherDevice());
    QCOMPARE(c.getBindTime(), qint64(0));  // another device's line stands without a bind time
  }

  // The answer's age limit is >=, the list's age-out is > (seen on the unlimited list, whose
  // known lines keep their own bind time).
  void dayEdges() {
    LineList list;
    merge(TodayPath::socks5, list, {entry("10.0.0.1", "A", 86400), entry("10.0.0.2", "B", 86399)});
    QCOMPARE(ipsOf(list), QStringList{"10.0.0.2"});

    LineList unlimited;
    unlimited << known("10.0.1.1", 86400) << known("10.0.1.2", 86401);
    merge(TodayPath::unlimited, unlimited,
          {entry("10.0.1.1", "A", 10), entry("10.0.1.2", "B", 10), entry("10.0.1.3", "C", 86400)});
    QCOMPARE(ipsOf(unlimited), QStringList{"10.0.1.1"});
    QCOMPARE(unlimited.at(0)->getBindTime(), kNow - 86400);
  }

  // A known SOCKS5 line of this device refreshed from the answer, then checked again when about
  // four minutes old and judged replaceable by its offline time.
  void refreshRecheckReplace_data() {
    QTest::addColumn<qint64>("age");
    QTest::addColumn<qint64>("offlineAfter");  // offline time minus bind time; -1: offline 0
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("rechecked");
    QTest::addColumn<bool>("replaceable");
    QTest::newRow("210 s") << qint64(210) << qint64(420) << false << false << true;
    QTest::newRow("240 s") << qint64(240) << qint64(421) << false << true << false;
    QTest::newRow("270 s") << qint64(270) << qint64(-1) << false << true << false;
    QTest::newRow("271 s") << qint64(271) << qint64(100) << false << false << true;
    QTest::newRow("other device, 240 s") << qint64(240) << qint64(100) << true << false << false;
  }
  void refreshRecheckReplace() {
    QFETCH(qint64, age);
    QFETCH(qint64, offlineAfter);
    QFETCH(bool, marked);
    QFETCH(bool, rechecked);
    QFETCH(bool, replaceable);
    LineList list;
    const LinePtr line = known("10.0.0.9", 5000, 50003);
    line->setIsFromOtherDevice(marked);
    list << line;
    const double offline = offlineAfter < 0 ? 0.0 : double(kNow - age + offlineAfter);
    QStringList rechecks;
    merge(TodayPath::socks5, list,
          {entry("10.0.0.9", "N", age, true,
                 {{"offline_time", offline}, {"bind_type", 1}, {"city", "Berlin"},
                  {"isp", "new-isp"}, {"server_region", "eu"}})},
          &rechecks);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0), line);
    QCOMPARE(rechecks, rechecked ? QStringList{"10.0.0.9"} : QStringList());
    QCOMPARE(line->getCanReplace(), replaceable);
    QCOMPARE(line->getBindPort(), 50003);
    QCOMPARE(line->getSessionId(), QString("own-session"));
    QCOMPARE(line->getProxyServerRegion(), QString("kept-region"));
    QCOMPARE(line->getIsp(), QString("kept-isp"));
    if (marked) {
      QCOMPARE(line->getCity(), QString());
      QCOMPARE(line->getBindTime(), qint64(0));
    } else {
      QCOMPARE(line->getCity(), QString("Berlin"));
      QCOMPARE(line->getBindTime(), kNow - age);
      QCOMPARE(line->getSn(), QString("enc:N"));
      QCOMPARE(line->getBindType(), QString("API"));
    }
  }

  // An expired line is never replaceable; the unlimited and engine paths neither check nor judge.
  void noRecheckOtherPaths() {
    QStringList rechecks;
    LineList socks5;
    const LinePtr expired = known("10.0.0.9", 100);
    expired->setIsExpired(true);
    socks5 << expired;
    merge(TodayPath::socks5, socks5,
          {entry("10.0.0.9", "N", 240, true, {{"offline_time", double(kNow - 200)}})}, &rechecks);
    QVERIFY(!expired->getCanReplace());
    QCOMPARE(rechecks.size(), 1);
    for (TodayPath path : {TodayPath::unlimited, TodayPath::engine}) {
      LineList list;
      const LinePtr line = known("10.0.0.9", 240);
      list << line;
      const QJsonObject answered =
          path == TodayPath::engine
              ? engineEntry("10.0.0.9", "N", 240, {{"offline_time", double(kNow - 200)}})
              : entry("10.0.0.9", "N", 240, true, {{"offline_time", double(kNow - 200)}});
      rechecks.clear();
      merge(path, list, {answered}, &rechecks);
      QVERIFY(rechecks.isEmpty());
      QVERIFY(!line->getCanReplace());
    }
  }

  // The unlimited refresh: the bind time only for another device's line, then id, online flag and
  // server whatever the mark.
  void unlimitedRefresh() {
    LineList list;
    const LinePtr own = known("10.0.2.1", 500);
    const LinePtr other = known("10.0.2.2", 500);
    other->setIsFromOtherDevice(true);
    list << own << other;
    merge(TodayPath::unlimited, list,
          {entry("10.0.2.1", "A", 30, true, {{"status", "Offline"}, {"city", "Oslo"}}),
           entry("10.0.2.2", "B", 40)});
    QCOMPARE(own->getBindTime(), kNow - 500);
    QCOMPARE(own->getId(), 0);
    QVERIFY(!own->getOnLine());
    QCOMPARE(own->getProxyIp(), QString("srv-10.0.2.1"));
    QCOMPARE(own->getCity(), QString());
    QCOMPARE(other->getId(), 1);
    QCOMPARE(other->getBindTime(), qint64(0));  // set from the answer, then cleared as another device's
    QCOMPARE(ipsOf(list), QStringList({"10.0.2.2", "10.0.2.1"}));  // larger id first
  }

  // The unlimited expiry of this device's lines: 86400 s or the account's end, 0 counting passed.
  void unlimitedExpiry_data() {
    QTest::addColumn<qint64>("age");
    QTest::addColumn<qint64>("expireUtc");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("expired");
    QTest::newRow("valid") << qint64(100) << kNow + 1 << true << false;
    QTest::newRow("account ended now") << qint64(100) << kNow << true << true;
    QTest::newRow("expiry not known") << qint64(100) << qint64(0) << true << true;
    QTest::newRow("other device") << qint64(100) << qint64(0) << false << false;
  }
  void unlimitedExpiry() {
    QFETCH(qint64, age);
    QFETCH(qint64, expireUtc);
    QFETCH(bool, own);
    QFETCH(bool, expired);
    LineList list;
    merge(TodayPath::unlimited, list, {entry("10.0.3.1", "A", age, own)}, nullptr, {},
          context(expireUtc));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0)->getIsExpired(), expired);
  }

  // Lines the answer does not list: SOCKS5 and engine lines after a 20-s grace, with their port
  // freed only when its entry names them; unlimited lines at once, ports left.
  void unlisted() {
    Table table;
    LineList list;
    const LinePtr young = known("10.0.4.1", 15, 50001);
    const LinePtr old = known("10.0.4.2", 21, 50002);
    const LinePtr stale = known("10.0.4.3", 21, 50003);
    list << young << old << stale;
    PortInfo* held = table.add(50002, old);
    const LinePtr other = known("10.0.4.9", 5);
    PortInfo* foreign = table.add(50003, other);
    merge(TodayPath::socks5, list, {}, nullptr, table.ports);
    QCOMPARE(ipsOf(list), QStringList{"10.0.4.1"});
    QVERIFY(!held->getUsed());
    QCOMPARE(held->getPlanType(), QString());
    QCOMPARE(held->getLineInfo(), nullptr);
    QVERIFY(foreign->getUsed());
    QCOMPARE(foreign->getLineInfo(), other.data());

    LineList unlimited;
    const LinePtr bound = known("10.0.5.1", 15, 50005);
    unlimited << bound;
    PortInfo* kept = table.add(50005, bound);
    merge(TodayPath::unlimited, unlimited, {}, nullptr, table.ports);
    QVERIFY(unlimited.isEmpty());
    QVERIFY(kept->getUsed());
    QCOMPARE(kept->getLineInfo(), bound.data());
  }

  // A line taken out while a port holds it stays readable through the port.
  void takenOutLineStaysAlive() {
    Table table;
    PortInfo* entry;
    {
      LineList list;
      const LinePtr line = known("10.0.6.1", 30, 50006);
      list << line;
      entry = table.add(50006, line);
      merge(TodayPath::unlimited, list, {}, nullptr, table.ports);
      QVERIFY(list.isEmpty());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* held = qobject_cast<ProxyServerInfo*>(entry->getLineInfo());
    QVERIFY(held != nullptr);
    QCOMPARE(held->getIp(), QString("10.0.6.1"));
  }

  // Another device's line stands with bind time 0, and leaves once the answer stops listing it.
  void otherDeviceLeaves() {
    LineList list;
    merge(TodayPath::socks5, list, {entry("10.0.7.1", "A", 100, false)});
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0)->getBindTime(), qint64(0));
    merge(TodayPath::socks5, list, {entry("10.0.7.2", "B", 100)});
    QCOMPARE(ipsOf(list), QStringList{"10.0.7.2"});
  }

  // Each kind of per-line log line (another device's, no region, not found, no longer listed)
  // is written for the first lines only, then counted in one line; a short answer logs them all.
  void perLineLogIsBounded_data() {
    QTest::addColumn<int>("lines");  // new lines of another device without a region, as many unlisted
    QTest::newRow("few") << 3;
    QTest::newRow("exactly the lines in full") << kLinesLoggedInFull;
    QTest::newRow("many") << kLinesLoggedInFull + 25;
  }
  void perLineLogIsBounded() {
    QFETCH(int, lines);
    LineList list;
    QJsonArray answer;
    for (int i = 0; i < lines; ++i) {
      list << known(QStringLiteral("10.0.9.%1").arg(i), 30);
      QJsonObject line = entry(QStringLiteral("10.1.9.%1").arg(i), QStringLiteral("S%1").arg(i), 100, false);
      line.remove("server_region");
      answer << line;
    }
    LogLines log;
    const TodayMergeCounts counts = merge(TodayPath::socks5, list, answer);
    QCOMPARE(counts.appended, lines);
    QCOMPARE(counts.removed, lines);
    const int inFull = std::min(lines, kLinesLoggedInFull);
    const QString more = QStringLiteral("%1 more lines:").arg(lines - kLinesLoggedInFull);
    for (const char* text : {"is bound on another device", "server_region is null", "can not find ip:",
                             "find ip not in db,remove:"})
      QVERIFY2(log.count(QLatin1String(text)) == inFull, text);
    QCOMPARE(log.count(more), lines > kLinesLoggedInFull ? 4 : 0);
    QCOMPARE(log.count(QStringLiteral("more lines:")), lines > kLinesLoggedInFull ? 4 : 0);
    QCOMPARE(log.count(QStringLiteral("\"10.1.9.0\"")), 3);  // the first line's IP, in full
  }

  // The engine's route: short IP texts go, its port is not taken, flags come as booleans.
  void engineAnswer() {
    LineList list;
    list << known("1.2.3", 5) << known("10.0.8.1", 5, 50008);
    merge(TodayPath::engine, list,
          {engineEntry("10.0.8.1", "A", 100, {{"BindPort", 50009}}),
           engineEntry("10.0.8.2", "B", 100, {{"IsExpired", true}, {"bindType", 1}})});
    QCOMPARE(ipsOf(list), QStringList({"10.0.8.1", "10.0.8.2"}));
    QCOMPARE(list.at(0)->getBindPort(), 50008);
    QCOMPARE(list.at(0)->getBindTime(), kNow - 100);
    QCOMPARE(list.at(1)->getBindPort(), 0);
    QVERIFY(list.at(1)->getIsExpired());
    QVERIFY(list.at(1)->getOnLine());
    QCOMPARE(list.at(1)->getBindType(), QString("API"));
  }

  // The favourite refresh: dedupe by sn, refresh of the favourite taking only four fields,
  // removal of unlisted favourites, and the shared today line carrying the favourite's remark.
  void favourites() {
    LineList favourites;
    LineList today;
    const LinePtr kept = known("10.1.0.1", 100, 50001);
    kept->setRemark(QStringLiteral("old remark"));
    kept->setCity(QStringLiteral("kept-city"));
    const LinePtr gone = known("10.1.0.9", 100);
    const LinePtr todayLine = known("10.1.0.3", 50, 50003);
    todayLine->setId(77);
    favourites << kept << gone;
    today << todayLine;
    FavouriteMerge m{favourites, today, context(), false};
    const FavouriteMergeCounts counts = mergeFavouriteAnswer(
        m, {entry("10.1.0.1", "A", 100, true, {{"remarks", "new remark"}, {"status", "Offline"}}),
            entry("10.1.0.2", "B", 100, false),
            entry("10.1.0.4", "B", 100, false),  // a later line of another device is dropped
            entry("10.1.0.3", "C", 43200, true, {{"remarks", "today remark"}}),
            entry("10.1.0.5", "D", 43199),
            entry("10.1.0.6", "D", 10)});  // of several own lines of one sn the last wins
    QCOMPARE(counts.kept, 4);
    QCOMPARE(counts.removed, 1);
    // Larger id first: the today line keeps its own id.
    QCOMPARE(ipsOf(favourites), QStringList({"10.1.0.3", "10.1.0.6", "10.1.0.2", "10.1.0.1"}));
    QCOMPARE(favourites.at(0), todayLine);
    QCOMPARE(todayLine->getRemark(), QString("today remark"));
    QCOMPARE(kept->getRemark(), QString("new remark"));
    QCOMPARE(kept->getCity(), QString("kept-city"));
    QCOMPARE(kept->getBindPort(), 50001);
    QCOMPARE(kept->getBindTime(), kNow - 100);
    QVERIFY(!kept->getOnLine());
    const ProxyServerInfo& other = *favourites.at(2);
    QVERIFY(other.getIsFromOtherDevice());
    QCOMPARE(other.getBindTime(), qint64(0));
    QVERIFY(!other.getIsExpired());
    QCOMPARE(favourites.at(1)->getBindTime(), kNow - 10);

    // The 43200-s edge on lines that the answer brings in new.
    LineList fresh;
    const LineList none;
    FavouriteMerge second{fresh, none, context(), false};
    mergeFavouriteAnswer(second, {entry("10.1.1.1", "A", 43200), entry("10.1.1.2", "B", 43199)});
    QVERIFY(fresh.firstWithIp("10.1.1.1")->getIsExpired());
    QVERIFY(!fresh.firstWithIp("10.1.1.2")->getIsExpired());

    // An empty answer empties the list.
    mergeFavouriteAnswer(second, {});
    QVERIFY(fresh.isEmpty());
  }

  // New favourites of IPs the today list holds are its lines, each with the remark of the last
  // favourite of its IP in list order: the old ones first, then the new in sn order.
  void newFavouritesOfTodayLines() {
    LineList favourites;
    LineList today;
    const LinePtr t1 = known("10.4.0.1", 50);
    const LinePtr t2 = known("10.4.0.2", 50);
    t1->setId(50);
    t2->setId(60);
    today << t1 << t2;
    const LinePtr old = known("10.4.0.2", 50);
    const LinePtr twin = known("10.4.0.2", 50);
    twin->setRemark(QStringLiteral("twin"));
    favourites << old << twin;
    FavouriteMerge m{favourites, today, context(), false};
    const FavouriteMergeCounts counts = mergeFavouriteAnswer(
        m, {entry("10.4.0.1", "A", 100, true, {{"remarks", "r1"}}),
            entry("10.4.0.1", "B", 100, true, {{"remarks", "r2"}}),
            entry("10.4.0.2", "C", 100, true, {{"remarks", "r3"}}),
            entry("10.4.0.3", "D", 100, true, {{"remarks", "r4"}})});
    QCOMPARE(counts.kept, 4);
    QCOMPARE(counts.matched, 2);
    QCOMPARE(counts.appended, 2);
    QCOMPARE(counts.removed, 0);
    QCOMPARE(counts.shared, 2);
    QCOMPARE(ipsOf(favourites), QStringList({"10.4.0.2", "10.4.0.1", "10.4.0.3"}));
    QCOMPARE(favourites.at(0), t2);
    QCOMPARE(favourites.at(1), t1);
    QCOMPARE(t1->getRemark(), QString("r2"));
    QCOMPARE(t2->getRemark(), QString("twin"));
    QCOMPARE(old->getRemark(), QString("r3"));
    QCOMPARE(favourites.at(2)->getRemark(), QString("r4"));
  }

  void favouritesUnlimited() {
    LineList fresh;
    const LineList today;
    FavouriteMerge m{fresh, today, context(kNow + 10), true};
    mergeFavouriteAnswer(
        m, {entry("10.2.0.1", "A", 86400, true, {{"plan_type_key", "unlimit_key_1"}, {"bindType", "API"}}),
            entry("10.2.0.2", "B", 86399)});
    const LinePtr a = fresh.firstWithIp("10.2.0.1");
    QVERIFY(a->getIsExpired());
    QCOMPARE(a->getPlanType(), QString("unlimit_key_1"));
    QCOMPARE(a->getBindType(), QString("API"));
    QVERIFY(!fresh.firstWithIp("10.2.0.2")->getIsExpired());
  }

  // An accepted add puts the today lines of the IP first, unless a favourite has it already.
  void addFromToday() {
    LineList favourites;
    LineList today;
    const LinePtr first = known("10.3.0.1", 10);
    const LinePtr second = known("10.3.0.1", 20);
    favourites << known("10.3.0.7", 10);
    today << first << known("10.3.0.2", 10) << second;
    QCOMPARE(addTodayLinesToFavourites(favourites, today, "10.3.0.5"), 0);
    QCOMPARE(addTodayLinesToFavourites(favourites, today, "10.3.0.1"), 2);
    QCOMPARE(ipsOf(favourites), QStringList({"10.3.0.1", "10.3.0.1", "10.3.0.7"}));
    QCOMPARE(favourites.at(0), second);
    QCOMPARE(addTodayLinesToFavourites(favourites, today, "10.3.0.1"), 0);
  }

  // An answer large enough to be made on several threads merges as it does on one: same lines,
  // same order, same values (folds of repeated sns, other devices, old binds, known IPs).
  void largeAnswersMergeAsOnOneThread_data() {
    QTest::addColumn<int>("path");  // a TodayPath, or -1 for the favourites
    QTest::newRow("socks5") << int(TodayPath::socks5);
    QTest::newRow("unlimited") << int(TodayPath::unlimited);
    QTest::newRow("engine") << int(TodayPath::engine);
    QTest::newRow("favourites") << -1;
  }
  void largeAnswersMergeAsOnOneThread() {
    QFETCH(int, path);
    std::mt19937 draw(7);
    QJsonArray answer;
    for (int i = 0; i < 3000; ++i) {
      const QString ip = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250);
      const QString sn = QStringLiteral("S%1").arg(draw() % 2000);
      const qint64 age = qint64(draw() % 100000);
      answer.append(path == int(TodayPath::engine) ? engineEntry(ip, sn, age)
                                                   : entry(ip, sn, age, draw() % 4 != 0));
    }
    auto run = [&](int parallelFrom, TodayMergeCounts& counts) {
      LineList list;
      for (int i = 0; i < 3000; i += 7) list.append(known(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250), 30));
      LineList today;
      AnswerContext made = context();
      made.parallelFrom = parallelFrom;
      if (path < 0) {
        FavouriteMerge m{list, today, made, false};
        const FavouriteMergeCounts f = mergeFavouriteAnswer(m, answer);
        counts = {f.kept, f.matched, f.appended, f.removed, f.shared};
      } else {
        counts = merge(TodayPath(path), list, answer, nullptr, {}, made);
      }
      QStringList lines;
      for (const LinePtr& line : list)
        lines << QStringList{line->getIp(), line->getSn(), QString::number(line->getId()),
                             QString::number(line->getPing()), QString::number(line->getBindTime()),
                             line->getSessionId(), QString::number(line->getIsExpired()),
                             QString::number(line->getIsFromOtherDevice()),
                             QString::number(line->getOnLine()), QString::number(line->getCanReplace()),
                             line->getProxyIp(), line->getCountry()}
                     .join(QLatin1Char('|'));
      return lines;
    };
    TodayMergeCounts oneThread, threads;
    const QStringList expected = run(std::numeric_limits<int>::max(), oneThread);
    QCOMPARE(run(1, threads), expected);
    QVERIFY(expected.size() > 1000);
    QCOMPARE(threads.answered, oneThread.answered);
    QCOMPARE(threads.folded, oneThread.folded);
    QCOMPARE(threads.refreshed, oneThread.refreshed);
    QCOMPARE(threads.appended, oneThread.appended);
    QCOMPARE(threads.removed, oneThread.removed);
  }
};

ORV_QTEST_MAIN(TodayMergeTest)
#include "TodayMergeTest.moc"
