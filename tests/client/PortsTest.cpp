// Port rules of the controller: the port a bind to port 0 takes, the range check and report of
// the settings page, the held-port table of other programs, the engine-state reset and the
// engine's batch-bind report.
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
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

class PortsTest : public QObject {
  Q_OBJECT

 private slots:
  void portZeroTakesTheFirstFreeUsablePort();
  void rangeCheck_data();
  void rangeCheck();
  void availabilityReport();
  void rangeChangeOnTheController();
  void heldPortsFromTheTcpTable();
  void heldPortsOfThisProcess();
  void resetLeavesPortsFreeAndNoticesKept();
  void batchBindReportBecomesANotice();
};

void PortsTest::portZeroTakesTheFirstFreeUsablePort() {
  QList<QObject*> table;
  const auto add = [&table](int port, bool used, bool usable) {
    auto* entry = new PortInfo();
    entry->setPort(port);
    entry->setUsed(used);
    entry->setUsable(usable);
    table << entry;
  };
  QCOMPARE(firstBindablePort(table, 0), 0);
  add(50000, true, true);    // bound
  add(50001, false, false);  // held by another program
  add(50002, false, true);   // the program port
  add(50003, false, true);
  QCOMPARE(firstBindablePort(table, 50002), 50003);
  QCOMPARE(firstBindablePort(table, 0), 50002);
  qobject_cast<PortInfo*>(table.last())->setUsed(true);
  QCOMPARE(firstBindablePort(table, 50002), 0);
  qDeleteAll(table);
}

void PortsTest::rangeCheck_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("default") << "50000" << 100 << "";
  QTest::newRow("ends at 65535") << "65436" << 100 << "";
  QTest::newRow("empty range") << "50000" << 0 << "";
  QTest::newRow("lowest start") << "1000" << 1 << "";
  QTest::newRow("past 65535")
      << "65437" << 100 << "port end:65536 too big,please input Begin Port+Port Number<65535\n";
  QTest::newRow("below 1000") << "999" << 10 << "port begin:999 too small,please input >1000\n";
  QTest::newRow("not a number") << "abc" << 10 << "port begin:abc too small,please input >1000\n";
  QTest::newRow("both: too big first")
      << "500" << 70000 << "port end:70499 too big,please input Begin Port+Port Number<65535\n";
}

void PortsTest::rangeCheck() {
  QFETCH(QString, start);
  QFETCH(int, count);
  QFETCH(QString, refusal);
  QCOMPARE(portRangeRefusal(start, start.toInt(), count, 1000, 65535), refusal);
}

void PortsTest::availabilityReport() {
  QCOMPARE(portAvailabilityReport(50000, 50000, {}),
           (QStringList{"\n", "0 port can be used \n", "0 port occupied"}));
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
  QCOMPARE(c->setPortNumStr("999", "10"),
           QStringLiteral("port begin:999 too small,please input >1000\n"));
  QCOMPARE(c->ports.startPort, 50000);
  QCOMPARE(c->ports.portNum, 100);

  // A port another program listens on is reported as held.
  QTcpServer other;
  QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.9.2")), 0));
  const int held = other.serverPort();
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
  c->engine.programPort = 2;
  c->detectOtherProcPort();
  for (QObject* object : c->getPortInfoList()) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getPort() == held) QVERIFY(!entry->getUsable());
  }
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
  QCOMPARE(rows.size(), 5);
  QCOMPARE(rows.at(0).port, 50000);
  QCOMPARE(rows.at(0).inode, quint64(111));
  const QHash<quint64, qint64> owners{{111, 700}, {222, 900}, {444, 700}};
  QCOMPARE(platform::portsOwnedByOthers(rows, owners, 900), (QList<quint16>{80, 50000}));
  QCOMPARE(platform::portsOwnedByOthers(rows, owners, 700), (QList<quint16>{80, 50001}));
}

void PortsTest::heldPortsOfThisProcess() {
  QTcpServer mine;
  QVERIFY(mine.listen(QHostAddress(QStringLiteral("127.0.9.3")), 0));
  const quint16 port = mine.serverPort();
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
  QCOMPARE(c->ports.portInfoList2.size(), 1);
  QCOMPARE(qobject_cast<PortInfo*>(c->ports.portInfoList2.first())->getPlanType(),
           PlanKind::socks5);
  c->messages.publishMsgList << new PublishMsgInfo();
  c->messages.systemNotifyList << new PublishMsgInfo();
  c->timers.timer4ServicStatue->start(3000);
  c->engine.isStart = true;
  QPointer<QObject> released(line.data());
  line.reset();

  c->clearProxyState();
  QVERIFY(!c->timers.timer4ServicStatue->isActive() && !c->timers.timer4LocalEvent->isActive());
  QVERIFY(!c->getIsStart());
  QVERIFY(c->lists.proxyTodayServerInfoList.isEmpty() && c->messages.publishMsgList.isEmpty());
  QCOMPARE(c->messages.systemNotifyList.size(), 1);
  QVERIFY(!entry->getUsed() && entry->getPlanType().isEmpty() && entry->getLineInfo() == nullptr);
  QCOMPARE(entry->getOperateTime(), 0u);
  QCOMPARE(entry->getBindType(), QStringLiteral("1"));
  QVERIFY(qobject_cast<PortInfo*>(c->ports.portInfoList2.first())->getLineInfo() == nullptr);
  QVERIFY(released);  // deleted only once the event loop runs
  QTRY_VERIFY(!released);
}

void PortsTest::batchBindReportBecomesANotice() {
  Controller* c = Controller::getInstance();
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
  sender.writeDatagram(R"({"code":1,"msg":"ignored"})", QHostAddress::LocalHost,
                       quint16(c->engine.udpReportPort));
  sender.writeDatagram(report, QHostAddress::LocalHost, quint16(c->engine.udpReportPort));
  QVERIFY(toast.wait(5000));
  QCOMPARE(toast.count(), 1);
  QCOMPARE(toast.at(0).at(0).toString(), QStringLiteral("S5-API Extraction Notification"));
  QCOMPARE(UserInfo::getInstance()->ipNums, 8);
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), before + 2);
  const LinePtr second = c->lists.proxyTodayServerInfoList.firstWithIp(QStringLiteral("203.0.113.2"));
  QCOMPARE(second->getBindPort(), 50011);
  QCOMPARE(second->getProxyIp(), QStringLiteral("v2"));
  QCOMPARE(qobject_cast<PublishMsgInfo*>(c->messages.systemNotifyList.first())->getTitle(),
           QStringLiteral("S5-API Extraction Notification"));
}

ORV_QTEST_MAIN(PortsTest)
#include "PortsTest.moc"
