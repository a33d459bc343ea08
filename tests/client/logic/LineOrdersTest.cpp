// The line orders, a typed list sorted by them, and the IPv4 range texts of the line searches.
#include <QTest>

#include "TestMain.h"
#include "controller/logic/lineorders.h"
#include "controller/state/LineList.h"

namespace {

// id, bind time, bind port, replaceable
struct Fields {
  // The order rows below fill these four by position, so a change in the order of the fields
  // changes what every row means.
  int id;
  qint64 bindTime;
  int bindPort;
  bool canReplace;
};

// Only the four fields the orders compare are set here. A test that has to tell otherwise equal
// lines apart gives them an IP as well, as the key test does.
LinePtr lineWith(const Fields& f) {
  LinePtr line = makeLine();
  line->setId(f.id);
  line->setBindTime(f.bindTime);
  line->setBindPort(f.bindPort);
  line->setCanReplace(f.canReplace);
  return line;
}

using Order = bool (*)(const ProxyServerInfo&, const ProxyServerInfo&);

}  // namespace

// Both types travel through QVariant between a _data function and QFETCH, which a function pointer
// and a plain struct can do only once they are declared as metatypes.
Q_DECLARE_METATYPE(Order)
Q_DECLARE_METATYPE(Fields)

class LineOrdersTest : public QObject {
  Q_OBJECT

 private slots:
  // Lines let go by a test are released through the event loop, which a test does not run.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void orders_data();
  void orders();
  void sortKeepsEveryLineInOrder();
  void sortByKeyMovesLinesAsTheOrder();
  void ranges_data();
  void ranges();
};

void LineOrdersTest::orders_data() {
  QTest::addColumn<Order>("order");
  QTest::addColumn<Fields>("a");
  QTest::addColumn<Fields>("b");
  QTest::addColumn<bool>("aFirst");
  QTest::addColumn<bool>("bFirst");
  // The functions are first turned into Order values, because a row takes the metatype of what is
  // streamed into it and that has to be the type of the column.
  const Order byTime = greaterByBindTime, byTimePort = greaterByBindTimeAndPort, byId = lessById;
  QTest::newRow("time: newer first") << byTime << Fields{0, 200, 1, false} << Fields{0, 100, 9, true} << true << false;
  // Neither line comes first although id, port and replaceable all differ, so this order looks at
  // the bind time alone.
  QTest::newRow("time: equal") << byTime << Fields{1, 100, 1, true} << Fields{2, 100, 9, false} << false << false;
  // 1 << 33 has only zero bits in its lower half: compared as 32-bit numbers it would count as 0
  // and fall behind 5.
  QTest::newRow("time: 64-bit") << byTime << Fields{0, qint64(1) << 33, 0, false} << Fields{0, 5, 0, false} << true << false;
  // Port 9 and the replaceable flag both speak for the second line, yet one second more decides
  // for the first.
  QTest::newRow("time+port: time wins") << byTimePort << Fields{0, 101, 1, false} << Fields{0, 100, 9, true} << true << false;
  QTest::newRow("time+port: larger port") << byTimePort << Fields{0, 100, 9, false} << Fields{0, 100, 1, true} << true << false;
  QTest::newRow("time+port: replaceable") << byTimePort << Fields{0, 100, 5, true} << Fields{0, 100, 5, false} << true << false;
  QTest::newRow("time+port: all equal") << byTimePort << Fields{0, 100, 5, true} << Fields{1, 100, 5, true} << false << false;
  // Despite its name the order puts the larger id in front: 7 before 3, and in the next row -1
  // before -2.
  QTest::newRow("id: larger first") << byId << Fields{7, 0, 0, false} << Fields{3, 9, 9, true} << true << false;
  QTest::newRow("id: negative") << byId << Fields{-1, 0, 0, false} << Fields{-2, 0, 0, false} << true << false;
  QTest::newRow("id: equal") << byId << Fields{4, 1, 0, false} << Fields{4, 2, 0, false} << false << false;
}

void LineOrdersTest::orders() {
  QFETCH(Order, order);
  QFETCH(Fields, a);
  QFETCH(Fields, b);
  QFETCH(bool, aFirst);
  QFETCH(bool, bFirst);
  const LinePtr x = lineWith(a), y = lineWith(b);
  QCOMPARE(order(*x, *y), aFirst);
  QCOMPARE(order(*y, *x), bFirst);
  // A sort may run out of bounds or never settle when its comparison calls a line smaller than
  // itself, so even the equal rows have to answer false here.
  QVERIFY(!order(*x, *x));  // strict
  // The keys of the orders that have one say the same.
  if (order == lessById) {
    // Keys are compared with a plain <, so the key has to turn the id around: a line with id 7
    // needs a smaller key than one with id 3.
    QCOMPARE(idOrderKey(*x) < idOrderKey(*y), aFirst);
    QCOMPARE(idOrderKey(*y) < idOrderKey(*x), bFirst);
  }
  if (order == greaterByBindTimeAndPort) {
    QCOMPARE(bindTimeAndPortKey(*x) < bindTimeAndPortKey(*y), aFirst);
    QCOMPARE(bindTimeAndPortKey(*y) < bindTimeAndPortKey(*x), bFirst);
  }
}

// A sort by an order's key leaves the lines exactly where a sort by the order does, equal ones
// too: the list files are written in that order.
void LineOrdersTest::sortByKeyMovesLinesAsTheOrder() {
  LineList byOrder, byKey;
  for (int i = 0; i < 500; ++i) {
    // The remainders make many ties: 23 ids, 5 bind times and 3 ports over 500 lines, so each id
    // turns up 21 or 22 times. For i = 1 the fields are id 7, time 101, port 1, not replaceable.
    const LinePtr line = lineWith({(i * 7919) % 23, 100 + (i * 31) % 5, (i * 13) % 3, i % 4 == 0});
    // The running number serves as the line's name, so that two lines with equal fields changing
    // places shows up in the comparison.
    line->setIp(QString::number(i));
    byOrder.append(line);
    byKey.append(line);
  }
  const auto ips = [](const LineList& list) {
    QStringList ips;
    for (const LinePtr& line : list) ips << line->getIp();
    return ips;
  };
  byOrder.sort(lessById);
  byKey.sortByKey(idOrderKey);
  QCOMPARE(ips(byKey), ips(byOrder));
  // This sort starts from the order the first one left, the same in both lists, and so also covers
  // input that is already arranged by something else.
  byOrder.sort(greaterByBindTimeAndPort);
  byKey.sortByKey(bindTimeAndPortKey);
  QCOMPARE(ips(byKey), ips(byOrder));
}

void LineOrdersTest::sortKeepsEveryLineInOrder() {
  LineList list;
  for (const Fields& f : {Fields{3, 10, 1, false}, Fields{9, 30, 2, false}, Fields{3, 20, 3, true},
                          Fields{5, 20, 3, false}, Fields{9, 20, 4, false}})
    list.append(lineWith(f));
  list.sort(lessById);
  QList<int> ids;
  for (const LinePtr& line : list) ids << line->getId();
  QCOMPARE(ids, (QList<int>{9, 9, 5, 3, 3}));

  list.sort(greaterByBindTimeAndPort);
  QList<int> ports;
  for (const LinePtr& line : list) ports << line->getBindPort() * 10 + int(line->getCanReplace());
  // Each number is the port times ten plus the replaceable flag. Time 30 leads with port 2 (20);
  // at time 20 port 4 (40) precedes the two on port 3, the replaceable one first (31, 30); time 10
  // is last (10).
  QCOMPARE(ports, (QList<int>{20, 40, 31, 30, 10}));
  QCOMPARE(list.view().size(), 5);
}

void LineOrdersTest::ranges_data() {
  // kind: "complete0", "complete255", "number", "shape", "range"; b is the end of a range.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("a");
  QTest::addColumn<QString>("b");
  QTest::addColumn<QString>("expected");
  const auto row = [](const char* name, const char* kind, const char* a, const char* b, const char* e) {
    QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(a) << QString::fromLatin1(b)
                        << QString::fromLatin1(e);
  };
  row("complete empty 0", "complete0", "", "", "0.0.0.1");
  row("complete empty 255", "complete255", "", "", "255.255.255.255");
  row("complete 10.2 0", "complete0", "10.2", "", "10.2.0.0");
  row("complete 10.2 255", "complete255", "10.2", "", "10.2.255.255");
  row("complete part above 255", "complete0", "10.2.300", "", "");
  row("complete five parts", "complete0", "1.2.3.4.5", "", "");
  row("complete drops empty parts", "complete0", "10..2", "", "10.2.0.0");
  row("complete zero address", "complete0", "0.0", "", "0.0.0.1");
  row("complete not a number", "complete255", "a.1", "", "");
  // The parts are digits in base 256: 1 * 256 + 2 = 258.
  row("number 0.0.1.2", "number", "0.0.1.2", "", "258");
  row("number three parts", "number", "1.2.3", "", "0");
  // A part that is no number counts as 0 while the others keep their places: 1 * 16777216 + 1.
  row("number non-number part", "number", "1.x.0.1", "", "16777217");
  // Unlike completeIP, the number keeps an empty part as a 0 in its place: 16777216 + 0 + 2 * 256
  // + 3.
  row("number keeps empty parts", "number", "1..2.3", "", "16777731");
  row("number top", "number", "255.255.255.255", "", "4294967295");
  row("number empty", "number", "", "", "0");
  // Leading zeros do not mean octal: 010 is ten, so the sum is 10 * 16777216 + 65536 + 9.
  row("number leading zeros", "number", "010.001.0.9", "", "167837705");
  // 256 counts as 0 and is not carried into the part before it, which would give 16909312.
  row("number part past 255", "number", "1.2.3.256", "", "16909056");
  row("number four-digit part", "number", "1.2.3.0004", "", "16909060");
  row("number trailing dot", "number", "1.2.3.", "", "16909056");
  row("number five parts", "number", "1.2.3.4.5", "", "0");
  row("shape empty", "shape", "", "", "true");
  row("shape one piece", "shape", "10", "", "false");
  row("shape two pieces", "shape", "10.1", "", "true");
  row("shape four pieces", "shape", "1.2.3.4", "", "true");
  row("shape five pieces", "shape", "1.2.3.4.5", "", "false");
  row("shape dots only", "shape", "..", "", "false");
  row("shape trailing dot", "shape", "10.", "", "false");
  row("range start of one piece", "range", "10", "", "false");
  row("range 10.1 to 10.1", "range", "10.1", "10.1", "true");
  row("range start above end", "range", "10.2", "10.1", "false");
  row("range end of five pieces", "range", "", "1.2.3.4.5", "false");
  row("range both empty", "range", "", "", "true");
  row("range end completes to nothing", "range", "", "10.300", "false");
  // The two ends are treated differently: a start that completes to nothing just sets no lower
  // bound, while an end like 10.300 in the row above makes the range unsearchable.
  row("range start without lower bound", "range", "300.1", "", "true");
  row("range exact addresses", "range", "1.2.3.4", "1.2.3.4", "true");
}

void LineOrdersTest::ranges() {
  QFETCH(QString, kind);
  QFETCH(QString, a);
  QFETCH(QString, b);
  QFETCH(QString, expected);
  const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  QString actual;
  // A new kind needs its own line here. One that matches none leaves actual empty, which passes in
  // a row that expects an empty text.
  if (kind == QLatin1String("complete0")) actual = completeIP(a, QStringLiteral("0"));
  if (kind == QLatin1String("complete255")) actual = completeIP(a, QStringLiteral("255"));
  if (kind == QLatin1String("number")) actual = QString::number(ipv4ToNumber(a));
  if (kind == QLatin1String("shape")) actual = flag(isValidIpText(a));
  if (kind == QLatin1String("range")) actual = flag(isSearchableIpRange(a, b));
  QCOMPARE(actual, expected);
}

ORV_QTEST_MAIN(LineOrdersTest)
#include "LineOrdersTest.moc"
