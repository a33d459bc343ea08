// The application proxy against the fake driver program (tests/fakes/driver.py): the driver's
// 17 values, its answers and states, the order of the commands, replies that are not the
// driver's, the stop with and without the engine, and the driver known by id and start time.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QUdpSocket>

#include "FakeEngine.h"
#include "PortInfo.h"
#include "ProcessInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "platform/ProcessIdentity.h"
#include "platform/Processes.h"

namespace {

// Drives the shared Controller against a scripted driver executable and judges it mainly by a log
// of JSON lines that the script leaves in the driver folder. A driver case writes the script's
// settings with installDriver, launches it through startDriver or startProgramProxyThread, acts
// through Controller, then reads the log back through events and commands. Settings must be in
// place before the launch, and installing them also wipes the log of the run before. Because one
// Controller serves the whole run, init and cleanup reset its program lists, ports and flags
// around each case. Answers arrive asynchronously, so results are polled with qWaitFor, which
// keeps the event loop turning for queued signals.
Controller* controller() { return Controller::getInstance(); }

QString driverFolder() { return controller()->programProxy.dirverPath; }

// The fake driver linked into the driver folder, with its settings.
void installDriver(QJsonObject config) {
  QDir().mkpath(driverFolder());
  const QString link = driverFolder() + QStringLiteral("/ORV_Driver");
  // QFile::link does not replace an existing name, so the link left by an earlier case has to go
  // first.
  QFile::remove(link);
  QFile::link(qEnvironmentVariable("ORV_FAKES_DIR") + QStringLiteral("/driver.py"), link);
  // The script gets the key the controller itself uses. Being inserted last, it replaces any "key"
  // entry in the settings a case passes in.
  config.insert(QStringLiteral("key"), controller()->programProxy.driverKey);
  QFile settings(driverFolder() + QStringLiteral("/fake-driver.json"));
  settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
  settings.write(QJsonDocument(config).toJson());
  // Without this, start events of an earlier run would be counted and the checks for exactly one
  // start would fail. The settings may still sit in the write buffer here; they are flushed when
  // the QFile is destroyed on return.
  QFile::remove(driverFolder() + QStringLiteral("/fake-driver.jsonl"));
}

// Reads the whole log afresh on each call, so it can be polled. A log that does not exist yet
// gives an empty list, and a half-written line parses to an empty object, which matches none of
// the event kinds asked for.
QList<QJsonObject> record() {
  QList<QJsonObject> entries;
  QFile file(driverFolder() + QStringLiteral("/fake-driver.jsonl"));
  if (!file.open(QIODevice::ReadOnly)) return entries;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) entries << QJsonDocument::fromJson(line).object();
  return entries;
}

// Keeps the order of the log. The result may be empty, so a caller that uses first() must know
// that such an event has already been logged.
QList<QJsonObject> events(const QString& kind) {
  QList<QJsonObject> found;
  for (const QJsonObject& entry : record())
    if (entry.value(QStringLiteral("event")).toString() == kind) found << entry;
  return found;
}

// The texts come in the order the driver logged them, which is what the comparisons of command
// order rest on.
QStringList commands() {
  QStringList texts;
  for (const QJsonObject& entry : events(QStringLiteral("command")))
    texts << entry.value(QStringLiteral("text")).toString();
  return texts;
}

// Fills both lists directly instead of going through addPrograme, which would also report a
// status. The id is the list's length before the append: the first program gets 0, the second 1.
// The list holds the raw pointer until clearPrograms or delPrograme takes it out.
void addProgram(const QString& name) {
  auto* program = new ProcessInfo();
  program->setId(int(controller()->programProxy.processInfoList.size()));
  program->setName(name);
  program->setPath(QStringLiteral("/opt/tools/") + name);
  controller()->programProxy.processInfoList << program;
  controller()->programProxy.processNameList << name;
}

// qDeleteAll frees the objects but leaves their pointers in the list, so the clear must follow at
// once.
void clearPrograms() {
  qDeleteAll(controller()->programProxy.processInfoList);
  controller()->programProxy.processInfoList.clear();
  controller()->programProxy.processNameList.clear();
}

// Starts the driver and waits for it to name its command port.
bool startDriver() {
  controller()->startProgramProxyThread();
  // Zero means that no command port is known yet. This works only because cleanup sets the port
  // back to zero; one left from an earlier case would end the wait at once.
  return QTest::qWaitFor([] { return controller()->programProxy.sendUdpPort != 0; }, 10000);
}

// Both conditions must hold in the same poll: the running flag is down and the process check finds
// no driver. Gives false after ten seconds.
bool driverEnded() {
  return QTest::qWaitFor([] { return !controller()->getIsDriverRun() && !controller()->checkDriverStatus(); },
                         10000);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after every data row; a slot ending in _data supplies the rows of the slot it is named after.
// Since Q_OBJECT stands in a .cpp file, the generated .moc has to be included at the end.
class ProgramProxyTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void programListFileIsIndentedAndEnciphered();
  void driverCallsWithoutTheDriver();
  void startsOnlyPlainNamesOfTheClientFolder();
  void commandOutputDropsTheLastWord();
  void theSeventeenValues_data();
  void theSeventeenValues();
  void answersAndTheirStates();
  void commandsBeforeTheCommandPortKeepTheirOrder();
  void repliesFromElsewhereAreIgnored();
  void commandPortOnlyFromAJsonString_data();
  void commandPortOnlyFromAJsonString();
  void aDriverThatIgnoresExitIsEnded();
  void aDriverThatDiesEndsTheReplyLoop();
  void theIdentityFileCountsOnlyThatProcess();
  void stopWithTheEngineStopped();
  void stopWithTheEngineRunning();
};

// Empty lists make addProgram number from 0 again. The fixed user name gives the saved files the
// alice prefix that stopWithTheEngineStopped looks for.
void ProgramProxyTest::init() {
  clearPrograms();
  UserInfo::getInstance()->userName = QStringLiteral("alice");
}

// Also runs after a failed check, which leaves its case early with the driver perhaps still alive.
// The loop is told to stop and given time to finish before the fields are reset, because a loop
// still running could write to them again.
void ProgramProxyTest::cleanup() {
  // No driver outlives its case.
  controller()->programProxy.driverLoopStop = true;
  controller()->endDriver();
  QTest::qWaitFor([] { return !controller()->getIsDriverRun(); }, 3000);
  QThreadPool::globalInstance()->waitForDone(3000);
  QTest::qWait(20);  // the loop's last queued status
  controller()->programProxy.isDriverRun = false;
  controller()->programProxy.sendUdpPort = 0;
  // Commands held back for a port that never became known would otherwise go to the next case's
  // driver.
  controller()->programProxy.pendingCommands.clear();
}

void ProgramProxyTest::programListFileIsIndentedAndEnciphered() {
  Controller* c = controller();
  // The ids become 0, 1 and 2. The repeated name shows that names are not unique keys, and the
  // non-Latin one must survive the round trip through the file.
  for (const QString& name : {QStringLiteral("app"), QStringLiteral("二"), QStringLiteral("app")}) addProgram(name);
  auto* addTile = new ProcessInfo();
  addTile->setId(-1);
  addTile->setName(QStringLiteral("add"));
  c->programProxy.processInfoList << addTile;
  const QString file = c->files.cacheFilePath + QStringLiteral("/alice_progameList.json");
  QVERIFY(c->saveProgramList(QStringLiteral("alice_progameList.json")));
  // The mask covers the group and other bits of QFileDevice::Permissions, so only the owner may
  // have access.
  QCOMPARE(QFile(file).permissions() & 0x0077, QFileDevice::Permissions());
  const auto readBack = [&] {
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly)) return QByteArray();
    return c->files.payloadCipher.decrypt(stored.readAll());
  };
  const QByteArray text = readBack();
  // Four spaces before the brace and eight before the key are the indented layout of
  // QJsonDocument; compact output would fail here.
  QVERIFY(text.contains("\n    {\n        \"id\": 1,"));
  QJsonArray programs = QJsonDocument::fromJson(text).array();
  QCOMPARE(programs.size(), 3);  // the add tile is never saved
  QCOMPARE(programs.at(1).toObject(),
           (QJsonObject{{"id", 1}, {"image", ""}, {"name", "二"}, {"parm", ""}, {"path", "/opt/tools/二"}}));

  // Removal takes the first entry of the name, in both lists, and rewrites the file.
  c->delPrograme(QStringLiteral("app"));
  programs = QJsonDocument::fromJson(readBack()).array();
  QCOMPARE(programs.size(), 2);
  QCOMPARE(programs.at(0).toObject().value("name").toString(), QStringLiteral("二"));
  // Ids are not renumbered: the second "app" was given 2 and keeps it, although it now stands at
  // index 1.
  QCOMPARE(programs.at(1).toObject().value("id").toInt(), 2);
  QCOMPARE(c->programProxy.processNameList, (QStringList{"二", "app"}));
  // An unknown name removes nothing. Of the four entries one "app" is gone, which leaves two
  // programs and the add tile.
  c->delPrograme(QStringLiteral("missing"));
  QCOMPARE(c->getProcessInfoList().size(), 3);

  // A user name that would leave the folder names no file.
  QVERIFY(!c->saveProgramList(QStringLiteral("../x_progameList.json")));
  QVERIFY(!QFile::exists(c->files.cacheFilePath + QStringLiteral("/../x_progameList.json")));
}

void ProgramProxyTest::driverCallsWithoutTheDriver() {
  Controller* c = controller();
  QFile::remove(driverFolder() + QStringLiteral("/ORV_Driver"));
  QVERIFY(!c->sendDriverCommand(QStringLiteral("Exit")));
  QVERIFY(!c->runProgramProxy());
  QVERIFY(!c->getIsDriverRun());
  // The reply loop ends at once when the driver cannot start, and a later start may try again.
  c->programProxy.driverStarting = true;
  // Called directly rather than through startProgramProxyThread, so the checks below run only once
  // it has returned. A loop that kept waiting for replies would hang the case here.
  c->startProgramProxy();
  QVERIFY(c->programProxy.uiUdpPort > 0);
  QVERIFY(!c->getIsDriverRun());
  QVERIFY(!c->programProxy.driverStarting);
}

// "/bin/sh" exists on an ordinary Unix system, so its refusal must come from the form of the name,
// not from a missing file; "missing-program" covers the latter.
void ProgramProxyTest::startsOnlyPlainNamesOfTheClientFolder() {
  Controller* c = controller();
  for (const QString& name : {QString(), QStringLiteral("missing-program"), QStringLiteral("../bin/sh"),
                              QStringLiteral("/bin/sh"), QStringLiteral("..")})
    QVERIFY2(!c->runProgrameAsUAC(name), qPrintable(name));
}

void ProgramProxyTest::commandOutputDropsTheLastWord() {
  Controller* c = controller();
  // The word dropped is the last one of the command, whatever its case: both "world" and "WORLD"
  // are gone from the expected text. In the next call that word is a\r\nb with literal
  // backslashes, which the output does not contain, so nothing is dropped and the line break
  // becomes one space.
  QCOMPARE(c->getCommandOutput(QStringLiteral("echo Hello  world WORLD")), QStringLiteral("Hello"));
  QCOMPARE(c->getCommandOutput(QStringLiteral("printf a\\r\\nb")), QStringLiteral("a b"));
  QCOMPARE(c->getCommandOutput(QStringLiteral("/nonexistent/tasklist.exe")), QString());
}

// Each name is followed by a comma, the last one too, so two programs give "firefox,curl," and
// none gives an empty text.
void ProgramProxyTest::theSeventeenValues_data() {
  QTest::addColumn<QStringList>("programs");
  QTest::addColumn<QString>("names");
  QTest::newRow("no program") << QStringList() << QString();
  QTest::newRow("two programs") << QStringList{"firefox", "curl"} << QStringLiteral("firefox,curl,");
}

void ProgramProxyTest::theSeventeenValues() {
  QFETCH(QStringList, programs);
  QFETCH(QString, names);
  Controller* c = controller();
  // The programs and the port must be set before the start, because the values are handed over at
  // launch.
  for (const QString& name : programs) addProgram(name);
  c->engine.programPort = 10321;
  installDriver({});
  QVERIFY(startDriver());
  const QList<QJsonObject> starts = events(QStringLiteral("start"));
  QCOMPARE(starts.size(), 1);
  const QJsonArray values = starts.first().value(QStringLiteral("values")).toArray();
  const QJsonObject plain = starts.first().value(QStringLiteral("plain")).toObject();
  QCOMPARE(values.size(), 17);
  // A star marks a value that is checked separately through "plain". Those keys count from one
  // while this list counts from zero: the star at index 3 is key "4", the one at index 14 is key
  // "15".
  const QStringList fixed{"SOCK5", "", "", "*", "", "*", "*", "10086", "0", "*", "true", "*", "true", "true", "*",
                          "false", "false"};
  for (int i = 0; i < 17; ++i)
    if (fixed.at(i) != QLatin1String("*")) QCOMPARE(values.at(i).toString(), fixed.at(i));
  QCOMPARE(plain.value("4").toString(), QStringLiteral("127.0.0.1:10321"));
  QCOMPARE(plain.value("6").toString(), names);
  QVERIFY(!values.at(5).toString().isEmpty());  // the empty list is enciphered too
  QCOMPARE(plain.value("7").toString(), QString::number(c->programProxy.uiUdpPort));
  QCOMPARE(plain.value("10").toString(), QString());
  const QString chat = plain.value("12").toString();
  // The long list is pinned by its shape: 501 characters, and 31 commas that make 32 parts. A
  // repeated name and the runs of spaces must be kept. QString::count includes overlapping
  // matches, so a run of 13 spaces would count twice.
  QCOMPARE(chat.size(), 501);
  QCOMPARE(chat.split(QLatin1Char(',')).size(), 32);
  QCOMPARE(chat.count(QStringLiteral("QQExternal.exe,")), 2);
  QCOMPARE(chat.count(QString(12, QLatin1Char(' '))), 3);
  QVERIFY(chat.startsWith(QStringLiteral("AiDenoiserServer.exe,auclt.exe,")));
  QVERIFY(chat.endsWith(QStringLiteral(",QQUninst.exe,txupd.exe")));
  QCOMPARE(plain.value("15").toString(), c->programProxy.driverWebHost);
  c->stopProgramProxy();
  QVERIFY(driverEnded());
}

void ProgramProxyTest::answersAndTheirStates() {
  Controller* c = controller();
  QSignalSpy status(c, &Controller::programProxyStatus);
  QList<QThread*> threads;
  // Declared after the thread list, so it is destroyed first and takes the connection with it. The
  // controller outlives this case and must not keep a lambda that refers to a dead list.
  QObject receiver;
  connect(c, &Controller::programProxyStatus, &receiver, [&threads] { threads << QThread::currentThread(); });
  installDriver({});
  QVERIFY(!c->getIsDriverRun());
  QVERIFY(startDriver());
  QVERIFY(c->getIsDriverRun());
  QVERIFY(c->checkDriverStatus());
  // The list's own changes reach the running driver.
  const QString tool = QDir::homePath() + QStringLiteral("/tools/curl");
  QDir().mkpath(QFileInfo(tool).absolutePath());
  QFile file(tool);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n");
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  // Adding takes the text of a file URL, but the command carries only the file name; deleting
  // takes that name.
  c->addPrograme(QUrl::fromLocalFile(tool).toString());
  c->delPrograme(QStringLiteral("curl"));
  // The start, add and delete reports are awaited before the stop, so that the stop's own report
  // is the fourth.
  QVERIFY(QTest::qWaitFor([&status] { return status.size() >= 3; }, 5000));
  c->stopProgramProxy();
  QVERIFY(driverEnded());
  QVERIFY(QTest::qWaitFor([&status] { return status.size() >= 4; }, 5000));
  QStringList messages;
  for (const QList<QVariant>& call : qAsConst(status)) messages << call.at(0).toString();
  QCOMPARE(messages, (QStringList{"Start program success!", "Add program success!", "Delete program success!",
                                  "Strop program success!"}));
  for (QThread* thread : qAsConst(threads)) QCOMPARE(thread, QThread::currentThread());
  QCOMPARE(commands(), (QStringList{"ADD curl", "DELETE curl", "Exit"}));
  // Once it has ended, nothing is sent.
  QVERIFY(!c->sendDriverCommand(QStringLiteral("ADD late")));
}

void ProgramProxyTest::commandsBeforeTheCommandPortKeepTheirOrder() {
  Controller* c = controller();
  // The delay opens a gap between the driver's start event and its command port, and the commands
  // below are issued in that gap.
  installDriver({{"listen_delay", 1.5}});
  c->startProgramProxyThread();
  // A second start while the first is under way launches no second driver.
  c->startProgramProxyThread();
  QVERIFY(QTest::qWaitFor([] { return !events(QStringLiteral("start")).isEmpty(); }, 10000));
  c->startProgramProxyThread();
  QCOMPARE(c->programProxy.sendUdpPort.load(), 0);
  // False means not sent now, not lost: this command and the next two are held and delivered, in
  // order, once the port is known.
  QVERIFY(!c->sendDriverCommand(QStringLiteral("ADD a")));
  QVERIFY(!c->sendDriverCommand(QStringLiteral("ADD b")));
  QVERIFY(!c->sendDriverCommand(QStringLiteral("DELETE a")));
  // An early Exit is not held back. It is absent from the expected list, and delivering it would
  // have ended the driver before "ADD c".
  QVERIFY(!c->sendDriverCommand(QStringLiteral("Exit")));
  QVERIFY(QTest::qWaitFor([] { return controller()->programProxy.sendUdpPort != 0; }, 10000));
  QVERIFY(c->sendDriverCommand(QStringLiteral("ADD c")));
  QVERIFY(QTest::qWaitFor([] { return commands().size() >= 4; }, 5000));
  // The held commands must come before "ADD c", which was sent directly as soon as the port was
  // known.
  QCOMPARE(commands(), (QStringList{"ADD a", "ADD b", "DELETE a", "ADD c"}));
  for (const QJsonObject& entry : events(QStringLiteral("command")))
    QVERIFY(!entry.value(QStringLiteral("before_listen")).toBool());
  QCOMPARE(events(QStringLiteral("start")).size(), 1);
  c->stopProgramProxy();
  QVERIFY(driverEnded());
}

void ProgramProxyTest::repliesFromElsewhereAreIgnored() {
  Controller* c = controller();
  installDriver({{"forge", true}});
  QVERIFY(startDriver());
  const int commandPort = events(QStringLiteral("start")).first().value(QStringLiteral("command_port")).toInt();
  // The port must be the one the real driver logged for itself, not one named by a datagram from
  // elsewhere.
  QCOMPARE(c->programProxy.sendUdpPort.load(), commandPort);
  // A forged end after the command port is known: still running, commands still reach the driver.
  QTest::qWait(600);
  {
    // An unbound socket sends from a port the system picks. The datagram thus comes from the
    // loopback address, as the driver's may, and only the source port tells them apart.
    QUdpSocket forger;
    forger.writeDatagram(QByteArray("{\"state\":\"exitOK\"}"), QHostAddress::LocalHost,
                         quint16(c->programProxy.uiUdpPort.load()));
    QTest::qWait(400);
  }
  QVERIFY(c->getIsDriverRun());
  QVERIFY(c->sendDriverCommand(QStringLiteral("ADD curl")));
  QVERIFY(QTest::qWaitFor([] { return commands().contains(QStringLiteral("ADD curl")); }, 5000));
  c->stopProgramProxy();
  QVERIFY(driverEnded());
}

// In the first row the port arrives as a JSON number and must stay unknown. In the second a reply
// that fills 512 bytes with no closing NUL must still be read.
void ProgramProxyTest::commandPortOnlyFromAJsonString_data() {
  QTest::addColumn<QJsonObject>("config");
  QTest::addColumn<bool>("portKnown");
  QTest::newRow("a number") << QJsonObject{{"port_number", true}} << false;
  QTest::newRow("512 bytes without NUL") << QJsonObject{{"long_reply", true}} << true;
}

void ProgramProxyTest::commandPortOnlyFromAJsonString() {
  QFETCH(QJsonObject, config);
  QFETCH(bool, portKnown);
  Controller* c = controller();
  installDriver(config);
  c->startProgramProxyThread();
  // startDriver would not do here: it waits for the command port, which in the first row never
  // becomes known.
  QVERIFY(QTest::qWaitFor([] { return controller()->getIsDriverRun(); }, 10000));
  // A port that stays unknown cannot be polled for, so the replies get a fixed time to arrive.
  QTest::qWait(800);
  QCOMPARE(c->programProxy.sendUdpPort != 0, portKnown);
  QCOMPARE(c->sendDriverCommand(QStringLiteral("Exit")), portKnown);
  // In the other row Exit was not sent, so the driver is still running and is left to cleanup.
  if (portKnown) QVERIFY(driverEnded());
}

void ProgramProxyTest::aDriverThatIgnoresExitIsEnded() {
  Controller* c = controller();
  installDriver({{"ignore_exit", true}});
  QVERIFY(startDriver());
  c->stopProgramProxy();
  QTest::qWait(600);
  QVERIFY(c->checkDriverStatus());
  const qint64 pid = events(QStringLiteral("start")).first().value(QStringLiteral("pid")).toVariant().toLongLong();
  c->endDriver();
  // Checked without a wait, so endDriver must not return before the process is gone. The reply
  // loop may notice later, which is why the running flag is polled below.
  QVERIFY(!c->checkDriverStatus());
  QVERIFY(platform::identifyProcess(pid).isNull());
  QVERIFY(QTest::qWaitFor([] { return !controller()->getIsDriverRun(); }, 3000));
}

void ProgramProxyTest::aDriverThatDiesEndsTheReplyLoop() {
  Controller* c = controller();
  installDriver({{"die", true}});
  c->startProgramProxyThread();
  QVERIFY(QTest::qWaitFor([] { return !events(QStringLiteral("died")).isEmpty(); }, 10000));
  // No Exit was sent, so the loop has to notice the death by itself rather than through an answer
  // to a command.
  QVERIFY(driverEnded());
  // A later start may try again.
  installDriver({});
  QVERIFY(startDriver());
  c->stopProgramProxy();
  QVERIFY(driverEnded());
}

void ProgramProxyTest::theIdentityFileCountsOnlyThatProcess() {
  Controller* c = controller();
  const QString exe = c->programProxy.driverExeName;
  // The test process plays the driver because it is certain to be alive and its identity can be
  // read.
  const platform::ProcessIdentity self = platform::identifyProcess(QCoreApplication::applicationPid());
  QVERIFY(!self.isNull());
  // This very process counts; the same id with another start time (a reused id) never does.
  QVERIFY(platform::writeIdentityFile(exe, self));
  QVERIFY(c->checkDriverStatus());
  QVERIFY(platform::writeIdentityFile(exe, {self.pid, self.startTime + 1}));
  QVERIFY(!c->checkDriverStatus());
  c->endDriver();  // must not touch this process
  QFile garbage(platform::pidFilePath(exe));
  QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The id of a living process, but with no start time beside it, must not count as the driver.
  garbage.write(QByteArray::number(self.pid) + '\n');
  garbage.close();
  QVERIFY(!c->checkDriverStatus());
  platform::removePidFile(exe);
  QVERIFY(!c->checkDriverStatus());
}

void ProgramProxyTest::stopWithTheEngineStopped() {
  Controller* c = controller();
  // With the engine stopped, the stop must release the port entry itself: the entry whose port
  // equals programPort is set unused and loses its plan type and line.
  c->engine.isStart = false;
  c->engine.programPort = 10322;
  auto* entry = new PortInfo();
  entry->setPort(10322);
  entry->setUsed(true);
  entry->setPlanType(QStringLiteral("s5"));
  QSharedPointer<ProxyServerInfo> line(new ProxyServerInfo());
  line->setBindPort(10322);
  // The local shared pointer keeps the line alive after the entry lets go of it, so its bind port
  // can still be read at the end.
  entry->holdLine(line);
  c->ports.portInfoList << entry;
  const auto listFiles = [c] {
    return QDir(c->files.cacheFilePath).entryList({QStringLiteral("alice*")}, QDir::Files);
  };
  // Files left by earlier cases carry the same prefix; with them gone, one found after the stop
  // must have been saved during this case.
  for (const QString& name : listFiles()) QFile::remove(c->files.cacheFilePath + QLatin1Char('/') + name);
  installDriver({});
  QVERIFY(startDriver());
  c->stopProgramProxy();
  QVERIFY(driverEnded());
  QCOMPARE(commands(), QStringList{"Exit"});
  QVERIFY(!entry->getUsed());
  QCOMPARE(entry->getPlanType(), QString());
  QCOMPARE(entry->getLineInfo(), nullptr);
  QCOMPARE(line->getBindPort(), 0);
  QVERIFY2(!listFiles().isEmpty(), "the today list was not saved");
  // The list holds raw pointers and outlives this case, so the entry is taken out before it is
  // deleted.
  c->ports.portInfoList.removeOne(entry);
  delete entry;
}

void ProgramProxyTest::stopWithTheEngineRunning() {
  Controller* c = controller();
  FakeEngine engine(QHostAddress(QStringLiteral("127.0.0.1")));
  QVERIFY(engine.listening());
  // The answer and the base address must be in place before the stop, which sends its request
  // there.
  engine.answer(c->addresses.delPortSessionRoute.toUtf8(), "{\"code\":0,\"msg\":\"ok\"}");
  c->addresses.localApiBase = engine.base();
  c->engine.isStart = true;
  c->engine.programPort = 10323;
  auto* entry = new PortInfo();
  entry->setPort(10323);
  entry->setUsed(true);
  c->ports.portInfoList << entry;
  c->stopProgramProxy();  // no driver runs: only the engine is asked
  // The request may reach the fake engine only after stopProgramProxy has returned. Its port field
  // must hold programPort, here 10323.
  QVERIFY(QTest::qWaitFor([&engine] { return !engine.requests.isEmpty(); }, 5000));
  QCOMPARE(engine.requests.first().path, c->addresses.delPortSessionRoute.toUtf8());
  QCOMPARE(FakeEngine::field(engine.requests.first(), "port"), QByteArray("10323"));
  // cleanup does not reset this flag, and the controller is shared, so the case puts it back
  // itself.
  c->engine.isStart = false;
  c->ports.portInfoList.removeOne(entry);
  delete entry;
}

ORV_QTEST_MAIN(ProgramProxyTest)
#include "ProgramProxyTest.moc"
