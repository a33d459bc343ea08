// The engine process: start-up work, starting and stopping the engine, its output and reports.
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "platform/Processes.h"

void Controller::init() {
  engine.apiPort = firstFreeTcpPort(200, 1000);
  engine.programPort = firstFreeTcpPort(300, 1000);
  qDebug() << "apiPort:" << engine.apiPort << "programPort:" << engine.programPort;
  readConfigFromFile();
  getWebClientSourceImgV2();
  createPortInfoList();
  readASNInfo();
  downloadClientSourceImgs();
}

bool Controller::startProxy() {
  const QString program = platform::siblingProgramPath(programDir(), engine.engineExeName);
  const UserInfo* user = UserInfo::getInstance();
  const auto option = [](const char* name, const QString& value) {
    return QLatin1Char('-') + QLatin1String(name) + QLatin1Char('=') + value;
  };
  const QStringList arguments{
      option("api_port", QString::number(engine.apiPort)),
      option("user", user->userName),
      option("proxy_port_start", QString::number(ports.startPort)),
      option("proxy_port_num", QString::number(ports.portNum)),
      option("program_port", QString::number(engine.programPort)),
      option("uuid", identity.uuid),
      option("inner_ip", identity.localIp),
      option("udp_port", QString::number(engine.udpReportPort)),
      option("sessionid", user->sessionId),
  };
  connect(engine.m_process, &QProcess::started, this, &Controller::onProcessStart,
          Qt::UniqueConnection);
  connect(engine.m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          &Controller::onProcessFinished, Qt::UniqueConnection);
  connect(engine.m_process, &QProcess::readyReadStandardOutput, this,
          &Controller::readExeStandardOutPut, Qt::UniqueConnection);
  connect(engine.m_process, &QProcess::readyReadStandardError, this,
          &Controller::readExeErrorOutPut, Qt::UniqueConnection);
  engine.m_process->start(program, arguments);
  // The password goes to the engine's standard input, never onto its command line.
  engine.m_process->write(user->password.toUtf8() + '\n');
  if (!engine.m_process->waitForStarted(10000)) {
    qDebug() << "proxy start fail:" << engine.m_process->errorString();
    return false;
  }
  platform::writePidFile(engine.engineExeName, engine.m_process->processId());
  addresses.localApiBase = QStringLiteral("http://127.0.0.1:") + QString::number(engine.apiPort);
  timers.timer4LocalEvent->start(60000);
  timers.timer4AreaList->start(300000);
  timers.timer4ServicStatue->start(3000);
  timers.timer4TodayList->start(60000);
  engine.isStart = true;
  return true;
}

void Controller::stopProxy() {
  clearProxyState();
  if (engine.m_process->state() != QProcess::NotRunning) {
    engine.m_process->kill();
    engine.m_process->waitForFinished(3000);
    platform::removePidFile(engine.engineExeName);
  }
  qDebug() << "m_process->state():" << engine.m_process->state();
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

void Controller::emitUiFinished() { emit uiFinished(); }

void Controller::onProcessStart() {
  qDebug() << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                  QStringLiteral(": proxy start succ!");
  qDebug() << "proxy start succed!!";
}

void Controller::onProcessFinished(int exitCode) {
  qDebug() << "process exit code:" << exitCode;
  disconnect(engine.m_process, nullptr, this, nullptr);
  platform::removePidFile(engine.engineExeName);
}

void Controller::readExeStandardOutPut() {
  qDebug().noquote() << QString::fromLocal8Bit(engine.m_process->readAllStandardOutput());
}

void Controller::readExeErrorOutPut() {
  qDebug().noquote() << QString::fromLocal8Bit(engine.m_process->readAllStandardError());
}

void Controller::recvUdpSocketFromLocalProxy() {
  while (engine.engineUdpSocket->hasPendingDatagrams()) {
    const QJsonDocument report =
        QJsonDocument::fromJson(engine.engineUdpSocket->receiveDatagram().data());
    if (report.isObject() && report.object().value(QStringLiteral("code")).toInt(-1) == 0)
      dealLocalBindPort(report.object());
  }
}

void Controller::dealLocalBindPort(const QJsonObject& report) {
  const QJsonArray lines = report.value(QStringLiteral("data")).toArray();
  const QString title = QStringLiteral("S5-API Extraction Notification");
  const QString message = report.value(QStringLiteral("msg")).toString();
  UserInfo* user = UserInfo::getInstance();
  user->ipNums -= lines.size();
  const int now = int(QDateTime::currentSecsSinceEpoch());
  auto* notice = new PublishMsgInfo();
  notice->setTitle(title);
  notice->setContent(message);
  notice->setCreateTime(now);
  messages.systemNotifyList.prepend(notice);
  for (const QJsonValue& value : lines) {
    const QJsonObject info = value.toObject();
    auto* line = new ProxyServerInfo();
    line->setIp(info.value(QStringLiteral("ip")).toString());
    line->setCountry(info.value(QStringLiteral("country")).toString());
    line->setState(info.value(QStringLiteral("state")).toString());
    line->setCity(info.value(QStringLiteral("city")).toString());
    line->setIsp(info.value(QStringLiteral("isp")).toString());
    line->setZip(info.value(QStringLiteral("postal")).toString());
    line->setSn(info.value(QStringLiteral("sn")).toString());
    line->setProxyIp(info.value(QStringLiteral("server")).toString());
    line->setProxyServerRegion(info.value(QStringLiteral("server_region")).toString());
    line->setBindPort(info.value(QStringLiteral("port")).toInt());
    line->setBindTime(now);
    line->setOnLine(true);
    lists.proxyTodayServerInfoList.append(line);
  }
  emit s5ApiBindMsgStatus(title, message);
}

void Controller::dealGetServerStatus(QJsonObject& answer) {
  qDebug() << "dealGetServerStatus:" << answer;
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "proxy local start fail!";
    timers.timer4ServicStatue->stop();
    emit sendServerStatus(false, QString());
    return;
  }
  timers.timer4ServicStatue->stop();
  engine.isStart = true;
  doLocalEvent();
  getPublishMsgApiReq();
  const QString gateway = answer.value(QStringLiteral("data")).toString();
  addresses.proxyServerAddress = gateway;
  qDebug() << "proxy local start succ, proxyServerAddress=" << gateway;
  emit sendServerStatus(true, gateway);
  getTodayList(QStringLiteral("0"));
}
