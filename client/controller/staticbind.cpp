// Binding a purchased static ISP IP and renewing the IPs the user holds.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/statictables.h"

namespace {

// Starts binds of static ISP IPs and renewals of held ones, and applies the answers. A bind is
// recorded in staticIps.bindsInFlight under its request's tag; the answer or the timeout takes
// that record out, and a successful answer passes its IP, port and region to setPortISP. Renewals
// read one of two lists of weak references into the today ISP list, which must be filled before
// renewISPIps runs. dealRenewISPIps then writes the new expiries back into the today list.
ProxyServerInfo* todayLineOf(const LineList& today, const QString& ip) {
  return today.firstWithIp(ip).data();
}

// Drops references whose line was deleted, since a QPointer turns null then. The result holds
// plain pointers that own nothing, so it must not be stored.
QList<QObject*> live(const QList<QPointer<QObject>>& refs) {
  QList<QObject*> lines;
  for (const QPointer<QObject>& ref : refs)
    if (!ref.isNull()) lines << ref.data();
  return lines;
}

}  // namespace

// A port of 0 asks for the first free one in the port table. The table is not changed here; the
// outcome comes later through dealBindISPOneIp or dealBindISPOneIpTimeout.
void Controller::bindISPOneIp(const QString& region, const QString& pool_tag, const QString& ip,
                              const QString& daytype, const QString& country, const QString& state,
                              const QString& city, int port, const QString& ispType) {
  // A double click must not bind one IP twice, nor two IPs on one port.
  QSet<int> portsInFlight;
  for (const StaticIps::Bind& bind : qAsConst(staticIps.bindsInFlight)) {
    if (bind.ip == ip) {
      qDebug() << "bindISPOneIp: a bind of this IP is in flight";
      return;
    }
    portsInFlight.insert(bind.port);
  }
  const QString regionCode = getISPRegionCodeByName(region);
  if (port == 0 && !ports.portInfoList.isEmpty()) {
    for (QObject* object : qAsConst(ports.portInfoList)) {
      auto* entry = qobject_cast<PortInfo*>(object);
      // A port with a pending bind can still read as unused, because this method leaves its entry
      // alone, so ports in flight are excluded too. With 10001 used, 10002 in flight and 10003
      // free and usable, 10003 is taken.
      if (entry != nullptr && !entry->getUsed() && entry->getUsable() && entry->getPort() != engine.programPort &&
          !portsInFlight.contains(entry->getPort())) {
        port = entry->getPort();
        break;
      }
    }
    if (port == 0) {
      qDebug() << "port is full";
      emit setPortSessionStatus(false, tr("No more port to bind,Please reset port range."));
      return;
    }
  }
  UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), user->userName.toUtf8());
  addFormData(form, QStringLiteral("uid"), QByteArray::number(user->uid));
  addFormData(form, QStringLiteral("region"), regionCode.toUtf8());
  addFormData(form, QStringLiteral("pool_tag"), pool_tag.toUtf8());
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("daytype"), getISPDurationKey(daytype).toUtf8());
  addFormData(form, QStringLiteral("country"), country.toUtf8());
  addFormData(form, QStringLiteral("state"), state.toUtf8());
  addFormData(form, QStringLiteral("city"), city.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  addFormData(form, QStringLiteral("isp_type"), ispTypeKey(ispType).toUtf8());
  // Built after the port is chosen, because the same text must later find this bind's record.
  const QString tag = QStringList{QString::number(port), ip, daytype, region, ispType}.join(QLatin1Char(':'));
  // Recorded before sending, so the answer finds it. If the call returns false the record goes
  // again, or later binds of this IP would stop at the check above.
  staticIps.bindsInFlight.insert(tag, {ip, port, region});
  if (!httpRequestFormdate(addresses.webDomain + addresses.bindStaticIpRoute, form, tag, false))
    staticIps.bindsInFlight.remove(tag);
}

void Controller::dealBindISPOneIp(QJsonObject& a, const QString& tag) {
  // Taken before the code is read, so a refused bind also frees its IP and port for another try.
  const StaticIps::Bind bind = staticIps.bindsInFlight.take(tag);
  if (a.value(QLatin1String("code")).toInt() != 0) {
    const QString msg = a.value(QLatin1String("msg")).toString();
    qDebug() << "dealBindISPOneIp fail:" << msg;
    return emit setPortSessionStatus(false, msg);
  }
  // For an unknown tag, take returns a default Bind with an empty IP, for instance after the
  // timeout already took the record.
  if (bind.ip.isEmpty()) {
    qDebug() << "dealBindISPOneIp: no bind in flight for this answer";
    return;
  }
  const QJsonObject data = a.value(QLatin1String("ret_data")).toObject();
  const qint64 expire = data.value(QLatin1String("expireTime")).toInt();
  const qint64 bound = data.value(QLatin1String("BindTime")).toInt();
  // The fourth argument is the expiry minus the bind time: 1700086400 less 1700000000 gives 86400.
  setPortISP(QString(), bind.ip, bind.port, uint(expire - bound), uint(expire), true, bind.region,
             QStringLiteral("0"));
}

void Controller::dealBindISPOneIpTimeout(const QString& tag) {
  const StaticIps::Bind bind = staticIps.bindsInFlight.take(tag);
  emit setPortSessionStatus(false, tr("Binding %1:%2 timeout, please try again.").arg(bind.ip).arg(bind.port));
  getISPUserInfo(QString());
}

// The lines still alive are sent as one comma-separated list of IPs, and the duration doubles as
// the request's tag.
void Controller::renewISPIps(bool oneIp, const QString& duration, const QString& ispType) {
  QStringList ips;
  for (QObject* object : live(oneIp ? staticIps.oneISPRenewList : staticIps.chooseISPRenewList))
    if (auto* line = qobject_cast<ProxyServerInfo*>(object)) ips << line->getIp();
  UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("uid"), QByteArray::number(user->uid));
  addFormData(form, QStringLiteral("username"), user->userName.toUtf8());
  addFormData(form, QStringLiteral("ip"), ips.join(QLatin1Char(',')).toUtf8());
  addFormData(form, QStringLiteral("daytype"), getISPDurationKey(duration).toUtf8());
  addFormData(form, QStringLiteral("isp_type"), ispTypeKey(ispType).toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.staticIpRenewRoute, form, duration, true);
}

void Controller::dealRenewISPIps(QJsonObject& a, const QString&) {
  const QJsonValue code = a.value(QLatin1String("code"));
  // Success is the number 1 here, not 0 as for a bind; a missing code or the text "1" counts as
  // failure.
  if (!code.isDouble() || code.toDouble() != 1.0) {
    const QString msg = a.value(QLatin1String("msg")).toString();
    qDebug() << "dealRenewISPIps fail:" << msg;
    return emit renewISPStatus(false, msg);
  }
  const QJsonArray renewed =
      a.value(QLatin1String("ret_data")).toObject().value(QLatin1String("ispInfo")).toArray();
  for (const QJsonValue& value : renewed) {
    const QJsonObject e = value.toObject();
    const QString ip = e.value(QLatin1String("ip")).toString();
    // The search does not stop at the first match, so every line with this IP gets the new expiry;
    // an IP not in the list is passed over.
    for (const LinePtr& line : staticIps.proxyTodayISPList)
      if (line->getIp() == ip) line->setExpireTime(e.value(QLatin1String("expireTime")).toInt());
  }
  // The new expiries outlive a restart.
  if (!renewed.isEmpty()) saveTodayISPList();
  emit renewISPStatus(true, QString());
}

void Controller::dealRenewISPIpsTimeout(const QString&) {
  emit renewISPStatus(false, tr("Renew timeout, please try again."));
}

void Controller::addISPRenewChoose(const QString& ip) {
  if (ProxyServerInfo* line = todayLineOf(staticIps.proxyTodayISPList, ip))
    staticIps.chooseISPRenewList << QPointer<QObject>(line);
}

// Returns right after the removal, so the shifted indexes do not matter. References to deleted
// lines never match here; live filters them out on reading.
void Controller::delISPRenewChoose(const QString& ip) {
  for (int i = 0; i < staticIps.chooseISPRenewList.size(); ++i) {
    auto* line = qobject_cast<ProxyServerInfo*>(staticIps.chooseISPRenewList.at(i).data());
    if (line != nullptr && line->getIp() == ip) {
      staticIps.chooseISPRenewList.removeAt(i);
      return;
    }
  }
}

void Controller::oneISPRenew(const QString& ip) {
  // Cleared even if the IP proves unknown, so a renewal cannot pick up the line chosen before.
  staticIps.oneISPRenewList.clear();
  if (ProxyServerInfo* line = todayLineOf(staticIps.proxyTodayISPList, ip))
    staticIps.oneISPRenewList << QPointer<QObject>(line);
}

QList<QObject*> Controller::getChooseISPRenew() { return live(staticIps.chooseISPRenewList); }

QList<QObject*> Controller::getOneISPRenew() { return live(staticIps.oneISPRenewList); }
