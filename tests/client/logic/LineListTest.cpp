// The owner model of the line objects: a line shared by lists and a port lives until its last
// holder lets go, and the pages' views stay in C++ ownership.
#include <QPointer>
#include <QSet>
#include <QQmlEngine>
#include <QTest>
#include <memory>

#include "PortInfo.h"
#include "TestMain.h"
#include "controller/state/LineList.h"
#include "controller/state/LineView.h"

class LineListTest : public QObject {
  Q_OBJECT

 private slots:
  // Lines let go by a test are released through the event loop, which a test does not run.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void lastHolderReleasesTheLine();
  void portSetByBarePointerHoldsNothing();
  void lookupsAndViews();
  void sortByKeyKeepsEveryLine_data();
  void sortByKeyKeepsEveryLine();
  void removeIfKeepsTheOrder_data();
  void removeIfKeepsTheOrder();
  void viewsThroughAChangeTheyLetGoOf();
};

namespace {

void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

void LineListTest::lastHolderReleasesTheLine() {
  LineList today, favourites;
  auto port = std::make_unique<PortInfo>();
  QPointer<ProxyServerInfo> watched;
  {
    LinePtr line = makeLine();
    watched = line.data();
    today.append(line);
    favourites.append(line);
    port->holdLine(line);
  }
  today.clear();
  favourites.removeAt(0);
  runDeferredDeletes();
  QVERIFY(watched);  // the port still holds it
  QCOMPARE(port->getLineInfo(), static_cast<QObject*>(watched.data()));
  port->setLineInfo(nullptr);
  QVERIFY(watched);  // released through deleteLater, not at once
  runDeferredDeletes();
  QVERIFY(!watched);
}

void LineListTest::portSetByBarePointerHoldsNothing() {
  PortInfo port;
  LinePtr line = makeLine();
  port.holdLine(line);
  port.setLineInfo(line.data());  // the same line: the reference stays
  QCOMPARE(port.heldLine(), line);
  ProxyServerInfo other;
  port.setLineInfo(&other);
  QVERIFY(port.heldLine().isNull());
  port.setLineInfo(nullptr);
  QPointer<ProxyServerInfo> watched = line.data();
  line.reset();
  runDeferredDeletes();
  QVERIFY(!watched);  // the port kept no hidden reference
}

void LineListTest::lookupsAndViews() {
  LineList list;
  for (const char* ip : {"1.1.1.1", "2.2.2.2", "1.1.1.1"}) {
    LinePtr line = makeLine();
    line->setIp(QString::fromLatin1(ip));
    list.append(line);
  }
  QCOMPARE(list.firstWithIp(QStringLiteral("1.1.1.1")), list.at(0));
  QVERIFY(list.firstWithIp(QStringLiteral("1.1.1.1 ")).isNull());
  QCOMPARE(list.find(list.at(2).data()), list.at(2));
  ProxyServerInfo stranger;
  QVERIFY(list.find(&stranger).isNull());
  QCOMPARE(list.indexOf(&stranger), -1);
  const QList<QObject*> view = list.view();
  QCOMPARE(view.size(), 3);
  for (int i = 0; i < view.size(); ++i) {
    QCOMPARE(view.at(i), static_cast<QObject*>(list.at(i).data()));
    QCOMPARE(QQmlEngine::objectOwnership(view.at(i)), QQmlEngine::CppOwnership);
  }
  list.clear();
  runDeferredDeletes();
}

void LineListTest::sortByKeyKeepsEveryLine_data() {
  QTest::addColumn<QStringList>("ips");
  QTest::addColumn<QStringList>("sorted");
  QTest::newRow("empty") << QStringList() << QStringList();
  QTest::newRow("text order, twins kept") << QStringList({"9.0.0.1", "10.0.0.10", "", "10.0.0.2", "9.0.0.1"})
                                          << QStringList({"", "10.0.0.10", "10.0.0.2", "9.0.0.1", "9.0.0.1"});
}

void LineListTest::sortByKeyKeepsEveryLine() {
  QFETCH(QStringList, ips);
  QFETCH(QStringList, sorted);
  LineList list;
  QSet<QObject*> before;
  for (const QString& ip : ips) {
    LinePtr line = makeLine();
    line->setIp(ip);
    list.append(line);
    before.insert(line.data());
  }
  list.sortByKey([](const ProxyServerInfo& line) { return line.getIp(); });
  QStringList order;
  QSet<QObject*> after;
  for (const LinePtr& line : list) {
    order << line->getIp();
    after.insert(line.data());
  }
  QCOMPARE(order, sorted);
  QCOMPARE(after, before);  // the same objects, none lost or doubled
  list.clear();
  runDeferredDeletes();
}

void LineListTest::removeIfKeepsTheOrder_data() {
  QTest::addColumn<QStringList>("picked");
  QTest::addColumn<QStringList>("kept");
  const QStringList all{"a", "b", "c", "d"};
  QTest::newRow("none") << QStringList() << all;
  QTest::newRow("first") << QStringList{"a"} << QStringList{"b", "c", "d"};
  QTest::newRow("last") << QStringList{"d"} << QStringList{"a", "b", "c"};
  QTest::newRow("some") << QStringList{"b", "d"} << QStringList{"a", "c"};
  QTest::newRow("all") << all << QStringList();
}

void LineListTest::removeIfKeepsTheOrder() {
  QFETCH(QStringList, picked);
  QFETCH(QStringList, kept);
  LineList list;
  for (const char* ip : {"a", "b", "c", "d"}) {
    LinePtr line = makeLine();
    line->setIp(QString::fromLatin1(ip));
    list.append(line);
  }
  QStringList asked;
  const int removed = list.removeIf([&](const LinePtr& line) {
    asked << line->getIp();
    return picked.contains(line->getIp());
  });
  QCOMPARE(asked, QStringList({"a", "b", "c", "d"}));  // once each, in list order
  QCOMPARE(removed, picked.size());
  QStringList order;
  for (const LinePtr& line : list) order << line->getIp();
  QCOMPARE(order, kept);
  list.clear();
  runDeferredDeletes();
}

ORV_QTEST_MAIN(LineListTest)
// Views that let go of their list's storage for a change keep showing their rows, each line alive
// while a view shows it; a view handed after shows the list as it is, though it may take over
// the rows of a view before, and a view of other storage takes no part.
void LineListTest::viewsThroughAChangeTheyLetGoOf() {
  LineList list;
  QPointer<ProxyServerInfo> taken, kept;
  {
    const LinePtr first = makeLine(), second = makeLine();
    taken = first.data();
    kept = second.data();
    list << first << second;
  }
  const QList<QObject*> rows{taken.data(), kept.data()};
  auto before = std::make_unique<LineView>(list);
  auto again = std::make_unique<LineView>(list, before.get(), nullptr);
  LineView apart(LineList() << list.at(1));
  QCOMPARE(again->view(), rows);
  QVERIFY(before->letGoOf(list) && again->letGoOf(list));
  QVERIFY(!apart.letGoOf(list));
  {
    const QVector<LinePtr> takenOut{list.takeAt(0)};
    before->holdAgain(list, takenOut);
    again->holdAgain(list, takenOut);
  }
  runDeferredDeletes();

  QVERIFY(taken);
  QCOMPARE(before->view(), rows);
  QCOMPARE(again->length(), 2);
  for (const LineView* shown : {before.get(), again.get()}) {
    const LineView after(list, shown, nullptr);
    QCOMPARE(after.view(), QList<QObject*>({kept.data()}));
  }
  const LineView twice(list, std::make_unique<LineView>(list).get(), nullptr);
  QCOMPARE(twice.view(), QList<QObject*>({kept.data()}));

  before.reset();
  runDeferredDeletes();
  QVERIFY(taken);  // the other view still shows it
  again.reset();
  runDeferredDeletes();
  runDeferredDeletes();
  QVERIFY(!taken);
  QVERIFY(kept);
}

#include "LineListTest.moc"
