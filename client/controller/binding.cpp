// Binding a line or a static IP to a local port through the engine: the guards, the port
// choice, the form and the blocking post. The answers are handled in bindanswers.cpp.
#include <QDebug>
#include <QHttpMultiPart>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"
#include "controller/portlogic.h"

namespace {

// The plan key of a residential or unlimited line: from the first of its plan's lists whose
// line of that IP has one.
QString planKeyOf(const QString& ip, std::initializer_list<const LineList*> lists) {
  QString key;
  for (const LineList* list : lists) {
    // A key shorter than two characters counts as missing and the search goes on, so "" in the
    // first list and "ab" in the second give "ab". If no list has a better one, the short or empty
    // key is returned and bindLine refuses the bind.
    if (key.size() >= 2) break;
    if (LinePtr line = findInSelectProxyListByIp(*list, ip)) {
      key = line->getPlanType();
      qDebug() << "find ip--planType" << ip << key;
    }
  }
  return key;
}

}  // namespace

// The engine no longer files the static IP's password: it only checks that the field
// deciphers to a non-empty text, so the account password never leaves the client for it.
const QString Controller::staticBindPassword = QStringLiteral("static-ip");

// Port 0 asks for a free one, which is written back through the reference. A port the caller named
// is kept without a look at the table. When none is free, the message has already been emitted by
// the time this returns false, so callers just return.
bool Controller::takeBindPort(int& port, bool checkSignal) {
  if (port != 0) return true;
  port = firstBindablePort(ports.portInfoList, engine.programPort);
  if (port != 0) return true;
  qDebug() << "port is full";
  const QString text = tr("No more port to bind,Please reset port range.");
  // A check and a bind report through different signals, so the caller says which of them it is.
  if (checkSignal)
    emit checkPortSessionStatus(false, text);
  else
    emit setPortSessionStatus(false, text);
  return false;
}

// Sets the entry's operate time before the request goes out, so it is renewed even if the answer
// is a failure or never comes. A port outside the table is passed over.
void Controller::stampPort(int port) {
  if (PortInfo* entry = portEntryOf(ports.portInfoList, port))
    entry->setOperateTime(uint(nowSecs()));
}

// Filled by position in the setPortSession functions below. Several neighbouring members are
// strings, so a changed order would still compile and silently swap values such as server and sn.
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
  bool usable = true;
  QString module;
};

// The common path of the four line binds: guards, port choice, plan key, form, post. The request
// is taken by value because the chosen port and the open port are written into it.
void Controller::bindLine(BindVariant variant, BindRequest bind) {
  const bool planKeyed = variant == BindVariant::resid || variant == BindVariant::unlimited;
  qDebug() << "bind" << bind.ip << "port" << bind.port << "open" << bind.openPort << "area"
           << bind.area << "region" << bind.region << "charge" << bind.isNeedCharge << "usable"
           << bind.usable << "module" << bind.module;
  const auto ipGuard = [&] {
    // Seven characters is the shortest dotted IPv4 address, four single digits and three dots.
    // This tests the length only, not the form.
    if (bind.ip.size() >= 7) return true;
    qDebug() << "bind ip invalid,ip:" << bind.ip;
    emit setPortSessionStatus(false, tr("The selected ip is error"));
    return false;
  };
  const auto usableGuard = [&] {
    if (bind.usable) return true;
    emit setPortSessionStatus(false,
                              tr("The selected port is unusable, please select another port."));
    return false;
  };
  // The order of the guards decides which message appears when both fail: plan-keyed lines report
  // the unusable port first, the others the bad IP.
  if (planKeyed) {
    if (!usableGuard() || !ipGuard()) return;
    // Plan-keyed lines are paid by time, so only the expiry counts. One equal to the current
    // second still passes.
    if (qint64(UserInfo::getInstance()->expireUTC) < nowSecs()) {
      emit userNoValidTime();
      return;
    }
  } else {
    if (!ipGuard() || !usableGuard()) return;
    // The remaining IP count matters only for a bind that is charged. Binding a line again within
    // its paid period works with a count of 0.
    if (UserInfo::getInstance()->ipNums <= 0 && bind.isNeedCharge) {
      emit userNoIpNums(QStringLiteral("s5"));
      return;
    }
  }
  // Must be noted before takeBindPort, which overwrites the 0 that says the caller left the choice
  // open.
  const bool chosen = bind.port == 0;
  if (!takeBindPort(bind.port, false)) return;
  // Plan-keyed binds open the port they bind. For the others the caller's openPort stands if the
  // caller named the port. If port 0 became 10003, openPort is 10003 for a free bind and 0 for a
  // charged one.
  if (planKeyed)
    bind.openPort = bind.port;
  else if (chosen)
    bind.openPort = bind.isNeedCharge ? 0 : bind.port;
  QString planKey;
  if (planKeyed) {
    planKey =
        variant == BindVariant::resid
            ? planKeyOf(bind.ip, {&lists.proxyResidServerInfoList, &lists.proxyTodayResidSerList,
                                  &lists.proxyFavouriteResidInfoList})
            : planKeyOf(bind.ip, {&lists.proxyServerUnlimitInfoList, &lists.proxyTodayUnlimtSerList,
                                  &lists.proxyFavouriteUnlimitInfoList});
    // Without a plan key the request is given up here, before the port entry is stamped and before
    // the form exists.
    if (planKey.size() < 2) {
      qDebug() << "No planType with ip=" << bind.ip;
      emit setPortSessionStatus(false, tr("No planType with ip=") + bind.ip);
      return;
    }
  }
  stampPort(bind.port);

  // Built after the last guard, so no early return has to delete it.
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("user_session"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("area"), bind.area.toUtf8());
  addFormData(form, QStringLiteral("session_id"), bind.sessionId.toUtf8());
  addFormData(form, QStringLiteral("region"), bind.region.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(bind.port));
  // Only a bind again within the paid period names its port here; the engine files it at once.
  if (bind.openPort != 0 && !bind.isNeedCharge)
    addFormData(form, QStringLiteral("open_port"),
                files.payloadCipher.encrypt(QString::number(bind.openPort)).toUtf8());
  addFormData(form, QStringLiteral("sn"), bind.sn.toUtf8());
  addFormData(form, QStringLiteral("server"), bind.server.toUtf8());
  addFormData(form, QStringLiteral("client_ip"), bind.ip.toUtf8());
  // The extra field goes out only when the caller's module is "checkIp". Any other module shows up
  // in the tag alone.
  if (variant == BindVariant::socks5Checked && bind.module == QLatin1String("checkIp"))
    addFormData(form, QStringLiteral("checked"), bind.ip.toUtf8());
  if (planKeyed) {
    addFormData(form, QStringLiteral("plan_type_key"), planKey.toUtf8());
    addFormData(form, QStringLiteral("unlimit_server"), UserInfo::getInstance()->server.toUtf8());
  }
  // dealSetPortSession and dealBindTimeOut read these fields by position, for example
  // "10003:0:ip:isUnlimit". The two additions below exclude each other, so the tag never has more
  // than four fields. A change here needs the same change in both readers.
  QStringList tag{QString::number(bind.port),
                  bind.isNeedCharge ? QStringLiteral("1") : QStringLiteral("0"), bind.ip};
  if (variant == BindVariant::socks5Checked) tag << bind.module;
  // Residential and unlimited binds carry the same word, so the handlers treat both as unlimited.
  if (planKeyed) tag << QStringLiteral("isUnlimit");
  countedSyncPost(addresses.localApiBase + addresses.setPortSessionRoute, form,
                  tag.join(QLatin1Char(':')));
}

void Controller::setPortSession(const QString& sessionId, const QString& ip, int port,
                                const QString& server, const QString& sn, int openPort,
                                const QString& area, const QString& region, bool isNeedCharge,
                                bool usable) {
  bindLine(BindVariant::socks5,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable, {}});
}

// Differs from setPortSession in the fourth tag field, which is added even when module is empty.
// The answer is then booked only if module is "checkIp".
void Controller::setPortSessionExt(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, int openPort,
                                   const QString& area, const QString& region, bool isNeedCharge,
                                   bool usable, const QString& module) {
  bindLine(BindVariant::socks5Checked,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable, module});
}

void Controller::setPortSessionResid(const QString& sessionId, const QString& ip, int port,
                                     const QString& server, const QString& sn, int openPort,
                                     const QString& area, const QString& region, bool isNeedCharge,
                                     bool usable) {
  bindLine(BindVariant::resid,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable, {}});
}

void Controller::setPortSessionS5U(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, int openPort,
                                   const QString& area, const QString& region, bool isNeedCharge,
                                   bool usable) {
  bindLine(BindVariant::unlimited,
           {sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable, {}});
}

// Binds a static IP. Neither the account's expiry nor its IP count is checked here, and sessionId
// goes to the log but not into the form.
void Controller::setPortISP(const QString& sessionId, const QString& ip, int port, uint duration,
                            uint expireTime, bool usable, const QString& region,
                            const QString& type) {
  qDebug() << "setPortISP" << sessionId << ip << port << duration << expireTime << usable;
  if (!usable) {
    emit setPortSessionStatus(false,
                              tr("The selected port is unusable, please select another port."));
    return;
  }
  if (ip.size() < 7) {
    qDebug() << "bind ip invalid,ip:" << ip;
    emit setPortSessionStatus(false, tr("The selected ip is error"));
    return;
  }
  if (!takeBindPort(port, false)) return;
  stampPort(port);
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("password"),
              files.payloadCipher.encrypt(staticBindPassword).toUtf8());
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  addFormData(form, QStringLiteral("ipTime"), QByteArray::number(duration));
  addFormData(form, QStringLiteral("expire_time"), QByteArray::number(expireTime));
  // The order differs from a line bind: the IP comes second and there is no charge field.
  // dealSetPortISP books the bind only if it finds exactly four fields, the last being "0" or "1".
  const QString tag = QStringList{QString::number(port), ip, region, type}.join(QLatin1Char(':'));
  countedSyncPost(addresses.localApiBase + addresses.setPortIspRoute, form, tag);
}

// Nothing here marks the IP as a datacenter one. The caller's type has to do that, since the
// answer handler chooses list and plan kind by it.
void Controller::setPortDC(const QString& sessionId, const QString& ip, int port, uint duration,
                           uint expireTime, bool usable, const QString& region,
                           const QString& type) {
  setPortISP(sessionId, ip, port, duration, expireTime, usable, region, type);
}

// Ends a bind whose post got no answer. staticIp tells which of the two tag layouts to read. With
// too few fields the port stays 0, and then no port is freed in the engine.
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
      queueListFile(ListKind::todayUnlimit);
      queueListFile(ListKind::favouriteUnlimit);
    } else {
      // Books the same tags as dealSetPortSession does, with 99 in place of a return code. It is
      // not 1, so it cannot pass for a successful bind.
      if (fields.size() == 3 || (fields.size() == 4 && fields.at(3) == QLatin1String("checkIp")))
        dealAllAndTodayProxyList(ip, port, charge, 99);
      queueListFile(ListKind::today);
      queueListFile(ListKind::favourite);
      markNewestCheck(ip, -1);
    }
    message = tr("bind time out with planType:") +
              (unlimited ? QStringLiteral("S5Unlimit") : QStringLiteral("S5"));
  }
  // Comes after the bookkeeping. The engine can have finished the bind although its answer was
  // late, and the port would then stay taken there.
  freeEnginePortAfterFailure(port);
  uploadErrorLog(ip, QString(), port, message, identity.uuid, 99,
                 int(nowSecs()), 0, identity.localOutIp);
  emit setPortSessionStatus(false, tr("Binding ") + ip + QLatin1Char(':') + QString::number(port) +
                                       tr(" timeout, please try again."));
}
