// Port rules of the controller: the port a bind to port 0 takes, the range check and report of
// the settings page, the held-port table of other programs, the engine-state reset and the
// engine's batch-bind report.
#include <QDateTime>
#include <QHostAddress>
#include <QProcess>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/portlogic.h"
#include "platform/Ports.h"
#include "controller/logic/bindbook.h"
#include "controller/logic/listfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {

// Drives the port handling of the one Controller instance, mostly by setting its fields, calling
// the step under test and comparing lines, table entries, the forwarding view and the list files.
// These helpers prepare that state: boundLine makes a line, bindEntry ties it to a table entry,
// freshTable gives an empty start, and entryAt finds an entry by port or returns null. A few tests
// need no controller and check the pure port rules and the reading of socket tables. What one test
// leaves in the controller is seen by the next, so tests that need empty lists or a known table
// set them up themselves.
PortInfo* entryAt(Controller* c, int port) {
  for (QObject* object : c->ports.portInfoList)
    if (qobject_cast<PortInfo*>(object)->getPort() == port) return qobject_cast<PortInfo*>(object);
  return nullptr;
}

// The line is in no list and tied to no entry yet; the caller does both. Bind times are in
// seconds, and port 0 makes a line that has already left its port.
LinePtr boundLine(const QString& ip, int port, qint64 bindTime) {
  const LinePtr line = makeLine();
  line->setIp(ip);
  line->setBindPort(port);
  line->setBindTime(bindTime);
  return line;
}

// Changes only the entry. The line's own port and bind time are left as they are, so the caller
// passes values that agree, or on purpose ones that do not.
void bindEntry(PortInfo* entry, const LinePtr& line, const QString& plan, uint operateTime) {
  entry->setUsed(true);
  entry->setPlanType(plan);
  entry->holdLine(line);
  entry->setOperateTime(operateTime);
}

// Released lines and records are deleted through the event loop. Sending the deferred deletions
// here makes them go now instead of in the middle of the next test.
void releaseLists(Controller* c) {
  c->clearProxyState();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No lines and a table of free entries from start; the engine's address is a closed port.
void freshTable(Controller* c, int start, int count) {
  // The lists are emptied first, as building a table at a new start links the lines of today again
  // and would bring old bindings back.
  releaseLists(c);
  c->addresses.localApiBase = QStringLiteral("http://127.0.9.1:9");
  // A count of 0 empties the table. With an unchanged start createPortInfoList keeps the existing
  // entries, so their marks and bindings would otherwise live on in the new table.
  c->ports.portNum = 0;
  c->createPortInfoList();
  c->ports.startPort = start;
  c->ports.portNum = count;
  c->createPortInfoList();
}

}  // namespace

// The order of the slots matters in one place: the reset test expects exactly one system notice,
// and the batch-bind test adds a notice that the reset does not clear. It therefore has to come
// after the reset test.
class PortsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void portZeroTakesTheFirstFreeUsablePort();
  void rangeCheck_data();
  void rangeCheck();
  void availabilityReport();
  void rangeChangeOnTheController();
  void aLookBegunBeforeANewerOneLeavesItsMarks();
  void heldPortsFromTheTcpTable();
  void heldPortsOfThisProcess();
  void resetLeavesPortsFreeAndNoticesKept();
  void batchBindReportBecomesANotice();
  void tableGrowsTrimsAndRelinksOnAMovedStart();
  void freeAnswersResetLinesTableViewAndFiles();
  void releasedRecordsKeepOnlyWhatTheirRuleKeeps_data();
  void releasedRecordsKeepOnlyWhatTheirRuleKeeps();
  void housekeepingReleasesOldAndStaleBindings();
  void formerListFilesGoOnlyOnceTheAccountHoldsThem();
  void failedProbeEndsOnlyForAGoneOrSilentEngine();
};

// This program stands in for the engine: its own sockets send the reports.
void PortsTest::initTestCase() {
  // The answer is true for whatever sender is asked about. It is set once on the shared controller
  // and stays for all tests, though only the batch-bind test sends reports.
  Controller::getInstance()->engine.reportSenderOverride = [](int) { return true; };
}

// An entry qualifies when it is not used, is usable and is not the program port, which is the
// second argument. 0 means that none qualifies.
void PortsTest::portZeroTakesTheFirstFreeUsablePort() {
  QList<QObject*> table;
  const auto add = [&table](int port, bool used, bool usable) {
    auto* entry = new PortInfo();
    entry->setPort(port);
    entry->setUsed(used);
    entry->setUsable(usable);
    table << entry;
  };
  // An empty table has to give 0 and no access to a first entry.
  QCOMPARE(firstBindablePort(table, 0), 0);
  add(50000, true, true);    // bound
  add(50001, false, false);  // held by another program
  add(50002, false, true);   // the program port
  add(50003, false, true);
  QCOMPARE(firstBindablePort(table, 50002), 50003);
  // With a program port of 0 no entry is set apart, so 50002 becomes the first free one.
  QCOMPARE(firstBindablePort(table, 0), 50002);
  qobject_cast<PortInfo*>(table.last())->setUsed(true);
  QCOMPARE(firstBindablePort(table, 50002), 0);
  // The entries have no parent and the list holds plain pointers, so nothing else deletes them.
  qDeleteAll(table);
}

// The last port is start + count - 1 and may be 65535 at most. So 65436 with 100 ports just fits,
// and 65437 ends at 65536 and is refused. An empty refusal means that the range is accepted.
void PortsTest::rangeCheck_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("default") << "50000" << 100 << "";
  QTest::newRow("ends at 65535") << "65436" << 100 << "";
  QTest::newRow("count 0 refused") << "50000" << 0 << "port num:0 too small,please input >0\n";
  QTest::newRow("negative count") << "50000" << -3 << "port num:-3 too small,please input >0\n";
  QTest::newRow("lowest start") << "1000" << 1 << "";
  QTest::newRow("past 65535")
      << "65437" << 100 << "port end:65536 too big,please input Begin Port+Port Number<65535\n";
  QTest::newRow("below 1000") << "999" << 10 << "port begin:999 too small,please input >1000\n";
  // toInt gives 0 for "abc", which falls under the lower limit, while the message repeats the text
  // as typed.
  QTest::newRow("not a number") << "abc" << 10 << "port begin:abc too small,please input >1000\n";
  // This row breaks both limits: 500 is too low and 500 + 70000 - 1 is 70499. Only one refusal is
  // returned, and the upper limit is checked first.
  QTest::newRow("both: too big first")
      << "500" << 70000 << "port end:70499 too big,please input Begin Port+Port Number<65535\n";
}

void PortsTest::rangeCheck() {
  QFETCH(QString, start);
  QFETCH(int, count);
  QFETCH(QString, refusal);
  // Start and count are passed both as text and as numbers: the texts go into the message, the
  // numbers are compared.
  QCOMPARE(portRangeRefusal(start, start.toInt(), QString::number(count), count, 1000, 65535),
           refusal);
}

void PortsTest::availabilityReport() {
  // An empty range still reports: the blank line and both sums, with no line for a port.
  QCOMPARE(portAvailabilityReport(50000, 50000, {}),
           (QStringList{"\n", "0 port can be used \n", "0 port occupied"}));
  // The end is left out, so 50000 to 50003 covers three ports. Of the held ports only 50001 lies
  // inside; 49999 and 60000 change neither the lines nor the sums.
  QCOMPARE(
      portAvailabilityReport(50000, 50003, {49999, 50001, 60000}),
      (QStringList{"Port 50000 can be used \n", "Port 50001 can not be used \n",
                   "Port 50002 can be used \n", "\n", "2 port can be used \n", "1 port occupied"}));
  // An end of 0 runs through 65535 and stops there.
  const QStringList top = portAvailabilityReport(65534, 0, {65535});
  QCOMPARE(top, (QStringList{"Port 65534 can be used \n", "Port 65535 can not be used \n", "\n",
                             "1 port can be used \n", "1 port occupied"}));
}

void PortsTest::rangeChangeOnTheController() {
  Controller* c = Controller::getInstance();
  c->addresses.localApiBase =
      QStringLiteral("http://127.0.9.1:9");  // nothing listens: the reset fails quietly
  c->ports.startPort = 50000;
  c->ports.portNum = 100;
  // The refusal must come before any change, so the next two checks find the old start and count
  // in place.
  QCOMPARE(c->setPortNumStr("999", "10"),
           QStringLiteral("port begin:999 too small,please input >1000\n"));
  QCOMPARE(c->ports.startPort, 50000);
  QCOMPARE(c->ports.portNum, 100);

  // A port another program listens on is reported as held.
  QTcpServer other;
  QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.9.2")), 0));
  const int held = other.serverPort();
  // The three ports must hold the occupied one and still end by 65535. For 50000 the start is
  // 49999; for 65535 it is 65533, as 65534 would run to 65536 and be refused.
  const int start = held > 65533 ? held - 2 : held - 1;
  const QString report = c->setPortNumStr(QString::number(start), "3");
  QCOMPARE(c->ports.startPort, start);
  QCOMPARE(c->ports.portNum, 3);
  QVERIFY2(report.contains(QStringLiteral("Port %1 can not be used \n").arg(held)),
           qPrintable(report));
  QVERIFY(report.endsWith(QLatin1String(" port occupied")));
  QCOMPARE(c->getPortInfoList().size(), 3);

  // The housekeeping marks it unusable.
  c->engine.apiPort = 1;
  // API port and program port are set to numbers no accepted range can contain, so neither
  // coincides with an entry of the table.
  c->engine.programPort = 2;
  c->detectOtherProcPort();
  PortInfo* heldEntry = nullptr;
  for (QObject* object : c->getPortInfoList()) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getPort() == held) heldEntry = entry;
  }
  QVERIFY(heldEntry != nullptr && !heldEntry->getUsable());
  // The minute's housekeeping looks through /proc off the GUI thread and marks it once back.
  heldEntry->setUsable(true);
  // The mark was set back by hand just before, so only this look can remove it. Its result arrives
  // through the event loop, hence the check that waits.
  c->doLocalEvent();
  QTRY_VERIFY(!heldEntry->getUsable());
}

void PortsTest::aLookBegunBeforeANewerOneLeavesItsMarks() {
  Controller* c = Controller::getInstance();
  c->engine.apiPort = 1;
  c->engine.programPort = 2;
  // A port nobody holds yet.
  quint16 port = 0;
  {
    // The block closes the probe at its end. That leaves a port number the system has just given
    // out as free, which the test can take again later.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.9.4")), 0));
    port = probe.serverPort();
  }
  freshTable(c, port, 1);
  // The housekeeping's look ends on its pool thread while the port is free; its marks wait in
  // the GUI thread's queue while the range is changed and another program takes the port.
  c->detectOtherProcPortOffThread();
  // Waiting for the pool does not run the event loop. The look has therefore finished, but its
  // marks are still queued on this thread.
  QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
  QTcpServer other;
  QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.9.4")), port));
  // This look runs directly on the GUI thread, so its marks are in the table when it returns and
  // it is newer than the queued ones.
  c->detectOtherProcPort();
  QVERIFY(!entryAt(c, port)->getUsable());
  // Now the older marks are delivered. They say "usable" from the time before the port was taken
  // and have to be dropped.
  QCoreApplication::processEvents();
  QVERIFY2(!entryAt(c, port)->getUsable(), "the older look's marks replaced the newer one's");
  // The next look is newer than both and marks the table again.
  other.close();
  // Dropping old marks must not block later ones: with the port closed again, a newer look has to
  // turn the entry back to usable.
  c->detectOtherProcPortOffThread();
  QTRY_VERIFY(entryAt(c, port)->getUsable());
}

void PortsTest::heldPortsFromTheTcpTable() {
  // Rows: owned by pid 700; by the excluded pid 900; TIME_WAIT (inode 0); another user's
  // socket (no readable owner); a second row on 700's port; a short line.
  const QByteArray table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:C350 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
      "111 1 0\n"
      "   1: 0100007F:C351 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
      "222 1 0\n"
      "   2: 0100007F:C352 0100007F:1F90 06 00000000:00000000 03:00001770 00000000     0        0 "
      "0 3 0\n"
      "   3: 00000000:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
      "333 1 0\n"
      "   4: 0100007F:C350 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "444 1 0\n"
      "   5: garbage\n";
  const QList<platform::TcpRow> rows = platform::tcpRowsInProcNetTable(table);
  // Only the short line is left out. The TIME_WAIT row with inode 0 is still parsed and is sorted
  // out later by portsOwnedByOthers.
  QCOMPARE(rows.size(), 5);
  QCOMPARE(rows.at(0).port, 50000);
  QCOMPARE(rows.at(0).inode, quint64(111));
  // Inode 333 is missing on purpose: sockets of other users have no readable owner.
  const QHash<quint64, qint64> owners{{111, 700}, {222, 900}, {444, 700}};
  // Port 80 has an unknown owner and counts as another's. Port 50000 has two rows but appears
  // once, 50001 belongs to the excluded pid, and 50002 has no inode. The result is in ascending
  // order, though row 50000 stands before row 80.
  QCOMPARE(platform::portsOwnedByOthers(rows, owners, 900), (QList<quint16>{80, 50000}));
  // With 700 excluded both rows of port 50000 disappear, and 50001 of pid 900 comes in.
  QCOMPARE(platform::portsOwnedByOthers(rows, owners, 700), (QList<quint16>{80, 50001}));
}

void PortsTest::heldPortsOfThisProcess() {
  QTcpServer mine;
  QVERIFY(mine.listen(QHostAddress(QStringLiteral("127.0.9.3")), 0));
  const quint16 port = mine.serverPort();
  // The argument is the pid to leave out. Leaving out pid 1 shows this program's own listener, and
  // leaving out its own pid hides it.
  QVERIFY(platform::usedTcpPorts(1).contains(port));
  QVERIFY(!platform::usedTcpPorts(QCoreApplication::applicationPid()).contains(port));
}

void PortsTest::resetLeavesPortsFreeAndNoticesKept() {
  Controller* c = Controller::getInstance();
  c->ports.startPort = 50000;
  c->ports.portNum = 2;
  c->createPortInfoList();
  QCoreApplication::processEvents();
  LinePtr line = makeLine();
  line->setBindPort(50000);
  line->setBindTime(1000);
  const LinePtr unbound = makeLine();
  unbound->setBindPort(50001);  // never bound: no bind time
  c->lists.proxyTodayServerInfoList.append(line);
  c->lists.proxyTodayServerInfoList.append(unbound);
  auto* entry = qobject_cast<PortInfo*>(c->ports.portInfoList.first());
  entry->setUsed(true);
  entry->setPlanType(PlanKind::socks5);
  entry->setBindType(QStringLiteral("1"));
  entry->holdLine(line);
  entry->setOperateTime(123);
  c->makePortForwordList();
  // The bound line's own record, then the table's free record of 50001 itself.
  QCOMPARE(c->ports.portInfoList2.size(), 2);
  QCOMPARE(qobject_cast<PortInfo*>(c->ports.portInfoList2.first())->getPlanType(),
           PlanKind::socks5);
  QCOMPARE(c->ports.portInfoList2.at(1), c->ports.portInfoList.at(1));
  c->messages.publishMsgList << new PublishMsgInfo();
  c->messages.systemNotifyList << new PublishMsgInfo();
  c->timers.timer4ServicStatue->start(3000);
  c->engine.isStart = true;
  // The QPointer watches the line without owning it. The test's own reference is dropped next, so
  // after the reset nothing but a missed release could keep the line alive.
  QPointer<QObject> released(line.data());
  line.reset();

  c->clearProxyState();
  QVERIFY(!c->timers.timer4ServicStatue->isActive() && !c->timers.timer4LocalEvent->isActive());
  QVERIFY(!c->getIsStart());
  QVERIFY(c->lists.proxyTodayServerInfoList.isEmpty() && c->messages.publishMsgList.isEmpty());
  // System notices outlive the reset, while the published messages are cleared.
  QCOMPARE(c->messages.systemNotifyList.size(), 1);
  QVERIFY(!entry->getUsed() && entry->getPlanType().isEmpty() && entry->getLineInfo() == nullptr);
  // A full reset also sets the operate time to 0, unlike the single releases tested further down,
  // which keep it. The bind type is kept here.
  QCOMPARE(entry->getOperateTime(), 0u);
  QCOMPARE(entry->getBindType(), QStringLiteral("1"));
  // The view's record is separate from the table's entry and holds its own reference, so it has to
  // let go of the line too.
  QVERIFY(qobject_cast<PortInfo*>(c->ports.portInfoList2.first())->getLineInfo() == nullptr);
  QVERIFY(released);  // deleted only once the event loop runs
  QTRY_VERIFY(!released);
}

void PortsTest::batchBindReportBecomesANotice() {
  Controller* c = Controller::getInstance();
  // A known balance makes the deduction visible: the report names two lines, so 10 becomes 8.
  UserInfo::getInstance()->ipNums = 10;
  const int before = c->lists.proxyTodayServerInfoList.size();
  QSignalSpy toast(c, &Controller::s5ApiBindMsgStatus);
  QUdpSocket sender;
  // Each line is keyed by its deciphered sn, so the two need sns of their own.
  const QByteArray report =
      QStringLiteral(
          R"({"code":0,"msg":"The API extracted 2 IPs, 2 IPs successfully, and 0 IPs failed.","data":[)"
          R"({"ip":"203.0.113.1","country":"US","city":"LA","isp":"x","sn":"%1","server":"v1","postal":"","continent":"","state":"CA","server_region":"us","port":50010},)"
          R"({"ip":"203.0.113.2","country":"US","city":"NY","isp":"y","sn":"%2","server":"v2","postal":"","continent":"","state":"NY","server_region":"us","port":50011}]})")
          .arg(c->files.payloadCipher.encrypt(QStringLiteral("s1")),
               c->files.payloadCipher.encrypt(QStringLiteral("s2")))
          .toUtf8();
  // This report has a code other than 0 and is sent first. If it raised a notice too, the count of
  // signals below would not be 1.
  sender.writeDatagram(R"({"code":1,"msg":"ignored"})", QHostAddress::LocalHost,
                       quint16(c->engine.udpReportPort));
  sender.writeDatagram(report, QHostAddress::LocalHost, quint16(c->engine.udpReportPort));
  QVERIFY(toast.wait(5000));
  QCOMPARE(toast.count(), 1);
  QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("S5-API Extraction Notification"));
  QCOMPARE(UserInfo::getInstance()->ipNums, 8);
  // Other tests may have left lines in the list, so the growth is compared and not the size.
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), before + 2);
  const LinePtr second = c->lists.proxyTodayServerInfoList.firstWithIp(QStringLiteral("203.0.113.2"));
  QCOMPARE(second->getBindPort(), 50011);
  // The line's proxy address comes from the report's "server" field, not from "ip", by which the
  // line was found.
  QCOMPARE(second->getProxyIp(), QStringLiteral("v2"));
  // The new notice stands at the front of the list, ahead of those kept from earlier.
  QCOMPARE(qobject_cast<PublishMsgInfo*>(c->messages.systemNotifyList.first())->getTitle(),
           QStringLiteral("S5-API Extraction Notification"));
}

void PortsTest::tableGrowsTrimsAndRelinksOnAMovedStart() {
  Controller* c = Controller::getInstance();
  releaseLists(c);
  c->engine.apiPort = 1;
  c->engine.programPort = 2;
  c->ports.portNum = 0;
  c->createPortInfoList();
  c->ports.startPort = 41000;
  c->ports.portNum = 4;
  c->createPortInfoList();
  QCOMPARE(c->ports.portInfoList.size(), 4);
  auto s5 = boundLine("10.0.0.1", 41001, 500);
  c->lists.proxyTodayServerInfoList << s5;
  bindEntry(entryAt(c, 41001), s5, PlanKind::socks5, 500);
  // A QPointer turns null when its object is deleted, so it tells an entry kept in place from a
  // new one made for the same port.
  QPointer<QObject> kept(entryAt(c, 41001));

  // Same start: grown and trimmed in place, the bound entry stays the same object.
  c->ports.portNum = 6;
  c->createPortInfoList();
  QCOMPARE(c->ports.portInfoList.size(), 6);
  QCOMPARE(entryAt(c, 41001), kept.data());
  QVERIFY(kept->property("qUsed").toBool());
  // The table runs from 41000 to 41005 here, so this is the last entry and goes when the count
  // falls to 2.
  QPointer<QObject> dropped(entryAt(c, 41005));
  // For a port without a bound line the view takes the table's own record. Trimming the table
  // without updating the view would leave it with a pointer to a deleted object.
  c->makePortForwordList();
  QVERIFY(c->ports.portInfoList2.contains(dropped.data()));
  c->ports.portNum = 2;
  c->createPortInfoList();
  QCOMPARE(c->ports.portInfoList.size(), 2);
  QCOMPARE(entryAt(c, 41001), kept.data());
  QVERIFY(!c->ports.portInfoList2.contains(dropped.data()));  // the view let go of it too
  QTRY_VERIFY(dropped.isNull());

  // A moved start rebuilds: S5 then unlimited today lines are linked again, unlimited wins.
  auto unlimited = boundLine("10.0.0.2", 42000, 700);
  c->lists.proxyTodayUnlimtSerList << unlimited;
  // This line claims 42000 just like the unlimited one, which tests who wins. The earlier line on
  // 41001 is still in the list, but its port is outside the new range.
  auto s5Same = boundLine("10.0.0.3", 42000, 600);
  auto s5Other = boundLine("10.0.0.4", 42002, 650);
  c->lists.proxyTodayServerInfoList << s5Same << s5Other;
  c->ports.startPort = 42000;
  c->ports.portNum = 3;
  c->createPortInfoList();
  QCOMPARE(c->ports.portInfoList.size(), 3);
  PortInfo* first = entryAt(c, 42000);
  QVERIFY(first->getUsed() && first->getLineInfo() == unlimited);
  // The entry's operate time is taken from the line's bind time, 700, and not from the moment of
  // the rebuild.
  QCOMPARE(first->getOperateTime(), 700u);
  QVERIFY(first->getPlanType().isEmpty());
  QVERIFY(entryAt(c, 42002)->getLineInfo() == s5Other);
  QVERIFY(!entryAt(c, 42001)->getUsed());
  // Even an entry that was bound does not survive a moved start: the old table is deleted as a
  // whole, again through the event loop.
  QTRY_VERIFY(kept.isNull());
  releaseLists(c);
}

void PortsTest::freeAnswersResetLinesTableViewAndFiles() {
  Controller* c = Controller::getInstance();
  releaseLists(c);
  UserInfo::getInstance()->userName = QStringLiteral("freer");
  c->ports.startPort = 43000;
  c->ports.portNum = 3;
  // Passing through a count of 0 makes sure that no entry of an earlier table with the same start
  // is reused.
  c->ports.portNum = 0;
  c->createPortInfoList();
  c->ports.portNum = 3;
  c->createPortInfoList();
  auto a = boundLine("10.1.0.1", 43000, 100);
  auto twin = boundLine("10.1.0.2", 43000, 100);
  auto b = boundLine("10.1.0.3", 43001, 100);
  auto dc = boundLine("10.1.0.4", 43002, 100);
  c->lists.proxyTodayServerInfoList << a << twin << b;
  c->staticIps.proxyTodayDCList << dc;
  // Two lines share port 43000 and the entry refers to the second. A release that follows only the
  // entry, or only the first match in the list, would leave one of them bound.
  bindEntry(entryAt(c, 43000), twin, PlanKind::socks5, 100);
  bindEntry(entryAt(c, 43001), b, PlanKind::socks5, 100);
  c->makePortForwordList();
  QCOMPARE(c->ports.portInfoList2.size(), 3);  // three lines' own records, none of the table's
  QPointer<QObject> viewRecord(c->ports.portInfoList2.first());

  QSignalSpy one(c, &Controller::freeOnePortStatus);
  QJsonObject refused{{"code", -1}, {"msg", "__PARAMETER_ERROR"}};
  c->dealFreeOneProxyPort(refused, QStringLiteral("43000"));
  // On a refusal the signal carries the engine's message and the port, and the line keeps its
  // binding.
  QCOMPARE(one.takeFirst(), (QVariantList{false, "__PARAMETER_ERROR", 43000}));
  QCOMPARE(a->getBindPort(), 43000);

  QJsonObject ok{{"code", 0}, {"msg", "ok"}};
  c->dealFreeOneProxyPort(ok, QStringLiteral("43000"));
  // On success the message is empty, not the engine's "ok".
  QCOMPARE(one.takeFirst(), (QVariantList{true, "", 43000}));
  // The list search resets the first line; the table entry's reference resets the second.
  QCOMPARE(a->getBindPort(), 0);
  QCOMPARE(twin->getBindPort(), 0);
  QVERIFY(!entryAt(c, 43000)->getUsed() && entryAt(c, 43000)->getLineInfo() == nullptr);
  QCOMPARE(c->ports.portInfoList2.size(), 2);
  QTRY_VERIFY(viewRecord.isNull());
  const QString folder = c->files.cacheFilePath + QLatin1Char('/');
  // The list files are written in the background, so the writer must be idle before their presence
  // or content says anything.
  QVERIFY(c->files.listWriter->waitIdle(10000));
  for (const char* name : {"freer_todayList.json", "freer_todayUnlimitList.json",
                           "freer_favouriteList.json", "freer_favouriteUnlimitList.json"})
    QVERIFY2(QFile::exists(folder + name), name);

  // A static IP's port: the static-IP files are written too, so the next start reads it unbound.
  auto isp = boundLine("10.1.0.5", 43010, 100);
  c->staticIps.proxyTodayISPList << isp;
  // Port 43010 is not in the table, which ends at 43002. The line has to be found through the
  // static-IP list.
  c->dealFreeOneProxyPort(ok, QStringLiteral("43010"));
  QCOMPARE(one.takeFirst(), (QVariantList{true, "", 43010}));
  QCOMPARE(isp->getBindPort(), 0);
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QFile ispFile(folder + "freer_todayISPList.json");
  QVERIFY(ispFile.open(QIODevice::ReadOnly));
  const auto ispLines = listFileArray(ispFile.readAll(), c->files.payloadCipher);
  QVERIFY(ispLines.has_value() && ispLines->size() == 1);
  // The default of -1 tells a missing field from a stored 0, so a file without the port would fail
  // here.
  QCOMPARE(ispLines->first().toObject().value("bindPort").toInt(-1), 0);
  QVERIFY(QFile::exists(folder + "freer_todayDCList.json"));

  QSignalSpy all(c, &Controller::freePortStatus);
  c->dealFreeProxyPort(ok);
  QCOMPARE(all.takeFirst(), (QVariantList{true, ""}));
  QCOMPARE(b->getBindPort(), 0);
  QCOMPARE(dc->getBindPort(), 0);  // not in a searched list: through the view record of it
  // After the general release no record of the view may be left in use, neither those made for
  // lines nor those shared with the table.
  for (QObject* record : c->ports.portInfoList2) QVERIFY(!record->property("qUsed").toBool());
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QFile today(folder + "freer_todayList.json");
  QVERIFY(today.open(QIODevice::ReadOnly));
  const auto lines = listFileArray(today.readAll(), c->files.payloadCipher);
  // The three lines are a, twin and b. Releasing a port unbinds a line but does not remove it from
  // its list.
  QVERIFY(lines.has_value() && lines->size() == 3);
  for (const QJsonValue& line : *lines) QCOMPARE(line.toObject().value("bindPort").toInt(-1), 0);
  for (const char* name : {"freer_todayResidList.json", "freer_favouriteResidList.json",
                           "freer_todayISPList.json", "freer_todayDCList.json"})
    QVERIFY2(QFile::exists(folder + name), name);
  releaseLists(c);
}

// Each row releases the same bound entry by another path. Only the bind type differs afterwards:
// the last path clears it, the others leave "manual".
void PortsTest::releasedRecordsKeepOnlyWhatTheirRuleKeeps_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("bindType");  // after the release; it was "manual"
  QTest::newRow("one-port free answer") << "free one" << "manual";
  QTest::newRow("housekeeping") << "housekeeping" << "manual";
  QTest::newRow("engine's port status") << "status" << "manual";
  QTest::newRow("program proxy stopped") << "program" << "manual";
  QTest::newRow("line bound again on another port") << "same line" << "manual";
  QTest::newRow("a list lets go of its port") << "list" << "";
}

void PortsTest::releasedRecordsKeepOnlyWhatTheirRuleKeeps() {
  QFETCH(QString, path);
  QFETCH(QString, bindType);
  Controller* c = Controller::getInstance();
  freshTable(c, 45000, 2);
  const qint64 now = c->nowSecs();
  UserInfo::getInstance()->expireUTC = uint(now + 100000);
  // 90000 seconds are 25 hours, well past the 43200 after which housekeeping releases a binding,
  // so that path has a reason to act.
  const uint bound = uint(now - 90000);
  auto line = boundLine("10.3.0.1", 45000, bound);
  c->lists.proxyTodayServerInfoList << line;
  PortInfo* entry = entryAt(c, 45000);
  bindEntry(entry, line, PlanKind::socks5, bound);
  entry->setBindType(QStringLiteral("manual"));

  if (path == "free one") {
    QJsonObject ok{{"code", 0}};
    c->dealFreeOneProxyPort(ok, QStringLiteral("45000"));
  } else if (path == "housekeeping") {
    c->doLocalEvent();
  } else if (path == "status") {
    // Address and port match the bound line, and the return code is not 0, so the report leads to
    // the entry's release.
    const QJsonObject item{{"ip", "10.3.0.1"}, {"port", 45000}, {"returncode", 7}, {"bindtype", 0}};
    c->doPortStatus(c->lists.proxyTodayServerInfoList, item, QStringLiteral("today"));
  } else if (path == "program") {
    const int programPort = c->engine.programPort;
    // The entry poses as the program port for this one call. The old value is put back, as the
    // controller is shared with the tests that follow.
    c->engine.programPort = 45000;
    c->stopProgramProxy();
    c->engine.programPort = programPort;
  } else if (path == "same line") {
    c->SetSameIPDiffPort(line.data(), QStringLiteral("10.3.0.1"));
  } else {
    freePortEntry(entry);
  }
  QVERIFY(!entry->getUsed());
  QCOMPARE(entry->getPlanType(), QString());
  QVERIFY(entry->getLineInfo() == nullptr);
  QCOMPARE(entry->getBindType(), bindType);
  // The operate time survives each of these releases, in contrast to clearProxyState.
  QCOMPARE(entry->getOperateTime(), bound);
  releaseLists(c);
}

void PortsTest::housekeepingReleasesOldAndStaleBindings() {
  Controller* c = Controller::getInstance();
  freshTable(c, 44000, 4);
  const qint64 now = c->nowSecs();
  UserInfo::getInstance()->expireUTC = uint(now + 100000);
  // These two lines stand on either side of the limit of 43200 seconds, or 12 hours: exactly that
  // age is still kept, one second more is released.
  auto fresh = boundLine("10.2.0.1", 44000, now - 43200);
  auto old = boundLine("10.2.0.2", 44001, now - 43201);
  auto stale = boundLine("10.2.0.3", 0, now - 90000);  // released earlier, off its port
  stale->setIsExpired(true);
  // A static IP's binding is about ten days old here and must stay, as the 12-hour limit does not
  // apply to it.
  auto isp = boundLine("10.2.0.4", 44003, now - 900000);
  c->lists.proxyTodayServerInfoList << fresh << old << stale;
  c->staticIps.proxyTodayISPList << isp;
  bindEntry(entryAt(c, 44000), fresh, PlanKind::socks5, uint(now - 43200));
  bindEntry(entryAt(c, 44001), old, PlanKind::socks5, uint(now - 43201));
  // The entry is still in use although its line has left the port. Housekeeping has to free it by
  // the entry, as the line's port of 0 leads nowhere.
  bindEntry(entryAt(c, 44002), stale, PlanKind::socks5, uint(now - 90000));
  bindEntry(entryAt(c, 44003), isp, PlanKind::isp, uint(now - 900000));
  auto favourite = boundLine("10.2.0.5", 50999, now - 25 * 3600);  // outside the range
  auto otherDevice = boundLine("10.2.0.6", 44000, now);
  otherDevice->setIsFromOtherDevice(true);
  c->lists.proxyFavouriteInfoList << favourite << otherDevice;

  c->doLocalEvent();
  QVERIFY(entryAt(c, 44000)->getUsed());
  QCOMPARE(fresh->getBindPort(), 44000);
  QVERIFY(!entryAt(c, 44001)->getUsed());
  QVERIFY(old->getBindPort() == 0 && old->getIsExpired());
  QVERIFY(!entryAt(c, 44002)->getUsed());
  QVERIFY(entryAt(c, 44003)->getUsed());
  QCOMPARE(isp->getBindPort(), 44003);
  // The favourite has no entry in this table, so its release must come from going through the list
  // itself.
  QVERIFY(favourite->getBindPort() == 0 && favourite->getIsExpired());
  QVERIFY(otherDevice->getIsExpired());
  // A line from another device is marked as expired but keeps its port number. That number equals
  // the port of the fresh line, whose entry must stay in use.
  QCOMPARE(otherDevice->getBindPort(), 44000);
  // A clock one second on makes the fresh binding old.
  const auto clock = c->timers.clock;
  // The old clock is captured by value. Calling c->timers.clock inside the lambda would call the
  // lambda itself without end.
  c->timers.clock = [clock] { return clock() + 1; };
  c->doLocalEvent();
  c->timers.clock = clock;
  QVERIFY(!entryAt(c, 44000)->getUsed());
  releaseLists(c);
}

void PortsTest::formerListFilesGoOnlyOnceTheAccountHoldsThem() {
  Controller* c = Controller::getInstance();
  releaseLists(c);
  const QString folder = c->files.cacheFilePath;
  QDir().mkpath(folder);
  // The former file name has no account in front, unlike the "heir_" file expected below.
  const QString former = folder + QStringLiteral("/todayList.json");
  LineList lines;
  for (const char* ip : {"10.3.0.1", "10.3.0.2", "10.3.0.3"})
    lines << boundLine(ip, 0, c->nowSecs() - 60);  // a today list keeps a day
  QVERIFY(saveListFile(lines.view(), former, false, false, c->files.payloadCipher));

  // Without a stored account the file stays: the next start would lose its lines.
  UserInfo::getInstance()->userName.clear();
  c->takeOverLegacyListFiles();
  // The lines are loaded even without an account; only the removal of the file is held back.
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 3);
  QVERIFY(QFile::exists(former));
  // The lists are emptied so that the second takeover reads its three lines from the file and does
  // not add to those already loaded.
  releaseLists(c);

  UserInfo::getInstance()->userName = QStringLiteral("heir");
  c->takeOverLegacyListFiles();
  QList<int> ids;
  for (const LinePtr& line : c->lists.proxyTodayServerInfoList) ids << line->getId();
  // Lines taken over get negative ids that rise to -1 in the order of the file, so the first of
  // three has -3.
  QCOMPARE(ids, (QList<int>{-3, -2, -1}));
  QVERIFY(!QFile::exists(former));
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QVERIFY(QFile::exists(folder + QStringLiteral("/heir_todayList.json")));
  QVERIFY(c->lists.proxyFavouriteInfoList.isEmpty());  // no former favourites: nothing read
  releaseLists(c);
}

void PortsTest::failedProbeEndsOnlyForAGoneOrSilentEngine() {
  Controller* c = Controller::getInstance();
  QSignalSpy status(c, &Controller::sendServerStatus);
  // An engine that still starts: a refused probe is tried again.
  c->engine.m_process->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  QVERIFY(c->engine.m_process->waitForStarted(5000));
  c->engine.startedAtMs = QDateTime::currentMSecsSinceEpoch();
  c->engine.awaitingFirstStatus = true;
  c->timers.timer4ServicStatue->start(3000);
  c->dealServerStatusFailure();
  // The timer stays active and no status is sent, so the next tick can ask again.
  QVERIFY(c->timers.timer4ServicStatue->isActive());
  QCOMPARE(status.size(), 0);
  // Silent past the grace period: the probe ends with the failure.
  c->engine.startedAtMs -= c->engine.probeGraceMs;
  c->dealServerStatusFailure();
  QVERIFY(!c->timers.timer4ServicStatue->isActive());
  // takeFirst also empties the spy, so the last check sees only the signal of its own case.
  QCOMPARE(status.takeFirst(), (QVariantList{false, ""}));
  c->engine.m_process->kill();
  QVERIFY(c->engine.m_process->waitForFinished(5000));
  // Gone: the first failure ends it.
  c->engine.startedAtMs = QDateTime::currentMSecsSinceEpoch();
  // The start time is fresh again, so the grace period cannot be what ends the probe this time.
  // The missing process must be enough by itself.
  c->timers.timer4ServicStatue->start(3000);
  c->dealServerStatusFailure();
  QVERIFY(!c->timers.timer4ServicStatue->isActive());
  QCOMPARE(status.takeFirst(), (QVariantList{false, ""}));
}

ORV_QTEST_MAIN(PortsTest)
#include "PortsTest.moc"
