// The engine process: start-up work, starting and stopping the engine, its output and reports.
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/enginecontrol.h"
#include "platform/Processes.h"

void Controller::init() {
  qDebug() << "init---->";
  const EnginePorts chosen = chooseEnginePorts();
  engine.apiPort = chosen.apiPort;
  engine.programPort = chosen.programPort;
  qDebug() << "proxy apiPort" << engine.apiPort << "ProgramePort" << engine.programPort;
  if (readConfigFromFile()) qDebug() << "checkSwitch" << account.checkSwitch;
  takeOverLegacyListFiles();
  getWebClientSourceImgV2();
  createPortInfoList();
  readASNInfo();
  downloadClientSourceImgs();
}

namespace {

// Fresh ports for a start, the interface's address, and the option list that carries them.
QStringList prepareEngineStart(Controller& c) {
  const EnginePorts chosen = chooseEnginePorts();
  c.engine.apiPort = chosen.apiPort;
  c.engine.programPort = chosen.programPort;
  qDebug() << "proxy apiPort" << c.engine.apiPort;
  c.addresses.localApiBase = QStringLiteral("http://127.0.0.1:") + QString::number(c.engine.apiPort);
  emit c.sendLocalPort(QString::number(c.engine.apiPort));
  const UserInfo* user = UserInfo::getInstance();
  return engineArguments({c.engine.apiPort, user->userName, c.ports.startPort, c.ports.portNum,
                          c.engine.programPort, c.identity.uuid, c.identity.localIp,
                          c.engine.udpReportPort});
}

// The session id goes through the environment and the password through standard input, so
// that neither shows in the process list; the environment is never logged.
QProcessEnvironment engineEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ORV_SESSION_ID"), UserInfo::getInstance()->sessionId);
  return environment;
}

}  // namespace

bool Controller::startProxy() {
  saveConfigToFile();
  if (engine.m_process->state() != QProcess::NotRunning) {
    qDebug() << engine.engineExeName << "proxy already start--";
    return false;
  }
  qDebug() << engine.engineExeName << "is not start";
  connectEngineProcess();
  const QStringList arguments = prepareEngineStart(*this);
  qDebug() << "proxy args:" << arguments;
  engine.m_process->setProcessEnvironment(engineEnvironment());
  engine.m_process->setProcessChannelMode(QProcess::SeparateChannels);
  engine.m_process->start(platform::siblingProgramPath(programDir(), engine.engineExeName),
                          arguments);
  engine.m_process->waitForStarted(engine.startWaitMs);
  if (engine.m_process->state() == QProcess::NotRunning) {
    qDebug() << " start proxy failed ----" << engine.m_process->errorString();
    emit proxyClientMessage(false, tr("Start failed:") + QString::number(engine.apiPort));
    return false;
  }
  engine.m_process->write(UserInfo::getInstance()->password.toUtf8() + '\n');
  engine.m_process->closeWriteChannel();
  platform::writePidFile(engine.engineExeName, engine.m_process->processId());
  qDebug() << " start proxy success----";
  engineStarted();
  return true;
}

bool Controller::startProxyV2() {
  const QStringList arguments = prepareEngineStart(*this);
  qDebug() << "args = " << arguments.join(QLatin1Char(' '));
  // Started on its own, the engine has no channel for the password line: it reads an empty one
  // from the null device and refuses its settings.
  qint64 pid = 0;
  if (!platform::startDetachedProgram(platform::siblingProgramPath(programDir(), engine.engineExeName),
                                      arguments, engineEnvironment(), &pid)) {
    qDebug() << "执行失败-:" << engine.engineExeName;
    return false;
  }
  platform::writePidFile(engine.engineExeName, pid);
  qDebug() << "执行成功-:" << pid;
  engineStarted();
  return true;
}

void Controller::engineStarted() {
  loadUserListFiles();
  // "Start success!" waits for the engine's first status answer: the process may still end on
  // its settings.
  engine.startedAtMs = QDateTime::currentMSecsSinceEpoch();
  ++engine.starts;
  engine.awaitingFirstStatus = true;
  timers.timer4LocalEvent->start(60000);
  timers.timer4AreaList->start(300000);
  timers.timer4ServicStatue->start(3000);
  timers.timer4TodayList->start(60000);
  engine.isStart = true;
}

void Controller::connectEngineProcess() {
  connect(engine.m_process, &QProcess::started, this, &Controller::onProcessStart,
          Qt::UniqueConnection);
  connect(engine.m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          &Controller::onProcessFinished, Qt::UniqueConnection);
  connect(engine.m_process, &QProcess::readyReadStandardOutput, this,
          &Controller::readExeStandardOutPut, Qt::UniqueConnection);
  connect(engine.m_process, &QProcess::readyReadStandardError, this,
          &Controller::readExeErrorOutPut, Qt::UniqueConnection);
}

void Controller::stopProxy() {
  clearProxyState();
  if (engine.m_process->state() != QProcess::NotRunning) {
    engine.m_process->kill();
    if (!engine.m_process->waitForFinished(engine.stopWaitMs))
      qDebug() << "engine did not end in" << engine.stopWaitMs << "ms";
  }
  platform::removePidFile(engine.engineExeName);
  qDebug() << "m_process->state():" << engine.m_process->state();
}

void Controller::stopProxyV2() {
  clearProxyState();
  killProcess(engine.engineExeName);
}

int Controller::killProcess(const QString& exeName) {
  const int code = platform::killLeftover(exeName, programPathOf(exeName));
  qDebug() << "cmd:"
           << "kill leftover" << exeName;
  if (code != 0) qDebug() << "kill proc fail";
  return code;
}

QString Controller::programPathOf(const QString& exeName) const {
  const QString folder =
      exeName == programProxy.driverExeName ? programProxy.dirverPath : programDir();
  return platform::siblingProgramPath(folder, exeName);
}

void Controller::getServerStatus() {
  httpRequestFormdate(addresses.localApiBase + addresses.serverStatusRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
}

void Controller::emitUiFinished() {
  emit uiFinished();
  recordFirstRun();
}

void Controller::onProcessStart() {
  qDebug() << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                  QStringLiteral(": proxy start succ!");
}

void Controller::onProcessFinished(int exitCode) {
  qDebug() << "process exit code:" << exitCode;
  platform::removePidFile(engine.engineExeName);
  if (!engine.isStart) return;
  // The engine ended by itself: nothing of its state may outlive it.
  const bool probing = engine.awaitingFirstStatus;
  clearProxyState();
  if (probing) emit sendServerStatus(false, QString());
  emit proxyClientMessage(false, tr("Engine stopped:") + QString::number(exitCode));
}

// The engine's own words reach the log line by line, at the level each carries: its start-up
// failures come on standard output, its log lines on standard error.
void Controller::logEngineOutput(const QByteArray& output) {
  for (const QString& line : engineLines(QString::fromLocal8Bit(output))) {
    if (engineLineLevel(line) == QtWarningMsg)
      qWarning().noquote() << line;
    else
      qInfo().noquote() << line;
  }
}

void Controller::readExeStandardOutPut() { logEngineOutput(engine.m_process->readAllStandardOutput()); }

void Controller::readExeErrorOutPut() { logEngineOutput(engine.m_process->readAllStandardError()); }

void Controller::dealGetServerStatus(QJsonObject& answer) {
  qDebug() << "dealGetServerStatus:" << answer;
  // A probe of an engine that has since been stopped or restarted says nothing of the one that
  // runs now.
  if (answerOfAnotherEngineRun()) {
    qDebug() << "status answer of another engine run, ignored";
    return;
  }
  timers.timer4ServicStatue->stop();
  const bool first = engine.awaitingFirstStatus;
  engine.awaitingFirstStatus = false;
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "proxy local start fail!";
    emit sendServerStatus(false, QString());
    return;
  }
  engine.isStart = true;
  doLocalEvent();
  getPublishMsgApiReq();
  const QString gateway = answer.value(QStringLiteral("data")).toString();
  addresses.proxyServerAddress = gateway;
  qDebug() << "proxy local start succ, proxyServerAddress=" << gateway;
  if (first) emit proxyClientMessage(true, tr("Start success!"));
  emit sendServerStatus(true, gateway);
  getTodayList(QStringLiteral("0"));
}

void Controller::dealServerStatusFailure() {
  if (answerOfAnotherEngineRun()) {
    qDebug() << "status probe of another engine run failed, ignored";
    return;
  }
  // An engine that has not opened its interface yet refuses the probe; only an engine that is
  // gone, or one that has not answered for the whole grace period, ends the probe.
  const bool gone = engine.m_process->state() == QProcess::NotRunning &&
                    platform::runningPid(engine.engineExeName, programPathOf(engine.engineExeName)) == 0;
  const qint64 waited = QDateTime::currentMSecsSinceEpoch() - engine.startedAtMs;
  if (!gone && waited < engine.probeGraceMs) {
    qDebug() << "engine status not answered yet, probing on";
    return;
  }
  timers.timer4ServicStatue->stop();
  engine.awaitingFirstStatus = false;
  emit sendServerStatus(false, QString());
}
