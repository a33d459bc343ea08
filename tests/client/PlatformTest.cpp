// The small layers over the operating system: held ports, the free-port search, ending a
// leftover engine by its pid file, the scale factor and the crash trace.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScaleFactor.h"
#include "WindowPlace.h"
#include "TestMain.h"
#include "controller/helpers.h"
#include "platform/CrashHandler.h"
#include "platform/Identity.h"
#include "platform/Ports.h"
#include "platform/Processes.h"

// Checks the operating-system layer in two ways. Pure functions get hand-written tables: routes,
// interfaces, socket tables, port ranges, screen areas and monitor sizes. The rest runs against
// real sockets, child processes, a forked crash and files under the home directory. A slot ending
// in _data fills the rows, and the slot of the same name runs once for each row and fetches its
// columns. The two tests on a leftover engine use one pid file name, so each writes the file again
// before a call that is to end a process.
class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void procNetTableParsing();
  void firstFreePortSearch_data();
  void firstFreePortSearch();
  void heldPortsSeeOurSockets();
  void leftoverEngineIsEndedOnlyWhenItIsOurProgram();
  void leftoverEnginesPortIsFreeOnceItIsEnded();
  void detachedStartGivesTheEnvironmentAndNoInput();
  void scaleFactor_data();
  void scaleFactor();
  void windowPlace_data();
  void windowPlace();
  void fatalSignalWritesATrace();
  void defaultRouteInterface_data();
  void defaultRouteInterface();
  void addressAndMacFromOneInterface_data();
  void addressAndMacFromOneInterface();
};

// Rows are in the layout of /proc/net/route: tab-separated, addresses as hexadecimal in the
// machine's byte order, so 0101A8C0 is 192.168.1.1. A default route has destination and mask
// 00000000. An empty expected name means that no usable default route was found.
void PlatformTest::defaultRouteInterface_data() {
  QTest::addColumn<QByteArray>("table");
  QTest::addColumn<QString>("name");
  const QByteArray header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // docker0 and virbr0 come before eth0 by name, but the default route leaves through eth0.
  QTest::newRow("bridges first") << header +
      "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
      "virbr0\t007AA8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n" << "eth0";
  // Both routes are defaults and up, and wlan0 stands first. The metric decides and not the order
  // of the lines: 100 is less than 600, so enp3s0 is the answer.
  QTest::newRow("lowest metric wins") << header +
      "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" << "enp3s0";
  // Destination and mask are those of a default route, but flags 0002 lack the lowest bit, which
  // marks a route as up. The parser must test that bit, not just the zero destination.
  QTest::newRow("a default route that is down") << header +
      "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" << "";
  QTest::newRow("no default route") << header +
      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" << "";
  // Lines with too few columns, and no header at all, must give an empty name and no read past the
  // end of a split line.
  QTest::newRow("empty or broken") << QByteArray("garbage\nx y\n") << "";
}

void PlatformTest::defaultRouteInterface() {
  QFETCH(QByteArray, table);
  // QTEST compares with the current row's "name" column itself, which is why only the table is
  // fetched here.
  QTEST(platform::defaultRouteInterface(table), "name");
}

// Address and MAC are expected from one and the same interface in each row. A mix, such as the MAC
// of one adapter with the address of another, fails the test.
void PlatformTest::addressAndMacFromOneInterface_data() {
  // An interface is "name state mac address,address", in the order the system lists them; the
  // state is "up", "down" or "lo"; "-" stands for no MAC or no IPv4 address.
  QTest::addColumn<QStringList>("interfaces");
  QTest::addColumn<QString>("defaultRoute");
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("mac");
  const QString lo = QStringLiteral("lo lo - 127.0.0.1");
  const QString eth = QStringLiteral("eth0 up 52:54:00:AA:00:01 192.168.1.20");
  const QString docker = QStringLiteral("docker0 up 02:42:AC:11:00:01 172.17.0.1");
  QTest::newRow("the default route's interface, a bridge first by name")
      << QStringList{lo, eth, docker} << "eth0" << "192.168.1.20" << "52:54:00:AA:00:01";
  // By name enx001122 sorts before eth0, as "en" comes before "et". Its MAC must still not be
  // taken, because it is down and has no address.
  QTest::newRow("a down adapter with a MAC first by name")
      << QStringList{eth, "enx001122 down 00:11:22:33:44:55 -"} << "eth0" << "192.168.1.20"
      << "52:54:00:AA:00:01";
  // bond0 is up and has a MAC but no address, so the search has to go on to eth0 and take both
  // values there.
  QTest::newRow("an interface without IPv4 first by name")
      << QStringList{"bond0 up 0E:00:00:00:00:01 -", eth} << "" << "192.168.1.20"
      << "52:54:00:AA:00:01";
  // The list has eth0 first, yet docker0 is expected: without a default route the order is by
  // name, not the order in which the system lists the interfaces.
  QTest::newRow("no default route: the first by name that has an address")
      << QStringList{eth, docker, lo} << "" << "172.17.0.1" << "02:42:AC:11:00:01";
  // The default route names eth0, which even has an address, but a down interface is passed over
  // and the choice falls back to wlan0.
  QTest::newRow("a default route through an interface that is down")
      << QStringList{"eth0 down 52:54:00:AA:00:01 192.168.1.20", "wlan0 up 60:00:00:00:00:02 10.0.0.5"}
      << "eth0" << "10.0.0.5" << "60:00:00:00:00:02";
  QTest::newRow("the first address of the interface")
      << QStringList{"eth0 up 52:54:00:AA:00:01 192.168.1.20,192.168.1.21"} << "eth0"
      << "192.168.1.20" << "52:54:00:AA:00:01";
  QTest::newRow("a loopback address on another interface is no address")
      << QStringList{"dummy0 up 0A:00:00:00:00:03 127.0.0.2", eth} << "" << "192.168.1.20"
      << "52:54:00:AA:00:01";
  // The MAC stays empty here. Filling it from eth0 would pair the tunnel's address with another
  // interface's hardware.
  QTest::newRow("a tunnel without a MAC carries the address")
      << QStringList{"tun0 up - 10.8.0.2", eth} << "tun0" << "10.8.0.2" << "";
  QTest::newRow("no address anywhere") << QStringList{lo, "eth0 down 52:54:00:AA:00:01 -"} << ""
                                       << "" << "";
}

// Builds the facts from the row's text instead of asking the system, so the choice can be checked
// without the machine's real adapters. Each text needs exactly four parts divided by single
// blanks, as parts 0 to 3 are read unchecked.
void PlatformTest::addressAndMacFromOneInterface() {
  QFETCH(QStringList, interfaces);
  QFETCH(QString, defaultRoute);
  QList<platform::InterfaceFacts> facts;
  for (const QString& text : interfaces) {
    const QStringList part = text.split(QLatin1Char(' '));
    platform::InterfaceFacts nic;
    nic.name = part.at(0);
    // "lo" is not "down", so a loopback interface counts as up and can be ruled out only by its
    // loopback flag.
    nic.up = part.at(1) != QLatin1String("down");
    nic.loopback = part.at(1) == QLatin1String("lo");
    nic.hardwareAddress = part.at(2) == QLatin1String("-") ? QString() : part.at(2);
    // For "-" the address list stays empty. Otherwise the order of the text is kept, which the row
    // with two addresses relies on.
    if (part.at(3) != QLatin1String("-")) nic.ipv4 = part.at(3).split(QLatin1Char(','));
    facts << nic;
  }
  const platform::ChosenInterface chosen = platform::chooseInterface(facts, defaultRoute);
  QTEST(chosen.address, "address");
  QTEST(chosen.hardwareAddress, "mac");
}

void PlatformTest::procNetTableParsing() {
  const QByteArray tcp =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:3039 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1\n"
      "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 2\n"
      "   2: 0100007F:C350 0100007F:3039 01 00000000:00000000 00:00000000 00000000  1000        0 3\n";
  // Ports are the hexadecimal digits after the colon of the local address: 3039 is 12345, 0016 is
  // 22 and C350 is 50000. The third row is an established connection, not a listener, and its port
  // counts as well.
  QCOMPARE(platform::portsInProcNetTable(tcp), (QSet<int>{0x3039, 22, 0xC350}));
  const QByteArray tcp6 =
      "  sl  local_address                         remote_address                        st\n"
      "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A\n"
      "garbage line\n";
  // The IPv6 address is 32 digits long, so the port cannot be read at a fixed column; 1F90 is
  // 8080. The line without an address is skipped and does not end the parsing.
  QCOMPARE(platform::portsInProcNetTable(tcp6), QSet<int>{8080});
  QVERIFY(platform::portsInProcNetTable("header only\n").isEmpty());
}

// The range takes in low and leaves out high, and 0 stands for "no free port". So 998 to 1000 with
// 998 and 999 held gives 0, although 1000 itself is not held.
void PlatformTest::firstFreePortSearch_data() {
  QTest::addColumn<int>("low");
  QTest::addColumn<int>("high");
  QTest::addColumn<QSet<int>>("held");
  QTest::addColumn<int>("expected");
  QTest::newRow("first free") << 100 << 1000 << QSet<int>{100, 101} << 102;
  QTest::newRow("nothing held") << 300 << 1000 << QSet<int>{} << 300;
  QTest::newRow("high is exclusive") << 998 << 1000 << QSet<int>{998, 999} << 0;
  QTest::newRow("empty range") << 500 << 500 << QSet<int>{} << 0;
}

void PlatformTest::firstFreePortSearch() {
  QFETCH(int, low);
  QFETCH(int, high);
  QFETCH(QSet<int>, held);
  QFETCH(int, expected);
  QCOMPARE(platform::firstFreePort(low, high, held), expected);
}

void PlatformTest::heldPortsSeeOurSockets() {
  QUdpSocket udp;
  // Port 0 lets the system pick, so the test cannot collide with a port in use.
  QVERIFY(udp.bind(QHostAddress(QStringLiteral("127.8.0.1")), 0));
  QTcpServer tcp;
  QVERIFY(tcp.listen(QHostAddress(QStringLiteral("127.8.0.1")), 0));
  QVERIFY(platform::heldPorts(platform::Transport::udp).contains(udp.localPort()));
  QVERIFY(platform::heldPorts(platform::Transport::tcp).contains(tcp.serverPort()));

  // The controller's searches run above the privileged ports and pass over a port that is held:
  // the test holds one of that range itself, so no program beside it can change the answer.
  QUdpSocket held;
  int heldPort = 10100;
  while (heldPort < 11000 && !held.bind(QHostAddress::LocalHost, quint16(heldPort))) ++heldPort;
  // The loop also ends when it reaches 11000 without a successful bind, so the socket's state has
  // to be checked before heldPort means anything.
  QVERIFY2(held.state() == QAbstractSocket::BoundState, "no UDP port of 10100-10999 to hold");
  QVERIFY(platform::heldPorts(platform::Transport::udp).contains(heldPort));
  // The arguments are offsets from 10000 with the upper one left out. With 10100 held the call is
  // (100, 101), a range of that single port, and the answer is 0.
  QCOMPARE(firstFreeUdpPort(heldPort - 10000, heldPort - 10000 + 1), 0);
  const int port = firstFreeUdpPort(100, 1000);
  QVERIFY(port >= 10100 && port < 11000);
  QVERIFY(port != heldPort);
}

void PlatformTest::detachedStartGivesTheEnvironmentAndNoInput() {
  const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
  QVERIFY(!shell.isEmpty());
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("out"));
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("ORV_SESSION_ID"), QStringLiteral("sid-1"));
  // The program reads one line: from the null device it gets none, never the test's own input.
  const QStringList arguments{QStringLiteral("-c"),
                              QStringLiteral("read line; echo \"[$line][$ORV_SESSION_ID]\" > %1").arg(out)};
  qint64 pid = 0;
  // A bare program name is refused, with no search along PATH. The caller has to pass a full path,
  // as the next line does.
  QVERIFY(!platform::startDetachedProgram(QStringLiteral("sh"), arguments, environment, &pid));
  QVERIFY(platform::startDetachedProgram(shell, arguments, environment, &pid));
  QVERIFY(pid > 1);
  QFile file(out);
  // The shell creates the output file empty before echo writes to it, so the wait is for content
  // and not for the file's existence.
  QTRY_VERIFY_WITH_TIMEOUT(file.size() > 0, 5000);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The first pair of brackets is empty because read met the end of input at once. The second
  // shows that the variable reached the program.
  QCOMPARE(file.readAll(), QByteArray("[][sid-1]\n"));
}

void PlatformTest::leftoverEngineIsEndedOnlyWhenItIsOurProgram() {
  const QString sleepPath = QStandardPaths::findExecutable(QStringLiteral("sleep"));
  QVERIFY(!sleepPath.isEmpty());
  const QString name = QStringLiteral("FakeEngine.exe");

  QCOMPARE(platform::siblingProgramPath(QStringLiteral("/opt/bin"), name), QStringLiteral("/opt/bin/FakeEngine"));
  // killLeftover gives 1 when it ended nothing and 0 when it ended the process. This first call
  // needs a runtime directory with no pid file of that name in it.
  QCOMPARE(platform::killLeftover(name, sleepPath), 1);  // no pid file

  QProcess other;
  other.start(sleepPath, {QStringLiteral("30")});
  QVERIFY(other.waitForStarted());

  // A pid file naming a process of another program leaves that process alone.
  QVERIFY(platform::writePidFile(name, other.processId()));
  // The pid file names a running sleep, while the expected program is "true". The process must
  // survive, but the pid file is removed all the same, so it has to be written again below.
  QCOMPARE(platform::killLeftover(name, QStandardPaths::findExecutable(QStringLiteral("true"))), 1);
  QCOMPARE(other.state(), QProcess::Running);
  QVERIFY(!QFile::exists(platform::pidFilePath(name)));

  QVERIFY(platform::writePidFile(name, other.processId()));
  QCOMPARE(platform::killLeftover(name, sleepPath), 0);
  QVERIFY(other.waitForFinished(5000));
  // QProcess reports CrashExit for a process ended by a signal. A normal exit would mean that
  // sleep had ended by itself.
  QCOMPARE(other.exitStatus(), QProcess::CrashExit);
  QVERIFY(!QFile::exists(platform::pidFilePath(name)));

  // An engine whose program file was replaced since it started is still ours.
  const QString copy = QDir::homePath() + QStringLiteral("/bin/FakeEngine");
  QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/bin")));
  QVERIFY(QFile::copy(sleepPath, copy));
  QProcess replaced;
  replaced.start(copy, {QStringLiteral("30")});
  QVERIFY(replaced.waitForStarted());
  // Linux marks the program path of a running process as deleted once its file is unlinked, and
  // the new copy is a different file at the old path. A plain comparison of paths or files would
  // therefore take this engine for a foreign one.
  QVERIFY(QFile::remove(copy));
  QVERIFY(QFile::copy(sleepPath, copy));
  QVERIFY(platform::writePidFile(name, replaced.processId()));
  QCOMPARE(platform::killLeftover(name, copy), 0);
  QVERIFY(replaced.waitForFinished(5000));

  // A stale pid file of a process that has ended.
  QVERIFY(platform::writePidFile(name, other.processId()));
  // The process ended and was waited for further up, so the number in the file names no live
  // process and nothing is ended.
  QCOMPARE(platform::killLeftover(name, sleepPath), 1);
  QVERIFY(platform::pidFilePath(name).startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

// The next engine listens on the ports the killed one held: when killLeftover returns they are
// free. The stand-in holds many files and opens its listener last, so that closing them all at
// its death takes a while after its program has already gone.
void PlatformTest::leftoverEnginesPortIsFreeOnceItIsEnded() {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString name = QStringLiteral("FakeEngine.exe");
  // With a descriptor limit of 1000000 the script makes 999936 duplicates and leaves 64 free for
  // the listener and Python itself. Where the limit cannot be raised that far, it uses the hard
  // limit.
  const QString script = QStringLiteral(R"(
import os, resource, socket, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
try:
    resource.setrlimit(resource.RLIMIT_NOFILE, (1000000, max(hard, 1000000)))
except (ValueError, OSError):
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
count = resource.getrlimit(resource.RLIMIT_NOFILE)[0]
null = os.open("/dev/null", os.O_RDONLY)
for _ in range(count - 64):
    os.dup(null)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen()
print(listener.getsockname()[1], flush=True)
time.sleep(60)
)");
  for (int round = 0; round < 3; ++round) {
    QProcess engine;
    engine.start(python, {QStringLiteral("-c"), script});
    QVERIFY(engine.waitForStarted());
    // The port is printed only after listen, so a readable line also says that the listener is up.
    // Filling the descriptor table comes first, hence the long wait.
    QVERIFY(engine.waitForReadyRead(30000));
    const quint16 port = quint16(engine.readLine().trimmed().toUInt());
    QVERIFY(port != 0);
    QVERIFY(platform::writePidFile(name, engine.processId()));
    QCOMPARE(platform::killLeftover(name, python), 0);
    QTcpServer next;
    // There is one attempt and no retry: a port still held at the moment killLeftover returns must
    // fail the test.
    QVERIFY2(next.listen(QHostAddress::LocalHost, port), qPrintable(next.errorString()));
    next.close();
    QVERIFY(engine.waitForFinished(5000));
  }
}

// The main window (1408 x 870) on the available areas of common screens, panels included.
void PlatformTest::windowPlace_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QPoint>("place");
  // The window is centred: (1920 - 1408) / 2 is 256 and (1080 - 870) / 2 is 105.
  QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QPoint(256, 105);
  QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QPoint(96, 65);
  // The area's own origin is added to the centring: 32 + (968 - 870) / 2 gives 81.
  QTest::newRow("top panel") << QRect(0, 32, 1600, 968) << QPoint(96, 81);
  QTest::newRow("2560x1440, second screen") << QRect(1920, 0, 2560, 1440) << QPoint(1920 + 576, 285);
  // Both differences are negative here. Centring would put the title bar off the screen, so the
  // window goes to the area's top left corner.
  QTest::newRow("1366x768: too small both ways") << QRect(0, 0, 1366, 768) << QPoint(0, 0);
  // Each direction is decided by itself: across there is room, (1440 - 1408) / 2 is 16, while 741
  // is less than 870 and y stays at the panel's edge, 27.
  QTest::newRow("1440x768 under a panel: too low only") << QRect(0, 27, 1440, 741) << QPoint(16, 27);
  QTest::newRow("exactly fits") << QRect(10, 20, 1408, 870) << QPoint(10, 20);
}

void PlatformTest::windowPlace() {
  QFETCH(QRect, available);
  QFETCH(QPoint, place);
  // The leading colons are needed, as the test slot of the same name hides the free function
  // inside this class.
  QCOMPARE(::windowPlace(available, QSize(1408, 870)), place);
}

void PlatformTest::scaleFactor_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<double>("factor");
  QTest::newRow("1920x1080") << 1920 << 1080 << 1.0;
  QTest::newRow("2560x1440") << 2560 << 1440 << 2560 / 1920.0;
  // The smaller of the two ratios counts: 3840 / 1920 is 2, but 1200 / 1080 is about 1.11. In the
  // next row the height ratio of 1 holds the factor down in the same way.
  QTest::newRow("3840x1200") << 3840 << 1200 << 1200 / 1080.0;
  QTest::newRow("wider only") << 3840 << 1080 << 1.0;
  // Sizes of -1 must not reach the factor as a negative or tiny number; it stays at 1.
  QTest::newRow("no monitor") << -1 << -1 << 1.0;
}

void PlatformTest::scaleFactor() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(double, factor);
  QCOMPARE(scaleFactorFor(width, height), factor);
}

void PlatformTest::fatalSignalWritesATrace() {
  const QString folder = QDir::homePath() + QStringLiteral("/crashesV2.1.7");
  // The crash happens in a forked child, so the test program lives on to read the trace. The
  // child's _exit is reached only if the signal did not end it, and then the check of WIFSIGNALED
  // fails.
  const pid_t child = ::fork();
  if (child == 0) {
    platform::installCrashHandler(folder, QDir::homePath());
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  int status = 0;
  QCOMPARE(::waitpid(child, &status, 0), child);
  QVERIFY(WIFSIGNALED(status));
  // The handler must let the process die of the original signal after writing, so that a parent
  // still sees SIGSEGV and not an ordinary exit.
  QCOMPARE(WTERMSIG(status), SIGSEGV);
  const QStringList traces = QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
  // Exactly one trace is expected, so the folder must hold none from an earlier run.
  QCOMPARE(traces.size(), 1);
  QFile trace(folder + QLatin1Char('/') + traces.first());
  QVERIFY(trace.open(QIODevice::ReadOnly));
  const QByteArray text = trace.readAll();
  QVERIFY(text.startsWith("fatal signal 11\n"));
  QVERIFY(text.count('\n') > 2);  // frames follow
}

ORV_QTEST_MAIN(PlatformTest)
#include "PlatformTest.moc"
