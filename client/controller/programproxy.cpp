// The application proxy: the driver program that sends chosen programs' traffic through the
// program port, its reply loop, its commands and the program list file.
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThreadPool>
#include <QUdpSocket>

#include "PayloadCipher.h"
#include "PortInfo.h"
#include "ProcessInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/wholefile.h"
#include "platform/ProcessIdentity.h"
#include "platform/Processes.h"

namespace {

// The chat programs the driver always handles, exactly as the driver expects them.
const char* const kChatPrograms =
    "AiDenoiserServer.exe,auclt.exe,maLauncher.exe,maUpdat.exe,minibrowser.exe,QPerfHelper.exe,"
    "QQ.exe,            QQApp.exe,QQExternal.exe,QQExternalEx.exe,bugreport.exe,cabarc.exe,"
    "QQLiveBrowser.exe,QQLiveInstaller.exe,QQLivePlayer.exe,            QQLivePlayerBrowser.exe,"
    "uninst.exe,QQOcrHelper.exe,QQPcmgrDownload.exe,QQSafeUD.exe,QQScLauncher.exe,QQUrlMgr.exe,"
    "            QQSetupEx.exe,StorageTool.exe,Tencentdl.exe,Timsh.exe,Timwp.exe,TxBugReport.exe,"
    "TXPlatform.exe,QQExternal.exe,QQUninst.exe,txupd.exe";

const int kCommandTimeoutMs = 10000;
// The reply loop wakes at least this often, so it bounds how long a stop request or a vanished
// driver goes unnoticed.
const int kReceiveWaitMs = 200;
// A longer datagram is cut to this many bytes by readDatagram, and the rest is lost.
const int kDatagramLimit = 512;

// Sends to the local machine from a temporary socket. UDP gives no delivery report and the result
// is not looked at, so success shows only in the driver's later reply.
void sendDatagram(const QString& command, int port) {
  QUdpSocket socket;
  socket.writeDatagram(command.toUtf8(), QHostAddress(QHostAddress::LocalHost), quint16(port));
}

// Picks the commands worth keeping until the driver names its port. The trailing space belongs to
// the match: "ADD app" qualifies, "Exit" does not.
bool isProgramCommand(const QString& command) {
  return command.startsWith(QLatin1String("ADD ")) || command.startsWith(QLatin1String("DELETE "));
}

}  // namespace

void Controller::startProgramProxyThread() {
  // The exchange tests and sets the flag in one step, so of two quick calls only the first goes
  // on, even though isDriverRun is still false for both. startProgramProxy clears the flag on
  // success and on failure alike; without that no later start would be possible.
  if (programProxy.isDriverRun || programProxy.driverStarting.exchange(true)) {
    qDebug() << "进程已经在运行--->";
    return;
  }
  qDebug() << "startProgramProxyThread-->";
  // The pool thread works on a copy taken here, never on the GUI thread's objects.
  QStringList names;
  for (QObject* object : qAsConst(programProxy.processInfoList))
    names << qobject_cast<ProcessInfo*>(object)->getName();
  programProxy.driverProgramNames = names;
  programProxy.driverProgramPort = engine.programPort;
  // Both values may be left from an earlier run. A set stop flag would end the new loop at once,
  // and an old port would send commands to a driver that is gone instead of queuing them.
  programProxy.driverLoopStop = false;
  programProxy.sendUdpPort = 0;
  // The reply loop runs inside this task, so it occupies one pool thread until the loop ends.
  QThreadPool::globalInstance()->start([this] { startProgramProxy(); });
}

void Controller::startProgramProxy() {
  ProgramProxy& driver = programProxy;
  QUdpSocket socket;
  // Port 0 lets the system choose a free port. Binding comes before the start of the driver
  // because the port is one of its arguments, and because early replies then wait in the socket.
  if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
    qDebug() << "Driver server socket binding failed:" << socket.errorString();
    driver.driverStarting = false;
    return;
  }
  driver.uiUdpPort = socket.localPort();
  qDebug() << "uiUdpPort = " << driver.uiUdpPort.load();
  const bool started = runProgramProxy();
  // runProgramProxy has already set isDriverRun, so during a successful start there is no moment
  // when both flags are false. In such a gap sendDriverCommand would drop commands.
  driver.driverStarting = false;
  if (!started) {
    QMutexLocker lock(&driver.commandMutex);
    // Commands queued during a failed start are dropped. Their effect is already in the program
    // list, from which the next start takes its names.
    driver.pendingCommands.clear();
    return;
  }
  // The start time goes with the pid because the system may give the same pid to another process
  // later.
  const platform::ProcessIdentity process{driver.driverPid, driver.driverStartTime};
  const auto status = [this](const char* message) {
    const QString text = QString::fromLatin1(message);
    // This code runs on a pool thread. The queued call passes the emit to the controller's own
    // thread, and the text is captured by value because the lambda runs later.
    QMetaObject::invokeMethod(this, [this, text] { emit programProxyStatus(text); }, Qt::QueuedConnection);
  };
  while (!driver.driverLoopStop) {
    if (!socket.waitForReadyRead(kReceiveWaitMs)) {
      // A driver that ended without its "exitOK" ends the loop as well.
      if (!platform::isRunning(process)) {
        qDebug() << "the driver program ended without exitOK";
        break;
      }
      continue;
    }
    QByteArray datagram(kDatagramLimit, '\0');
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 size = socket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
    if (size < 0) continue;
    datagram.truncate(int(size));
    // Only the driver speaks here: another local program could otherwise take its commands
    // with a "listenPort" of its own or reset the state with an "exitOK".
    const int commandPort = driver.sendUdpPort;
    const bool fromDriver =
        sender.isEqual(QHostAddress(QHostAddress::LocalHost), QHostAddress::ConvertV4MappedToIPv4) &&
        (commandPort != 0 ? senderPort == commandPort
                          : platform::holdsLoopbackUdpPort(process.pid, senderPort));
    if (!fromDriver) {
      qDebug() << "a reply not from the driver program is ignored";
      continue;
    }
    // The text ends at the first zero byte, if there is one; anything after it would spoil the
    // JSON.
    const int end = datagram.indexOf('\0');
    const QByteArray text = end < 0 ? datagram : datagram.left(end);
    qDebug() << text;
    const QJsonObject reply = readJson(text).object();
    const QString state = reply.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("runOK")) {
      qDebug() << "runOK";
      status("Start program success!");
    } else if (state == QLatin1String("listenPort")) {
      // Storing the port and sending the queue happen under the lock that sendDriverCommand also
      // takes. A command is thus either queued before this point and sent here, or sees the port
      // and goes out directly; it cannot be left behind in the queue.
      QMutexLocker lock(&driver.commandMutex);
      // The port is expected as a JSON string, "40001" for example. A JSON number gives an empty
      // string and so 0, which leaves the queue waiting.
      driver.sendUdpPort = reply.value(QStringLiteral("Port")).toString().toInt();
      qDebug() << "sendUdpPort=" << driver.sendUdpPort.load();
      if (driver.sendUdpPort != 0) {
        for (const QString& command : qAsConst(driver.pendingCommands)) sendDatagram(command, driver.sendUdpPort);
        driver.pendingCommands.clear();
      }
    } else if (state == QLatin1String("addProcessOK")) {
      qDebug() << "addProcessOK";
      status("Add program success!");
    } else if (state == QLatin1String("delProcess")) {
      qDebug() << "delProcessOK";
      status("Delete program success!");
    } else if (state == QLatin1String("exitOK")) {
      driver.isDriverRun = false;
      qDebug() << "exitOK";
      status("Strop program success!");
      break;
    }
  }
  // Reached however the loop ended. Clearing the port and the queue under the lock keeps a later
  // run from inheriting either.
  QMutexLocker lock(&driver.commandMutex);
  driver.isDriverRun = false;
  driver.sendUdpPort = 0;
  driver.pendingCommands.clear();
}

// Runs on the pool thread and reads the copies made by startProgramProxyThread. uiUdpPort must
// already be set, since it goes to the driver as an argument. The arguments are positional, so the
// empty ones must stay in place.
bool Controller::runProgramProxy() {
  qDebug() << "runProgramProxy-->";
  PayloadCipher cipher;
  cipher.setKey(programProxy.driverKey);
  const auto e = [&cipher](const QString& plain) { return cipher.encrypt(plain); };
  QString names;
  for (const QString& name : qAsConst(programProxy.driverProgramNames))
    names += name + QLatin1Char(',');
  // One argument per value: the program is started without a shell, so nothing is quoted.
  const QStringList arguments{
      QStringLiteral("SOCK5"),
      QString(),
      QString(),
      e(QStringLiteral("127.0.0.1:") + QString::number(programProxy.driverProgramPort)),
      QString(),
      e(names),
      e(QString::number(programProxy.uiUdpPort)),
      QStringLiteral("10086"),
      QStringLiteral("0"),
      e(QString()),
      QStringLiteral("true"),
      e(QString::fromLatin1(kChatPrograms)),
      QStringLiteral("true"),
      QStringLiteral("true"),
      e(programProxy.driverWebHost),
      QStringLiteral("false"),
      QStringLiteral("false")};
  // The quotes are for the log only; the driver is started with the list itself.
  qDebug() << (QLatin1Char('"') + arguments.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
  const QString program = platform::siblingProgramPath(programProxy.dirverPath, programProxy.driverExeName);
  qint64 pid = 0;
  bool started = platform::startDetachedProgram(program, arguments, &pid);
  const platform::ProcessIdentity process = started ? platform::identifyProcess(pid) : platform::ProcessIdentity{};
  // A driver that is gone before it could be known has not started.
  started = started && !process.isNull();
  if (started) {
    // The members serve the reply loop. The identity file serves checkDriverStatus and endDriver,
    // which do not depend on this object having started the driver.
    programProxy.driverPid = process.pid;
    programProxy.driverStartTime = process.startTime;
    platform::writeIdentityFile(programProxy.driverExeName, process);
    qDebug() << "执行成功-:" << pid;
  } else {
    qDebug() << "执行失败-:" << (QFile::exists(program) ? "cannot start" : "driver program missing") << program;
  }
  programProxy.isDriverRun = started;
  return started;
}

void Controller::stopProgramProxy() {
  sendDriverCommand(QStringLiteral("Exit"));
  // With the engine started, freeOneProxyPort takes care of the program port. Otherwise the port's
  // entry is released by hand below and the list is saved.
  if (engine.isStart) {
    freeOneProxyPort(engine.programPort);
    return;
  }
  for (QObject* object : qAsConst(ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getPort() != engine.programPort) continue;
    entry->setUsed(false);
    // Held here so that the entry's letting go cannot release the line before it is changed.
    const QSharedPointer<ProxyServerInfo> held = entry->heldLine();
    // The line is read before the entry lets go of it, since afterwards the entry could no longer
    // name it.
    QObject* line = entry->getLineInfo();
    entry->setLineInfo(nullptr);
    if (auto* info = qobject_cast<ProxyServerInfo*>(line)) {
      qDebug() << "将bindPort置为0";
      info->setBindPort(0);
    }
    break;
  }
  saveTodayList();
}

// True means that the datagram was handed to the socket, not that the driver carried it out. False
// covers both a dropped command and one that is waiting in the queue.
bool Controller::sendDriverCommand(const QString& command) {
  if (!programProxy.isDriverRun && !programProxy.driverStarting) return false;
  QMutexLocker lock(&programProxy.commandMutex);
  const int port = programProxy.sendUdpPort;
  if (port == 0) {
    // The driver has not named its command port yet: the list changes wait for it.
    if (isProgramCommand(command)) programProxy.pendingCommands << command;
    return false;
  }
  sendDatagram(command, port);
  return true;
}

bool Controller::saveProgramList(const QString& fileName) {
  QJsonArray programs;
  for (QObject* object : qAsConst(programProxy.processInfoList)) {
    const auto* program = qobject_cast<ProcessInfo*>(object);
    // Entries with a negative id are left out of the file.
    if (program->getId() < 0) continue;
    programs.append(QJsonObject{{QStringLiteral("id"), program->getId()},
                                {QStringLiteral("image"), program->getImage().toString()},
                                {QStringLiteral("name"), program->getName()},
                                {QStringLiteral("parm"), program->getParm()},
                                {QStringLiteral("path"), program->getPath()}});
  }
  QString error;
  // Cuts the 17 characters of the fixed ending to get the user name: "ann_progameList.json" gives
  // "ann". The qMin keeps a shorter file name from being cut by more than its length.
  const QString user = fileName.chopped(qMin(fileName.size(), int(qstrlen("_progameList.json"))));
  // The checks run from left to right and writing comes last, so a refused name touches no file.
  // The logged error is then empty, because only writeWholeFile fills it.
  const bool saved =
      isSafeUserName(user) && !fileName.contains(QLatin1Char('/')) && ensureDirExists(files.cacheFilePath) &&
      writeWholeFile(files.cacheFilePath + QLatin1Char('/') + fileName,
                     files.payloadCipher.encrypt(QJsonDocument(programs).toJson(QJsonDocument::Indented)), &error);
  qDebug() << (saved ? "文件保存成功" : "文件保存失败") << error;
  return saved;
}

void Controller::delPrograme(const QString& name) {
  qDebug() << "1 delPrograme " << name;
  for (int i = 0; i < programProxy.processInfoList.size(); ++i) {
    if (qobject_cast<ProcessInfo*>(programProxy.processInfoList.at(i))->getName() != name) continue;
    // The entry leaves the list at once but is deleted later from the event loop, so code still
    // using the pointer in the current event does not find it gone.
    programProxy.processInfoList.takeAt(i)->deleteLater();
    programProxy.processNameList.removeOne(name);
    saveProgramList(UserInfo::getInstance()->userName + QStringLiteral("_progameList.json"));
    qDebug() << "2 delPrograme " << name;
    sendDriverCommand(QStringLiteral("DELETE ") + name);
    // addPrograme admits each name once, so the first match is enough. Leaving here also avoids
    // going on with indexes that takeAt has shifted.
    return;
  }
}

QString Controller::getCommandOutput(const QString& command) {
  QString output = platform::commandOutput(command, kCommandTimeoutMs);
  const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString lastWord = words.isEmpty() ? QString() : words.last();
  // Drops the heading that some commands print above their value, taken to be the command's last
  // word. For "get Name" the output "Name \r\nDisk 1" becomes "Disk 1" after simplified() has
  // trimmed the whitespace.
  if (!lastWord.isEmpty()) output.remove(lastWord, Qt::CaseInsensitive);
  output.remove(QLatin1Char('\r'));
  return output.simplified();
}

// Asks about the process recorded in the identity file, whereas isDriverRun reflects this object's
// own start and reply loop.
bool Controller::checkDriverStatus() const {
  const bool running = platform::isRunning(platform::readIdentityFile(programProxy.driverExeName));
  qDebug() << (running ? "ORV_Driver is running " : "ORV_Driver is stop ");
  return running;
}

void Controller::endDriver() {
  const platform::ProcessIdentity process = platform::readIdentityFile(programProxy.driverExeName);
  // On failure the identity file and the flag stay as they are, so the driver can still be found
  // and another attempt made.
  if (!platform::endProcess(process)) {
    qDebug() << "the driver program could not be ended";
    return;
  }
  platform::removePidFile(programProxy.driverExeName);
  programProxy.isDriverRun = false;
}

bool Controller::runProgrameAsUAC(const QString& name) {
  // A plain file name of the client's folder, nothing that leaves it.
  const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
                         name != QLatin1String("..");
  // The path is built before the name check is applied, but it is used only where plainName holds,
  // both for starting and for the file test in the log.
  const QString program = programDir() + QLatin1Char('/') + name;
  if (plainName && platform::startDetachedProgram(program, {}, nullptr)) {
    qDebug() << "执行成功-";
    return true;
  }
  // Tells two failures apart: a file that exists but could not be started, and a name that is not
  // plain or has no file.
  qDebug() << "执行失败-:" << (plainName && QFile::exists(program) ? "未知-" : "文件名错误-");
  return false;
}
