// The application proxy: the driver program that sends chosen programs' traffic through the
// program port, its reply loop, its commands and the program list file.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUdpSocket>

#include "PayloadCipher.h"
#include "ProcessInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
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

}  // namespace

void Controller::startProgramProxyThread() {
  if (programProxy.driverRunning) {
    qDebug() << "进程已经在运行--->";
    return;
  }
  // The pool thread works on a copy taken here, never on the GUI thread's objects.
  QStringList names;
  for (QObject* object : qAsConst(programProxy.processInfoList))
    names << qobject_cast<ProcessInfo*>(object)->getName();
  programProxy.driverProgramNames = names;
  programProxy.driverProgramPort = engine.programPort;
  programProxy.driverLoopStop = false;
  QThreadPool::globalInstance()->start([this] { startProgramProxy(); });
}

void Controller::startProgramProxy() {
  QUdpSocket socket;
  if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
    qDebug() << "Driver server socket binding failed:" << socket.errorString();
    return;
  }
  programProxy.uiUdpPort = socket.localPort();
  qDebug() << "uiUdpPort = " << programProxy.uiUdpPort.load();
  if (!runProgramProxy()) return;
  while (!programProxy.driverLoopStop) {
    if (!socket.waitForReadyRead(200)) {
      // A driver that ended without its "exitOK" ends the loop as well.
      if (!platform::processAlive(programProxy.driverPid)) break;
      continue;
    }
    QByteArray datagram(int(qMin<qint64>(socket.pendingDatagramSize(), 512)), '\0');
    socket.readDatagram(datagram.data(), datagram.size());
    const QByteArray text =
        datagram.left(datagram.indexOf('\0') < 0 ? datagram.size() : datagram.indexOf('\0'));
    qDebug() << text;
    const QJsonObject reply = QJsonDocument::fromJson(text).object();
    const QString state = reply.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("runOK")) {
      programProxy.driverRunning = true;
      qDebug() << "runOK"
               << "Start program success!";
    } else if (state == QLatin1String("listenPort")) {
      programProxy.sendUdpPort = reply.value(QStringLiteral("Port")).toString().toInt();
      qDebug() << "sendUdpPort=" << programProxy.sendUdpPort.load();
    } else if (state == QLatin1String("addProcessOK")) {
      qDebug() << "addProcessOK"
               << "Add program success!";
    } else if (state == QLatin1String("delProcess")) {
      qDebug() << "delProcessOK"
               << "Delete program success!";
    } else if (state == QLatin1String("exitOK")) {
      qDebug() << "exitOK"
               << "Strop program success!";
      break;
    }
  }
  programProxy.driverRunning = false;
}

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
  const QString program =
      platform::siblingProgramPath(programProxy.dirverPath, programProxy.driverExeName);
  qint64 pid = 0;
  const bool started = platform::startDetachedProgram(program, arguments, &pid);
  if (started) {
    programProxy.driverPid = pid;
    platform::writePidFile(programProxy.driverExeName, pid);
    qDebug() << "执行成功-:" << pid;
  } else {
    qDebug() << "执行失败-:" << (QFile::exists(program) ? "cannot start" : "driver program missing")
             << program;
  }
  programProxy.driverRunning = started;
  return started;
}

void Controller::stopProgramProxy() {
  sendDriverCommand(QStringLiteral("Exit"));
  if (engine.isStart) freeOneProxyPort(engine.programPort);
}

bool Controller::sendDriverCommand(const QString& command) {
  if (!programProxy.driverRunning) return false;
  QUdpSocket socket;
  socket.writeDatagram(command.toUtf8(), QHostAddress::LocalHost,
                       quint16(programProxy.sendUdpPort.load()));
  return true;
}

bool Controller::saveProgramList(const QString& fileName) {
  QJsonArray programs;
  for (QObject* object : qAsConst(programProxy.processInfoList)) {
    const auto* program = qobject_cast<ProcessInfo*>(object);
    programs.append(QJsonObject{{QStringLiteral("id"), program->getId()},
                                {QStringLiteral("image"), program->getImage().toString()},
                                {QStringLiteral("name"), program->getName()},
                                {QStringLiteral("parm"), program->getParm()},
                                {QStringLiteral("path"), program->getPath()}});
  }
  ensureDirExists(files.cacheFilePath);
  QFile file(files.cacheFilePath + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    qDebug() << "文件保存失败";
    return false;
  }
  file.write(files.payloadCipher.encrypt(QJsonDocument(programs).toJson(QJsonDocument::Compact)));
  qDebug() << "文件保存成功";
  return true;
}

void Controller::delPrograme(const QString& name) {
  qDebug() << "1 delPrograme " << name;
  for (int i = 0; i < programProxy.processInfoList.size(); ++i) {
    if (qobject_cast<ProcessInfo*>(programProxy.processInfoList.at(i))->getName() != name) continue;
    programProxy.processInfoList.takeAt(i)->deleteLater();
    programProxy.processNameList.removeAll(name);
    saveProgramList(UserInfo::getInstance()->userName + QStringLiteral("_progameList.json"));
    qDebug() << "2 delPrograme " << name;
    sendDriverCommand(QStringLiteral("DELETE ") + name);
    return;
  }
}

QString Controller::getCommandOutput(const QString& command) {
  QString output = platform::commandOutput(command, kCommandTimeoutMs);
  const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString lastWord = words.isEmpty() ? QString() : words.last();
  if (!lastWord.isEmpty()) output.remove(lastWord, Qt::CaseInsensitive);
  output.remove(QLatin1Char('\r'));
  return output.simplified();
}
