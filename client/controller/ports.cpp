// The local port table, the port range, freeing ports in the engine and the one-minute
// housekeeping that keeps the table in step with the lines and with other programs.
#include "platform/Ports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/portlogic.h"
#include "platform/Processes.h"

namespace {

ProxyServerInfo* lineOf(QObject* object) { return qobject_cast<ProxyServerInfo*>(object); }
PortInfo* entryOf(QObject* object) { return qobject_cast<PortInfo*>(object); }

// Frees a table or view entry and unbinds the line it refers to.
void releaseEntry(PortInfo* entry) {
  if (auto* line = lineOf(entry->getLineInfo())) {
    qDebug() << "bindPort" << entry->getPort() << "set 0";
    line->setBindPort(0);
  }
  entry->setUsed(false);
  entry->setLineInfo(nullptr);
}

void resetLine(ProxyServerInfo* line) {
  qDebug() << "bindPort" << line->getBindPort() << "set 0";
  line->setBindPort(0);
}

}  // namespace

void Controller::createPortInfoList() {
  for (QObject* port : qAsConst(ports.portInfoList)) port->deleteLater();
  ports.portInfoList.clear();
  for (int port = ports.startPort; port < ports.startPort + ports.portNum && port <= ports.maxPort;
       ++port) {
    auto* entry = new PortInfo();
    entry->setPort(port);
    entry->setUsable(port != engine.apiPort && port != engine.programPort);
    ports.portInfoList.append(entry);
  }
}

void Controller::freeOneProxyPort(int port) {
  if (port == 0) {
    qDebug() << "free 0 err";
    return;
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  httpRequestFormdate(addresses.localApiBase + addresses.delPortSessionRoute, form,
                      QString::number(port), false);
}

void Controller::freeProxyPort() {
  httpRequestFormdate(addresses.localApiBase + addresses.freedProxyPortRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), false);
}

void Controller::resetPort() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("start_port"), QByteArray::number(ports.startPort));
  addFormData(form, QStringLiteral("port_num"), QByteArray::number(ports.portNum));
  httpRequestFormdate(addresses.localApiBase + addresses.resetPortRoute, form, QString(), false);
}

QString Controller::setPortNumStr(const QString& start, const QString& count) {
  const int first = start.toInt();
  const int number = count.toInt();
  const QString refusal = portRangeRefusal(start, first, number, ports.minPort, ports.maxPort);
  if (!refusal.isEmpty()) return refusal;
  ports.startPort = first;
  ports.portNum = number;
  const QString report =
      checkAvailableTcpPort(quint16(first), quint16((first + number) % 65536)).join(QString());
  resetPort();
  createPortInfoList();
  saveConfigToFile();
  return report;
}

QStringList Controller::checkAvailableTcpPort(quint16 start, quint16 end) {
  const qint64 enginePid = processIdByName(engine.engineExeName);
  qDebug() << "PID local proxy:" << enginePid << "exeName=" << engine.engineExeName;
  return portAvailabilityReport(start, end, platform::usedTcpPorts(enginePid));
}

qint64 Controller::processIdByName(const QString& exeName) const {
  return platform::runningPid(exeName, programPathOf(exeName));
}

void Controller::makePortForwordList() {
  for (QObject* entry : qAsConst(ports.portInfoList2)) entry->deleteLater();
  ports.portInfoList2.clear();
  struct Source {
    const LineList* lines;
    QString planType;
    bool skipExpired;
  };
  for (const Source& source : {Source{&lists.proxyTodayServerInfoList, PlanKind::socks5, true},
                               Source{&lists.proxyTodayUnlimtSerList, PlanKind::s5Unlimited, true},
                               Source{&lists.proxyTodayResidSerList, PlanKind::s5Resid, true},
                               Source{&staticIps.proxyTodayISPList, PlanKind::isp, false},
                               Source{&staticIps.proxyTodayDCList, PlanKind::dc, false}}) {
    for (const LinePtr& line : *source.lines) {
      if (line->getBindPort() == 0 || line->getBindTime() == 0) continue;
      if (source.skipExpired && line->getIsExpired()) continue;
      auto* entry = new PortInfo();
      entry->setUsable(true);
      entry->setPort(line->getBindPort());
      entry->setUsed(true);
      entry->holdLine(line);
      entry->setBindType(source.planType == PlanKind::socks5 ? line->getBindType()
                                                             : QStringLiteral("manual"));
      entry->setPlanType(source.planType);
      entry->setOperateTime(uint(line->getBindTime()));
      ports.portInfoList2.append(entry);
    }
  }
}

void Controller::doPortStatus(LineList& lines, const QJsonObject& status,
                              const QString& listName) {
  const QString ip = status.value(QStringLiteral("ip")).toString();
  const int port = status.value(QStringLiteral("port")).toInt();
  const int returnCode = status.value(QStringLiteral("returncode")).toInt();
  const int bindType = status.value(QStringLiteral("bindtype")).toInt();
  if (status.value(QStringLiteral("authsession")).toString().isEmpty()) {
    qDebug() << listName << ip << "auth not finish,returncode=" << returnCode;
    return;
  }
  if (returnCode != 1) {
    qDebug() << listName << ip << "is bind fail!returncode=" << returnCode;
    return;
  }
  const LinePtr line = lines.firstWithIp(ip);
  PortInfo* entry = nullptr;
  for (QObject* object : qAsConst(ports.portInfoList))
    if (entryOf(object)->getPort() == port) entry = entryOf(object);
  if (line) {
    line->setBindPort(port);
    line->setBindTime(QDateTime::currentSecsSinceEpoch());
  }
  if (entry == nullptr) return;
  // Ports bound through the batch-bind link belong to the user's own programs.
  if (bindType == 1) {
    qDebug() << "api bind port=" << port << ",portlist set free";
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    return;
  }
  entry->setUsed(true);
  entry->setPlanType(listName.contains(QLatin1String("Unlimit")) ? PlanKind::s5Unlimited
                                                                 : PlanKind::socks5);
  if (line)
    entry->holdLine(line);
  else
    entry->setLineInfo(nullptr);
}

void Controller::doLocalEvent() {
  for (QObject* object : qAsConst(ports.portInfoList)) {
    PortInfo* entry = entryOf(object);
    if (entry->getUsed() && entry->getLineInfo() == nullptr) freeOneProxyPort(entry->getPort());
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (const LinePtr& line : lists.proxyTodayServerInfoList) {
    const int port = line->getBindPort();
    if (port != 0 && (port < ports.startPort || port >= ports.startPort + ports.portNum))
      freeOneProxyPort(port);
  }
  for (const LinePtr& line : lists.proxyFavouriteInfoList) {
    if (line->getBindPort() != 0 && now - line->getBindTime() > lists.oneDaySecs)
      freeOneProxyPort(line->getBindPort());
  }
  detectOtherProcPort();
}

void Controller::detectOtherProcPort() {
  const qint64 enginePid = processIdByName(engine.engineExeName);
  qDebug() << "localOutIp:" << identity.localOutIp;
  qDebug() << "PID local proxy:" << enginePid << "exeName=" << engine.engineExeName;
  qDebug() << "PID local exe:" << QCoreApplication::applicationPid()
           << "exeName=" << engine.clientExeName;
  const QList<quint16> held = platform::usedTcpPorts(enginePid);
  QSet<int> inRange;
  for (quint16 port : held)
    if (port >= ports.startPort && port < ports.startPort + ports.portNum) inRange.insert(port);
  qDebug() << "OtherProcPort num=" << inRange.size() << "range:" << ports.startPort
           << ports.portNum;
  for (QObject* object : qAsConst(ports.portInfoList)) {
    PortInfo* entry = entryOf(object);
    const int port = entry->getPort();
    entry->setUsable(!inRange.contains(port) && port != engine.apiPort &&
                     port != engine.programPort);
  }
}

void Controller::dealFreeOneProxyPort(QJsonObject& answer, const QString& tag) {
  const int port = tag.toInt();
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "free port fail";
    emit freeOnePortStatus(false, answer.value(QStringLiteral("msg")).toString(), port);
    return;
  }
  qDebug() << "dealFreeOneProxyPort:" << answer;
  for (const LineList* list :
       {&lists.proxyTodayServerInfoList, &lists.proxyFavouriteInfoList,
        &lists.proxyTodayUnlimtSerList, &lists.proxyFavouriteUnlimitInfoList,
        &staticIps.proxyTodayISPList}) {
    for (const LinePtr& line : *list) {
      if (line->getBindPort() == port) {
        resetLine(line.data());
        break;
      }
    }
  }
  for (QObject* object : qAsConst(ports.portInfoList)) {
    if (entryOf(object)->getPort() == port) {
      releaseEntry(entryOf(object));
      break;
    }
  }
  for (int i = 0; i < ports.portInfoList2.size(); ++i) {
    if (entryOf(ports.portInfoList2.at(i))->getPort() != port) continue;
    releaseEntry(entryOf(ports.portInfoList2.at(i)));
    ports.portInfoList2.takeAt(i)->deleteLater();
    break;
  }
  saveTodayList();
  saveTodayUnlimitList();
  saveFavouriteList();
  saveFavouriteUnlimitList();
  emit freeOnePortStatus(true, QString(), port);
}

void Controller::dealFreeProxyPort(QJsonObject& answer) {
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    qDebug() << "free port fail";
    emit freePortStatus(false, answer.value(QStringLiteral("msg")).toString());
    return;
  }
  qDebug() << "dealFreeProxyPort:" << answer;
  for (const LineList* list :
       {&lists.proxyTodayServerInfoList, &lists.proxyTodayUnlimtSerList,
        &lists.proxyTodayResidSerList, &lists.proxyFavouriteInfoList,
        &lists.proxyFavouriteUnlimitInfoList, &lists.proxyFavouriteResidInfoList,
        &staticIps.proxyTodayISPList}) {
    for (const LinePtr& line : *list) resetLine(line.data());
  }
  for (QObject* object : qAsConst(ports.portInfoList)) releaseEntry(entryOf(object));
  for (QObject* object : qAsConst(ports.portInfoList2)) releaseEntry(entryOf(object));
  saveTodayList();
  saveTodayUnlimitList();
  saveTodayResidList();
  saveFavouriteList();
  saveFavouriteUnlimitList();
  saveFavouriteResidList();
  saveTodayISPList();
  saveTodayDCList();
  emit freePortStatus(true, QString());
}
