// The engine's command line, the choice of its two ports, the token age and the turn steps of
// the list and area timers.
#include <QTest>

#include "TestMain.h"
#include "controller/logic/enginecontrol.h"
#include "controller/logic/housekeeping.h"

// Lets QVariant carry the list of steps, which addColumn() and the fetch of the "steps" column
// rely on. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(QList<ListTurnStep>)

class EngineControlTest : public QObject {
  Q_OBJECT

 private slots:
  void commandLineHoldsNoSecret();
  void enginePortsAreDistinct_data();
  void enginePortsAreDistinct();
  void tokenAge_data();
  void tokenAge();
  void listTurn_data();
  void listTurn();
  void areaTurnSkipsWhileCounted();
  void usedRecords_data();
  void usedRecords();
  void todayAndFavouriteLines();
  void engineOutputLevels_data();
  void engineOutputLevels();
};

// The values are given by position, so their order matters: 10200 is the API port, 10300 the
// program port and 10100 the UDP port. The whole list is compared, so a changed order of arguments
// fails as well.
void EngineControlTest::commandLineHoldsNoSecret() {
  const QStringList arguments = engineArguments(
      {10200, QStringLiteral("alice"), 50000, 100, 10300, QStringLiteral("u-u"),
       QStringLiteral("192.168.1.7"), 10100});
  QCOMPARE(arguments,
           (QStringList{"-api_port=10200", "-user=alice", "-proxy_port_start=50000",
                        "-proxy_port_num=100", "-program_port=10300", "-uuid=u-u",
                        "-inner_ip=192.168.1.7", "-udp_port=10100"}));
  // A process list can show a command line to other programs, so no argument may mention the
  // session.
  for (const QString& argument : arguments) QVERIFY(!argument.contains(QLatin1String("session")));
}

// The held ports are full port numbers, while the search itself works with offsets from 10000. A
// result of 0 means that no free port was found.
void EngineControlTest::enginePortsAreDistinct_data() {
  QTest::addColumn<QList<int>>("held");
  QTest::addColumn<int>("api");
  QTest::addColumn<int>("program");
  QTest::newRow("nothing held") << QList<int>{} << 10200 << 10300;
  // The API port steps over 10200 and 10201 to 10202. The program port starts its own search at
  // 10300 and is not moved.
  QTest::newRow("200 and 201 held") << QList<int>{10200, 10201} << 10202 << 10300;
  // With 200..299 held both searches would give 300: the program port moves on.
  QList<int> low;
  for (int p = 10200; p < 10300; ++p) low << p;
  QTest::newRow("200..299 held") << low << 10300 << 10301;
  QList<int> all;
  // Holds each port that either search could return, 10999 being the last. Both searches then end
  // with 0 and do not go on to 11000.
  for (int p = 10200; p < 11000; ++p) all << p;
  QTest::newRow("all held") << all << 0 << 0;
  QList<int> allButOne = all;
  allButOne.removeAll(10999);
  // The API port is chosen first and takes 10999, so the program port gets 0 and never the same
  // number.
  QTest::newRow("one left") << allButOne << 10999 << 0;
}

void EngineControlTest::enginePortsAreDistinct() {
  QFETCH(QList<int>, held);
  const QSet<int> set(held.begin(), held.end());
  // 200 and 300 are the offsets where the two searches start, 1000 is the offset they stop before,
  // and 10000 is added to get the port.
  const EnginePorts ports = distinctEnginePorts(set, 200, 300, 1000, 10000);
  QTEST(ports.apiPort, "api");
  QTEST(ports.programPort, "program");
}

// The limit is 3570 seconds and still counts as valid, so 3571 is the first expired age. A token
// dated in the future is not expired, while an empty one is expired at whatever age.
void EngineControlTest::tokenAge_data() {
  QTest::addColumn<QString>("token");
  QTest::addColumn<qint64>("age");
  QTest::addColumn<bool>("expired");
  QTest::newRow("fresh") << "t" << qint64(10) << false;
  QTest::newRow("3570") << "t" << qint64(3570) << false;
  QTest::newRow("3571") << "t" << qint64(3571) << true;
  QTest::newRow("future") << "t" << qint64(-5000) << false;
  QTest::newRow("empty") << "" << qint64(0) << true;
  // A time past 2038 still counts in 64 bits.
  QTest::newRow("empty, far future") << "" << qint64(-4000000000LL) << true;
}

void EngineControlTest::tokenAge() {
  QFETCH(QString, token);
  QFETCH(qint64, age);
  // Already above 2147483647, the largest signed 32-bit value. With an age of -4000000000 the
  // token's time becomes 8100000000, which no 32-bit type can hold.
  const qint64 now = 4100000000LL;
  QTEST(tokenExpired(token, now - age, now, 3570), "expired");
}

// The page name selects the list steps, an old token adds userToken at the end, and a waiting
// count above 0 empties the turn. The order of steps is part of what is compared.
void EngineControlTest::listTurn_data() {
  using S = ListTurnStep;
  QTest::addColumn<QString>("page");
  QTest::addColumn<int>("waiting");
  QTest::addColumn<bool>("tokenOld");
  QTest::addColumn<QList<ListTurnStep>>("steps");
  QTest::newRow("socks5") << "socks5" << 0 << false
                          << QList<S>{S::favouriteList, S::todayList, S::ipStatus};
  QTest::newRow("unlimit, old token")
      << "unlimit" << 0 << true
      << QList<S>{S::unlimitTodayList, S::favouriteUnlimitList, S::userExpTime, S::userToken};
  QTest::newRow("isp") << "isp" << 0 << false << QList<S>{S::staticTodayList, S::ispUserInfo};
  QTest::newRow("dc") << "dc" << 0 << false << QList<S>{S::ucloudTodayList};
  // The price page has no list of its own, so the old token is the only reason for a step.
  QTest::newRow("price, old token") << "price" << 0 << true << QList<S>{S::userToken};
  QTest::newRow("setting") << "setting" << 0 << false << QList<S>{};
  QTest::newRow("case matters") << "Socks5" << 0 << false << QList<S>{};
  // The token is old, yet its step is left out too: a waiting bind holds back the whole turn and
  // not just the lists.
  QTest::newRow("bind waiting: no token either") << "socks5" << 1 << true << QList<S>{};
  QTest::newRow("two waiting") << "dc" << 2 << false << QList<S>{};
}

void EngineControlTest::listTurn() {
  QFETCH(QString, page);
  QFETCH(int, waiting);
  QFETCH(bool, tokenOld);
  QTEST(listTurnSteps(page, waiting, tokenOld), "steps");
}

// A count of 0 gives the area list and then the bulletins, while a count of 1 gives no steps at
// all.
void EngineControlTest::areaTurnSkipsWhileCounted() {
  QCOMPARE(areaTurnSteps(0), (QList<AreaTurnStep>{AreaTurnStep::areaList, AreaTurnStep::bulletins}));
  QVERIFY(areaTurnSteps(1).isEmpty());
}

// Ages are seconds before now. The action depends on the plan, the record's age, whether a line is
// present and, for an expired line, whether that line is still on the record's port.
void EngineControlTest::usedRecords_data() {
  QTest::addColumn<QString>("plan");
  QTest::addColumn<qint64>("operateAge");
  QTest::addColumn<bool>("hasLine");
  QTest::addColumn<qint64>("bindAge");
  QTest::addColumn<bool>("lineExpired");
  QTest::addColumn<int>("linePort");
  QTest::addColumn<qint64>("expireIn");  // expireUTC - now; 0 stands for no expiry received
  QTest::addColumn<int>("action");
  // The actions are stored as int, so the column needs no metatype of its own.
  const int keep = int(RecordAction::keep);
  const int record = int(RecordAction::releaseRecord);
  const int binding = int(RecordAction::freeBinding);
  const qint64 future = 1000;
  // The SOCKS5 limit is 12 hours, 43200 seconds. The limit itself is still kept, and one second
  // more frees the binding.
  QTest::newRow("S5 bound 43200 s") << "SOCKS5" << qint64(43200) << true << qint64(43200) << false
                                    << 50000 << future << keep;
  QTest::newRow("S5 bound 43201 s") << "SOCKS5" << qint64(43201) << true << qint64(43201) << false
                                    << 50000 << future << binding;
  // The line was bound 50000 seconds ago, over the limit, but the record was operated 10 seconds
  // ago, and that keeps it.
  QTest::newRow("S5 line old, record fresh") << "SOCKS5" << qint64(10) << true << qint64(50000)
                                             << false << 50000 << future << keep;
  // With no line there is no binding to free, so the same age releases the record instead.
  QTest::newRow("S5 no line, old") << "SOCKS5" << qint64(43201) << false << qint64(0) << false << 0
                                   << future << record;
  QTest::newRow("S5 no line, 43200") << "SOCKS5" << qint64(43200) << false << qint64(0) << false
                                     << 0 << future << keep;
  // For the unlimited plan, an expiry of 0 ends the binding even when it is only 5 seconds old,
  // just as an expiry already past does.
  QTest::newRow("unlimited fresh, expiry 0") << "S5Unlimited" << qint64(5) << true << qint64(5)
                                             << false << 50000 << qint64(0) << binding;
  QTest::newRow("unlimited fresh, plan past") << "S5Unlimited" << qint64(5) << true << qint64(5)
                                              << false << 50000 << qint64(-1) << binding;
  QTest::newRow("unlimited fresh, plan on") << "S5Unlimited" << qint64(5) << true << qint64(5)
                                            << false << 50000 << future << keep;
  // One second over 24 hours frees the binding although the plan itself is still running.
  QTest::newRow("unlimited 86401 s") << "S5Unlimited" << qint64(86401) << true << qint64(86401)
                                     << false << 50000 << future << binding;
  QTest::newRow("unlimited no line, expiry 0") << "S5Unlimited" << qint64(1) << false << qint64(0)
                                               << false << 0 << qint64(0) << record;
  // 900000 seconds is more than ten days, and the expiry is 0, yet ISP and DC records are kept:
  // neither age nor expiry ends them.
  QTest::newRow("ISP never") << "ISP" << qint64(900000) << true << qint64(900000) << false
                             << 50000 << qint64(0) << keep;
  QTest::newRow("DC never") << "DC" << qint64(900000) << false << qint64(0) << false << 0
                            << qint64(0) << keep;
  // The line is expired and its age is over the limit, but it still sits on port 50000, the
  // record's own port, so the record is kept.
  QTest::newRow("expired line still on the port") << "SOCKS5" << qint64(90000) << true
                                                  << qint64(90000) << true << 50000 << future
                                                  << keep;
  // Released earlier and left the port: the record would otherwise stay used for ever.
  QTest::newRow("expired line off the port") << "SOCKS5" << qint64(90000) << true << qint64(90000)
                                             << true << 0 << future << record;
  // The line now sits on 50007 and not on 50000, so the record is released even for ISP, where age
  // plays no part.
  QTest::newRow("expired ISP line rebound elsewhere") << "ISP" << qint64(1) << true << qint64(1)
                                                      << true << 50007 << future << record;
}

void EngineControlTest::usedRecords() {
  QFETCH(QString, plan);
  QFETCH(qint64, operateAge);
  QFETCH(bool, hasLine);
  QFETCH(qint64, bindAge);
  QFETCH(bool, lineExpired);
  QFETCH(int, linePort);
  QFETCH(qint64, expireIn);
  const qint64 now = 1700000000;
  // The fields are filled by position. The record's port is fixed at 50000, which is what the
  // linePort column is measured against.
  UsedRecord r{plan, now - operateAge, 50000, hasLine, now - bindAge, lineExpired, linePort};
  // An expireIn of 0 is passed on as 0, not as now, so that it means a missing expiry. Other
  // values are counted from now.
  QTEST(int(judgeUsedRecord(r, now, expireIn == 0 ? 0 : now + expireIn)), "action");
}

void EngineControlTest::todayAndFavouriteLines() {
  const qint64 now = 1700000000;
  // 13 hours is over the 12-hour limit of a SOCKS5 today line but within the age allowed to a
  // favourite, and 25 hours is over both.
  const qint64 hours13 = now - 13 * 3600;
  const qint64 hours25 = now - 25 * 3600;
  // Today lines: a bound line inside the range is the port record's business.
  QVERIFY(!releaseTodayLine(LinePlan::socks5, hours13, true, now, now + 10));
  QVERIFY(releaseTodayLine(LinePlan::socks5, hours13, false, now, now + 10));
  QVERIFY(!releaseTodayLine(LinePlan::socks5, now - 43200, false, now, now + 10));
  // The line was bound this very second, so it is the expiry of 0 that releases it, not its age.
  QVERIFY(releaseTodayLine(LinePlan::unlimited, now, false, now, 0));
  QVERIFY(!releaseTodayLine(LinePlan::resid, now, false, now, now + 10));
  QVERIFY(!releaseTodayLine(LinePlan::resid, now, true, now, 0));
  // Favourites: (a) off the range, (b) over the age.
  FavouriteChecks s5 = judgeFavourite(LinePlan::socks5, hours25, false, now, now + 10);
  QVERIFY(s5.outOfRange && s5.overAge);
  // The same 13 hours that release a today line outside the range leave a favourite alone.
  s5 = judgeFavourite(LinePlan::socks5, hours13, true, now, now + 10);
  QVERIFY(!s5.outOfRange && !s5.overAge);
  FavouriteChecks unl = judgeFavourite(LinePlan::unlimited, now - 10, false, now, 0);
  QVERIFY(!unl.outOfRange && !unl.overAge);  // no expiry received: (a) does not apply
  // Differs from the case before only in the expiry: one that was received, even if past, lets the
  // range check apply again.
  unl = judgeFavourite(LinePlan::unlimited, now - 10, false, now, now - 1);
  QVERIFY(unl.outOfRange && !unl.overAge);
  unl = judgeFavourite(LinePlan::resid, now - 86401, true, now, now + 10);
  QVERIFY(!unl.outOfRange && unl.overAge);
  // The range runs to 65535 and no further; port 0 is never in it.
  QVERIFY(portInRange(65535, 65436, 100));
  QVERIFY(!portInRange(0, 0, 100));
  // The end of the range is exclusive: 65436 + 100 = 65536 is one past the hundred ports and also
  // past the highest port number.
  QVERIFY(!portInRange(65436 + 100, 65436, 100));
}

// The engine's output as it reaches the client's log: one message per line, information unless
// the engine says it could not start or reach its service.
void EngineControlTest::engineOutputLevels_data() {
  QTest::addColumn<QString>("output");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QList<int>>("levels");
  QTest::newRow("log lines") << "2026/12/15 19:30:01 Auth.cpp:49: a start\n2026/12/15 19:30:01 Auth.cpp:19: a end\n"
                             << QStringList{"2026/12/15 19:30:01 Auth.cpp:49: a start", "2026/12/15 19:30:01 Auth.cpp:19: a end"}
                             << QList<int>{QtInfoMsg, QtInfoMsg};
  // Both line endings are cut off, the blank line gives no message, and the last line counts
  // although no line end follows it.
  QTest::newRow("prints") << "InitSocksV2 start=10000 count=100\r\n\nSet_port_session"
                          << QStringList{"InitSocksV2 start=10000 count=100", "Set_port_session"}
                          << QList<int>{QtInfoMsg, QtInfoMsg};
  QTest::newRow("failures") << "Parameter error\nStarted failed:Address in use\nFailed to connect to server111, err:x\n"
                            << QStringList{"Parameter error", "Started failed:Address in use",
                                           "Failed to connect to server111, err:x"}
                            << QList<int>{QtWarningMsg, QtWarningMsg, QtWarningMsg};
  QTest::newRow("nothing") << "\n" << QStringList{} << QList<int>{};
}

void EngineControlTest::engineOutputLevels() {
  QFETCH(QString, output);
  QFETCH(QStringList, lines);
  QFETCH(QList<int>, levels);
  QCOMPARE(engineLines(output), lines);
  QList<int> got;
  // The levels are taken from the expected lines. This is sound because the comparison above ends
  // the test unless engineLines() gave the same ones.
  for (const QString& line : lines) got.append(engineLineLevel(line));
  QCOMPARE(got, levels);
}

ORV_QTEST_MAIN(EngineControlTest)
#include "EngineControlTest.moc"
