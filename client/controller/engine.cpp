// The engine process: start-up work, starting and stopping the engine, its output and reports.
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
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
  apiPort = firstFreeTcpPort(200, 1000);
  programPort = firstFreeTcpPort(300, 1000);
  qDebug() << "apiPort:" << apiPort << "programPort:" << programPort;
  readConfigFromFile();
  getWebClientSourceImg();
  createPortInfoList();
  readASNInfo();
}

bool Controller::startProxy() {
  const QString program = platform::siblingProgramPath(programDir(), engineExeName);
  const UserInfo* user = UserInfo::getInstance();
  const auto option = [](const char* name, const QString& value) {
    return QLatin1Char('-') + QLatin1String(name) + QLatin1Char('=') + value;
  };
  const QStringList arguments{
      option("api_port", QString::number(apiPort)),
      option("user", user->userName),
      option("proxy_port_start", QString::number(startPort)),
      option("proxy_port_num", QString::number(portNum)),
      option("program_port", QString::number(programPort)),
      option("uuid", uuid),
      option("inner_ip", localIp),
      option("udp_port", QString::number(udpReportPort)),
      option("sessionid", user->sessionId),
  };
  connect(m_process, &QProcess::started, this, &Controller::onProcessStart, Qt::UniqueConnection);
  connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
          &Controller::onProcessFinished, Qt::UniqueConnection);
  connect(m_process, &QProcess::readyReadStandardOutput, this, &Controller::readExeStandardOutPut,
          Qt::UniqueConnection);
  connect(m_process, &QProcess::readyReadStandardError, this, &Controller::readExeErrorOutPut,
          Qt::UniqueConnection);
  m_process->start(program, arguments);
  // The password goes to the engine's standard input, never onto its command line.
  m_process->write(user->password.toUtf8() + '\n');
  if (!m_process->waitForStarted(10000)) {
    qDebug() << "proxy start fail:" << m_process->errorString();
    return false;
  }
  platform::writePidFile(engineExeName, m_process->processId());
  localApiBase = QStringLiteral("http://127.0.0.1:") + QString::number(apiPort);
  timer4LocalEvent->start(60000);
  timer4AreaList->start(300000);
  timer4ServicStatue->start(3000);
  timer4TodayList->start(60000);
  isStart = true;
  return true;
}

void Controller::stopProxy() {
  clearProxyState();
  if (m_process->state() != QProcess::NotRunning) {
    m_process->kill();
    m_process->waitForFinished(3000);
    platform::removePidFile(engineExeName);
  }
  qDebug() << "m_process->state():" << m_process->state();
}

int Controller::killProcess(const QString& exeName) {
  const int code = platform::killLeftover(exeName, programPathOf(exeName));
  qDebug() << "cmd:" << "kill leftover" << exeName;
  if (code != 0) qDebug() << "kill proc fail";
  return code;
}

QString Controller::programPathOf(const QString& exeName) const {
  const QString folder = exeName == driverExeName ? dirverPath : programDir();
  return platform::siblingProgramPath(folder, exeName);
}

void Controller::getServerStatus() {
  httpRequestFormdate(localApiBase + serverStatusRoute,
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
  disconnect(m_process, nullptr, this, nullptr);
  platform::removePidFile(engineExeName);
}

void Controller::readExeStandardOutPut() {
  qDebug().noquote() << QString::fromLocal8Bit(m_process->readAllStandardOutput());
}

void Controller::readExeErrorOutPut() {
  qDebug().noquote() << QString::fromLocal8Bit(m_process->readAllStandardError());
}

void Controller::recvUdpSocketFromLocalProxy() {
  while (engineUdpSocket->hasPendingDatagrams()) {
    const QJsonDocument report = QJsonDocument::fromJson(engineUdpSocket->receiveDatagram().data());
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
  systemNotifyList.prepend(notice);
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
    proxyTodayServerInfoList.append(line);
  }
  emit s5ApiBindMsgStatus(title, message);
}
