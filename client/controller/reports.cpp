// The engine's reports of batch binds made through its batch-bind link by the user's own
// programs: the exits go into the SOCKS5 today list, the summary becomes a system notice.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/listfiles.h"
#include "platform/Ports.h"

namespace {

// Whether the datagram comes from a UDP socket of the running engine. Any program of this
// machine can send from 127.0.0.1, so the address alone proves nothing. The senders are looked
// up in the descriptors once per start, and again at most every few hundred milliseconds when a
// sender is not among them, so that a flood of forged datagrams costs a lookup now and then, not
// one each.
bool sentByEngine(Controller& c, const QNetworkDatagram& datagram) {
  if (datagram.senderAddress().toIPv4Address() != QHostAddress(QHostAddress::LocalHost).toIPv4Address())
    return false;
  EngineState& e = c.engine;
  const int port = datagram.senderPort();
  if (e.reportSenderOverride) return e.reportSenderOverride(port);
  const bool known = e.reportSendersStart == e.startedAtMs;
  if (known && e.reportSenderPorts.contains(port)) return true;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (known && now - e.reportLookupMs < EngineState::reportLookupGapMs) return false;
  e.reportLookupMs = now;
  const qint64 enginePid = e.m_process->state() != QProcess::NotRunning
                               ? e.m_process->processId()
                               : c.processIdByName(e.engineExeName);
  e.reportSenderPorts = platform::udpPortsOf(enginePid);
  e.reportSendersStart = e.startedAtMs;
  return e.reportSenderPorts.contains(port);
}

}  // namespace

void Controller::recvUdpSocketFromLocalProxy() {
  while (engine.engineUdpSocket->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = engine.engineUdpSocket->receiveDatagram();
    if (!sentByEngine(*this, datagram)) {
      qDebug() << "report from" << datagram.senderAddress().toString() << datagram.senderPort() << "dropped";
      continue;
    }
    qDebug() << "recvUdpSocketFromLocalProxy data:" << datagram.data();
    const QJsonDocument report = readJson(datagram.data());
    if (!report.isObject() || report.object().isEmpty() ||
        report.object().value(QStringLiteral("code")).toInt(-1) != 0)
      continue;
    QJsonObject object = report.object();
    dealLocalBindPort(object);
  }
}

LinePtr Controller::reportedLine(const QJsonObject& info, qint64 now, PingDraw& ping) {
  const LinePtr line = makeLine();
  const auto text = [&info](const char* key) { return info.value(QLatin1String(key)).toString(); };
  line->setIp(text("ip"));
  line->setCountry(text("country"));
  line->setState(text("state"));
  line->setCity(text("city"));
  line->setZip(text("postal"));
  line->setIsp(text("isp"));
  line->setSn(text("sn"));
  line->setProxyIp(text("server"));
  if (!info.contains(QStringLiteral("server_region")))
    qDebug() << line->getIp() << "server_region is null";
  line->setProxyServerRegion(text("server_region"));
  line->setBindPort(info.value(QStringLiteral("port")).toInt());
  const QString sn = files.payloadCipher.decrypt(line->getSn());
  line->setSessionId(QString::fromLatin1(
      QCryptographicHash::hash((sn + identity.uuid).toUtf8(), QCryptographicHash::Md5).toHex()));
  line->setBindType(QStringLiteral("API"));
  line->setOnLine(true);
  line->setIsExpired(false);
  line->setIsFromOtherDevice(false);
  line->setOfflineTime(0);
  line->setCanReplace(false);
  line->setBindTime(now);
  line->setPing(ping.next());
  return line;
}

void Controller::dealLocalBindPort(QJsonObject& report) {
  const QJsonArray elements = report.value(QStringLiteral("data")).toArray();
  qDebug() << "dealLocalBindPort lines:" << elements.size();
  const qint64 now = nowSecs();
  PingDraw ping(now);
  // Keyed by the deciphered sn: a later element of one line replaces the earlier one.
  QMap<QString, LinePtr> reported;
  for (const QJsonValue& element : elements) {
    const LinePtr line = reportedLine(element.toObject(), now, ping);
    reported.insert(files.payloadCipher.decrypt(line->getSn()), line);
  }
  LineList& today = lists.proxyTodayServerInfoList;
  int added = 0;
  for (const LinePtr& line : qAsConst(reported)) {
    LinePtr filed;
    for (const LinePtr& known : today) {
      if (known->getBindPort() == line->getBindPort()) {
        // One line per port: the one bound earlier gives it up.
        if (known->getBindTime() > line->getBindTime())
          line->setBindPort(0);
        else
          known->setBindPort(0);
        qDebug() << known->getBindPort() << line->getBindPort() << "free old bind port";
      }
      if (known->getIp() == line->getIp()) {
        if (!known->getIsFromOtherDevice()) {
          known->setBindTime(line->getBindTime());
          known->setOnLine(line->getOnLine());
          known->setProxyIp(line->getProxyIp());
          known->setSn(line->getSn());
          known->setBindType(line->getBindType());
          known->setCountry(line->getCountry());
          known->setState(line->getState());
          known->setCity(line->getCity());
          known->setZip(line->getZip());
          known->setIsp(line->getIsp());
          known->setBindPort(line->getBindPort());
          filed = known;
        }
        qDebug() << "find ip:" << known->getIp();
        break;
      }
    }
    if (!filed && !findInSelectProxyListByIp(today, line->getIp())) {
      qDebug() << "can not find ip:" << line->getIp();
      line->setId(today.size());
      today.append(line);
      filed = line;
      ++added;
    }
    if (filed) markReportedPort(filed);
  }
  qDebug() << "today" << today.size() << "reported" << reported.size() << "new" << added;
  today.sort(greaterByBindTimeAndPort);
  saveTodayList();
  emit getTodayListStatus(true, tr("Refresh todaylist success"));

  const QString message = report.value(QStringLiteral("msg")).toString();
  if (message.isEmpty()) return;
  const QString title = tr("S5-API Extraction Notification");
  auto* notice = new PublishMsgInfo();
  notice->setCreateTime(int(now));
  notice->setId(int(now));
  notice->setTitle(title);
  // The notice is shown as rich text; the engine's summary is not markup.
  notice->setContent(title + QStringLiteral("<br /><br />") + message.toHtmlEscaped());
  notice->setRead(false);
  messages.systemNotifyList.prepend(notice);
  saveSystemNotifyInfo(messages.systemNotifyList);
  UserInfo* user = UserInfo::getInstance();
  user->ipNums = qMax(0, user->ipNums - added);
  emit s5ApiBindMsgStatus(title, message);
}

void Controller::markReportedPort(const LinePtr& line) {
  PortInfo* entry = portEntryOf(ports.portInfoList, line->getBindPort());
  if (entry == nullptr || line->getBindPort() == 0) return;
  if (auto* holder = qobject_cast<ProxyServerInfo*>(entry->getLineInfo()))
    if (holder != line.data()) holder->setBindPort(0);
  entry->setUsed(true);
  entry->holdLine(line);
  entry->setPlanType(PlanKind::socks5);
  entry->setBindType(QStringLiteral("API"));
  entry->setOperateTime(uint(line->getBindTime()));
}
