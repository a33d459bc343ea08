// Binding a line or a static IP to a local port through the engine, and the engine's answers.
#include <QDateTime>
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QMetaProperty>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/portlogic.h"
#include "controller/requestlogic.h"

namespace {

PortInfo* portEntry(const QList<QObject*>& table, int port) {
  for (QObject* object : table) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry != nullptr && entry->getPort() == port) return entry;
  }
  return nullptr;
}

// The plan key of a residential or unlimited line: from the first of its plan's lists that
// holds the IP.
QString planKeyOf(const QString& ip, std::initializer_list<const QList<QObject*>*> lists) {
  for (const QList<QObject*>* list : lists) {
    for (QObject* object : *list) {
      const auto* line = qobject_cast<const ProxyServerInfo*>(object);
      if (line != nullptr && line->getIp() == ip && line->getPlanType().size() >= 2)
        return line->getPlanType();
    }
  }
  return {};
}

// A copy of a line for another list, property by property.
ProxyServerInfo* copyOf(const ProxyServerInfo* line) {
  auto* copy = new ProxyServerInfo();
  const QMetaObject* meta = line->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    meta->property(i).write(copy, meta->property(i).read(line));
  return copy;
}

ProxyServerInfo* findByIp(const QList<QObject*>& list, const QString& ip) {
  for (QObject* object : list) {
    auto* line = qobject_cast<ProxyServerInfo*>(object);
    if (line != nullptr && line->getIp() == ip) return line;
  }
  return nullptr;
}

}  // namespace

ProxyServerInfo* Controller::fileBoundLine(QList<QObject*>& today,
                                           std::initializer_list<const QList<QObject*>*> sources,
                                           const QString& ip, int port) {
  ProxyServerInfo* line = findByIp(today, ip);
  if (line == nullptr) {
    const ProxyServerInfo* known = nullptr;
    for (const QList<QObject*>* source : sources)
      if (known == nullptr) known = findByIp(*source, ip);
    line = known != nullptr ? copyOf(known) : new ProxyServerInfo();
    line->setIp(ip);
    today.append(line);
  }
  if (line->getBindPort() != 0 && line->getBindPort() != port)
    SetSameIPDiffPort(line, QStringLiteral("bound again on another port"));
  line->setBindPort(port);
  line->setBindTime(int(QDateTime::currentSecsSinceEpoch()));
  if (PortInfo* entry = portEntry(ports.portInfoList, port)) {
    entry->setUsed(true);
    entry->setLineInfo(line);
    entry->setOperateTime(uint(line->getBindTime()));
  }
  return line;
}

struct Controller::BindRequest {
  QString sessionId;
  QString ip;
  int port = 0;
  QString server;
  QString sn;
  int openPort = 0;
  QString area;
  QString region;
  bool isNeedCharge = false;
  QString module;
};

void Controller::bindLine(BindVariant variant, BindRequest bind) {
  const bool planKeyed = variant == BindVariant::resid || variant == BindVariant::unlimited;
  if (bind.port == 0) {
    bind.port = firstBindablePort(ports.portInfoList, engine.programPort);
    if (bind.port == 0) {
      qDebug() << "port is full";
      emit setPortSessionStatus(false,
                                QStringLiteral("No more port to bind,Please reset port range."));
      return;
    }
    if (!planKeyed) bind.openPort = bind.isNeedCharge ? 0 : bind.port;
  }
  if (planKeyed) bind.openPort = bind.port;
  QString planKey;
  if (planKeyed) {
    planKey =
        variant == BindVariant::resid
            ? planKeyOf(bind.ip, {&lists.proxyResidServerInfoList, &lists.proxyTodayResidSerList,
                                  &lists.proxyFavouriteResidInfoList})
            : planKeyOf(bind.ip, {&lists.proxyServerUnlimitInfoList, &lists.proxyTodayUnlimtSerList,
                                  &lists.proxyFavouriteUnlimitInfoList});
    if (planKey.isEmpty()) {
      qDebug() << "No planType with ip=" << bind.ip;
      emit setPortSessionStatus(false, QStringLiteral("No planType with ip=") + bind.ip);
      return;
    }
  }
  if (PortInfo* entry = portEntry(ports.portInfoList, bind.port))
    entry->setOperateTime(uint(QDateTime::currentSecsSinceEpoch()));
  ++requests.waitSetPortChan;

  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("user_session"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("area"), bind.area.toUtf8());
  addFormData(form, QStringLiteral("session_id"), bind.sessionId.toUtf8());
  addFormData(form, QStringLiteral("region"), bind.region.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(bind.port));
  // Only a re-bind within the paid period names its earlier port; the engine files it at once.
  if (bind.openPort != 0 && !bind.isNeedCharge)
    addFormData(form, QStringLiteral("open_port"),
                files.payloadCipher.encrypt(QString::number(bind.openPort)).toUtf8());
  addFormData(form, QStringLiteral("sn"), bind.sn.toUtf8());
  addFormData(form, QStringLiteral("server"), bind.server.toUtf8());
  addFormData(form, QStringLiteral("client_ip"), bind.ip.toUtf8());
  if (variant == BindVariant::socks5Checked && bind.module == QLatin1String("checkIp"))
    addFormData(form, QStringLiteral("checked"), bind.ip.toUtf8());
  if (planKeyed) {
    addFormData(form, QStringLiteral("plan_type_key"), planKey.toUtf8());
    addFormData(form, QStringLiteral("unlimit_server"), UserInfo::getInstance()->server.toUtf8());
  }
  QStringList tag{QString::number(bind.port),
                  bind.isNeedCharge ? QStringLiteral("1") : QStringLiteral("0"), bind.ip};
  if (variant == BindVariant::socks5Checked) tag << bind.module;
  if (planKeyed) tag << QStringLiteral("isUnlimit");
  syncHttpPost(addresses.localApiBase + addresses.setPortSessionRoute, form,
               tag.join(QLatin1Char(':')));
}

void Controller::setPortSession(const QString& sessionId, const QString& ip, int port,
                                const QString& server, const QString& sn, int openPort,
                                const QString& area, const QString& region, bool isNeedCharge,
                                bool) {
  bindLine(BindVariant::socks5,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, {}});
}

void Controller::setPortSessionExt(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, int openPort,
                                   const QString& area, const QString& region, bool isNeedCharge,
                                   bool, const QString& module) {
  bindLine(BindVariant::socks5Checked,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, module});
}

void Controller::setPortSessionResid(const QString& sessionId, const QString& ip, int port,
                                     const QString& server, const QString& sn, int openPort,
                                     const QString& area, const QString& region, bool isNeedCharge,
                                     bool) {
  bindLine(BindVariant::resid,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, {}});
}

void Controller::setPortSessionS5U(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, int openPort,
                                   const QString& area, const QString& region, bool isNeedCharge,
                                   bool) {
  bindLine(BindVariant::unlimited,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, {}});
}

void Controller::setPortISP(const QString& sessionId, const QString& ip, int port, uint duration,
                            uint expireTime, bool, const QString& region, const QString& type) {
  Q_UNUSED(sessionId)
  if (port == 0) port = firstBindablePort(ports.portInfoList, engine.programPort);
  if (port == 0) {
    qDebug() << "port is full";
    emit setPortSessionStatus(false,
                              QStringLiteral("No more port to bind,Please reset port range."));
    return;
  }
  if (PortInfo* entry = portEntry(ports.portInfoList, port))
    entry->setOperateTime(uint(QDateTime::currentSecsSinceEpoch()));
  ++requests.waitSetPortChan;
  const UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(user->userName).toUtf8());
  addFormData(form, QStringLiteral("password"),
              files.payloadCipher.encrypt(user->password).toUtf8());
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  addFormData(form, QStringLiteral("ipTime"), QByteArray::number(duration));
  addFormData(form, QStringLiteral("expire_time"), QByteArray::number(expireTime));
  const QString tag = QStringList{QString::number(port), ip, region, type}.join(QLatin1Char(':'));
  syncHttpPost(addresses.localApiBase + addresses.setPortIspRoute, form, tag);
}

void Controller::setPortDC(const QString& sessionId, const QString& ip, int port, uint duration,
                           uint expireTime, bool usable, const QString& region,
                           const QString& type) {
  setPortISP(sessionId, ip, port, duration, expireTime, usable, region, type);
}

void Controller::dealSetPortSession(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealSetPortSesssion :" << redactedForLog(answer);
  const QStringList fields = tag.split(QLatin1Char(':'));
  const int port = fields.value(0).toInt();
  const QString ip = fields.value(2);
  const int code = answer.value(QStringLiteral("code")).toInt();
  if (code > 0) {
    emit setPortSessionStatus(false, answer.value(QStringLiteral("msg")).toString());
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
  if (data.contains(QStringLiteral("user_rem_ip_num")))
    UserInfo::getInstance()->ipNums = data.value(QStringLiteral("user_rem_ip_num")).toInt();
  const int returnCode = data.value(QStringLiteral("return_code")).toInt();
  if (returnCode != 1) {
    qDebug() << "bind fail"
             << "bind_message=" << data.value(QStringLiteral("bind_message")).toString()
             << "return_code=" << returnCode;
    emit setPortSessionStatus(false, QStringLiteral("Binding ") + ip + QLatin1Char(':') +
                                         QString::number(port) +
                                         QStringLiteral(" failed, please try again."));
    return;
  }
  // The bound line goes into its plan's today list and the port table refers to it.
  const bool unlimited = fields.value(3) == QLatin1String("isUnlimit");
  if (unlimited)
    fileBoundLine(lists.proxyTodayUnlimtSerList,
                  {&lists.proxyServerUnlimitInfoList, &lists.proxyFavouriteUnlimitInfoList}, ip,
                  port);
  else
    fileBoundLine(lists.proxyTodayServerInfoList,
                  {&lists.proxyServerInfoList, &lists.proxyFavouriteInfoList}, ip, port);
  if (PortInfo* entry = portEntry(ports.portInfoList, port))
    entry->setPlanType(unlimited ? PlanKind::s5Unlimited : PlanKind::socks5);
  emit setPortSessionStatus(true, QStringLiteral("Bind Success!"));
}

void Controller::dealSetPortISP(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealSetPortISP :" << redactedForLog(answer);
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    emit setPortSessionStatus(false, answer.value(QStringLiteral("msg")).toString());
    return;
  }
  const QStringList fields = tag.split(QLatin1Char(':'));
  const int port = fields.value(0).toInt();
  const QString ip = fields.value(1);
  const bool dc = fields.value(3) == QLatin1String("1");
  fileBoundLine(dc ? staticIps.proxyTodayDCList : staticIps.proxyTodayISPList,
                {&staticIps.proxyISPServerInfoList}, ip, port);
  if (PortInfo* entry = portEntry(ports.portInfoList, port))
    entry->setPlanType(dc ? PlanKind::dc : PlanKind::isp);
  emit setPortSessionStatus(true, QStringLiteral("Bind Success!"));
}

void Controller::SetSameIPDiffPort(ProxyServerInfo* line, const QString& text) {
  PortInfo* entry = portEntry(ports.portInfoList, line->getBindPort());
  if (entry == nullptr) return;
  qDebug() << entry->getPort() << text << "set free";
  entry->setUsed(false);
  entry->setLineInfo(nullptr);
}

void Controller::dealBindTimeOut(const QString& tag, bool staticIp) {
  const QStringList fields = tag.split(QLatin1Char(':'));
  int port = 0;
  QString ip;
  QString message;
  if (staticIp) {
    // port:ip:region:type
    qDebug() << "port,ip:" << fields;
    if (fields.size() >= 2) {
      port = fields.at(0).toInt();
      ip = fields.at(1);
    }
    // Datacenter IPs are reported with the ISP word too.
    message = QStringLiteral("bind time out with planType:ISP");
  } else {
    // port:charge:ip[:isUnlimit or the caller's module]
    qDebug() << "port,charge,ip,planType:" << fields;
    bool charge = false;
    if (fields.size() >= 3) {
      port = fields.at(0).toInt();
      charge = fields.at(1).toInt() != 0;
      ip = fields.at(2);
    }
    const bool unlimited = fields.size() == 4 && fields.at(3) == QLatin1String("isUnlimit");
    if (unlimited) {
      saveTodayUnlimitList();
      saveFavouriteUnlimitList();
    } else {
      if (fields.size() == 3 || (fields.size() == 4 && fields.at(3) == QLatin1String("checkIp")))
        dealAllAndTodayProxyList(ip, port, charge, 99);
      saveTodayList();
      saveFavouriteList();
      if (!lists.proxyCheckIpInfoList.isEmpty()) {
        auto* checked = qobject_cast<ProxyServerInfo*>(lists.proxyCheckIpInfoList.first());
        if (checked != nullptr && checked->getIp() == ip) checked->setProxyStatus(-1);
      }
    }
    message = tr("bind time out with planType:") +
              (unlimited ? QStringLiteral("S5Unlimit") : QStringLiteral("S5"));
  }
  uploadErrorLog(ip, QString(), port, message, identity.uuid, 99,
                 int(QDateTime::currentSecsSinceEpoch()), 0, identity.localOutIp);
  emit setPortSessionStatus(false, tr("Binding ") + ip + QLatin1Char(':') + QString::number(port) +
                                       tr(" timeout, please try again."));
}
