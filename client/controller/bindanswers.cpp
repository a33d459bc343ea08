// The engine's answers to the binds, changes and checks of lines and static IPs, and the
// bookkeeping of the today lists after each of them.
#include <QDebug>
#include <QJsonObject>
#include <QVarLengthArray>
#include <utility>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"
#include "controller/requestlogic.h"

namespace {

// The answer codes after which the engine holds nothing on the port: a handled bind (its
// return code tells the outcome) and a line the service refused for a change or a check. The
// other failures (the form checks, -101, -102, -111) left the engine's table as it was.
bool engineSettledThePort(int code) { return code == 0 || code == -103; }

}  // namespace

// Hands the lists to the free function of the same name as references in a BindBook, then turns
// the effects it returns into signals. The order matters: the views let go first, the bookkeeping
// runs, the views hold the lists again, and only then are signals emitted, so a slot that reads a
// page's view finds it attached to the updated list.
void Controller::recordLineBind(bool unlimited, const QString& ip, int port, bool isNeedCharge,
                                int returnCode, bool engineUnchanged) {
  BindBook book{unlimited ? lists.proxyServerUnlimitInfoList : lists.proxyServerInfoList,
                unlimited ? lists.proxyTodayUnlimtSerList : lists.proxyTodayServerInfoList,
                unlimited ? lists.proxyFavouriteUnlimitInfoList : lists.proxyFavouriteInfoList,
                ports.portInfoList};
  // Check entries, change candidates, the line being changed and the decipher function are set for
  // ordinary lines only. In an unlimited bind these members of the book keep their defaults.
  if (!unlimited) {
    book.checkList = &lists.proxyCheckIpInfoList;
    book.changeCandidates = &lists.proxyChangeIpInfoList;
    book.changeIpLine = lists.changeIpLine;
    book.decipher = [this](const QString& text) { return files.payloadCipher.decrypt(text); };
  }
  book.programPort = engine.programPort;
  book.now = nowSecs();
  book.unlimited = unlimited;
  // The pages' views of the line list, of the today list and of the today search mostly hold
  // those lists' own storage: taking the bound line out would copy every reference of it. They
  // let go of it for the bookkeeping and hold the lists again after it, with the lines it took
  // out (see LineView).
  HandedViews& handed = unlimited ? lists.unlimitLineListViews : lists.lineListViews;
  // Remembers just the views that really let go, each with its list, so that no other view is told
  // to hold a list again. The inline room of 5 matches the five letGo calls below.
  QVarLengthArray<std::pair<LineView*, const LineList*>, 5> apart;
  const auto letGo = [&apart](LineView* view, const LineList& list) {
    if (view != nullptr && view->letGoOf(list)) apart.append({view, &list});
  };
  letGo(handed.latest, book.lineList);
  letGo(handed.before, book.lineList);
  letGo(lists.todaySearchView, book.today);
  letGo(lists.todayListViews.latest, book.today);
  letGo(lists.todayListViews.before, book.today);
  UserInfo* user = UserInfo::getInstance();
  // The leading :: picks the free function. Without it the name would resolve to this member and
  // not to the bookkeeping.
  const BindEffects effects =
      ::recordLineBind(book, {ip, port, isNeedCharge, returnCode, engineUnchanged},
                       {user->ipNums, user->expireUTC});
  // Has to run before the first emit below, and for each view that let go, or that page would stay
  // without its list.
  for (const auto& [view, list] : apart) view->holdAgain(*list, effects.takenOut);
  if (effects.ipNumsChanged) emit getUserIpNumsStatus(true, QString());
  if (effects.expiryStillValid) emit getUserExpTimeStatus(true, QString());
  if (effects.changeIpSession)
    emit changeIpSession(effects.changeIpSession->first, effects.changeIpSession->second);
  if (effects.programPortBound)
    emit bindPortForProgramProxyStatus(effects.programPortBound->first,
                                       effects.programPortBound->second);
}

// Leaves out engineUnchanged, so the default of the declaration applies. dealBindTimeOut comes
// through here with return code 99 when no answer arrived.
void Controller::dealAllAndTodayProxyList(const QString& ip, int port, bool isNeedCharge,
                                          int returnCode) {
  recordLineBind(false, ip, port, isNeedCharge, returnCode);
}

void Controller::dealAllAndTodayUnlimitProxyList(const QString& ip, int port, bool isNeedCharge,
                                                 int returnCode) {
  recordLineBind(true, ip, port, isNeedCharge, returnCode);
}

// The tag is the one bindLine built, port:charge:ip with an optional fourth field. For example
// "10001:1:ip" gives port 10001, charge true and no kind. With fewer than three fields the port
// stays 0 and the IP empty.
void Controller::dealSetPortSession(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealSetPortSesssion :" << redactedForLog(answer);
  const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
  const QStringList fields = tag.split(QLatin1Char(':'));
  int port = 0;
  bool charge = false;
  QString ip;
  if (fields.size() > 2) {
    port = fields.at(0).toInt();
    charge = fields.at(1).toInt() != 0;
    ip = fields.at(2);
  }
  qDebug() << "port,charge,ip:" << fields;
  // A missing data object or return_code reads as 0, which is not 1, and so ends in the failure
  // branch below.
  const int returnCode = data.value(QStringLiteral("return_code")).toInt();
  const int code = answer.value(QStringLiteral("code")).toInt();
  const QString kind = fields.size() == 4 ? fields.at(3) : QString();
  const bool unlimited = kind == QLatin1String("isUnlimit");
  // Code 0 or -103 gives false here, while for example -101 gives true and tells the bookkeeping
  // that the port's earlier state in the engine still stands.
  const bool unchanged = !engineSettledThePort(code);
  if (unchanged) qDebug() << "engine kept its port table, code" << code;
  // A fourth field other than "checkIp" or "isUnlimit" books nothing here, yet the list files are
  // queued all the same.
  if (fields.size() == 3 || kind == QLatin1String("checkIp"))
    recordLineBind(false, ip, port, charge, returnCode, unchanged);
  else if (unlimited)
    recordLineBind(true, ip, port, charge, returnCode, unchanged);
  // Queued before the result is looked at, because a failed bind can change the lists too.
  if (unlimited) {
    queueListFile(ListKind::todayUnlimit);
    queueListFile(ListKind::favouriteUnlimit);
  } else {
    queueListFile(ListKind::today);
    queueListFile(ListKind::favourite);
  }
  if (returnCode == 1) {
    emit setPortSessionStatus(true, tr("Bind Success!"));
    return;
  }
  uploadErrorLog(ip, data.value(QStringLiteral("authsession")).toString(), port,
                 data.value(QStringLiteral("bind_message")).toString(),
                 data.value(QStringLiteral("sessionid")).toString(), returnCode,
                 int(nowSecs()), 0, identity.localOutIp);
  // A bind that came from a check also marks that check's entry with -1, the value the check
  // functions use for a failed check.
  if (kind == QLatin1String("checkIp"))
    if (LinePtr check = findInSelectProxyListByIp(lists.proxyCheckIpInfoList, ip))
      check->setProxyStatus(-1);
  emit setPortSessionStatus(false, tr("Binding ") + ip + QLatin1Char(':') + QString::number(port) +
                                       tr(" failed, please try again."));
}

// Books a static IP from the tag port:ip:region:type, where type "0" is a residential IP and "1" a
// datacenter IP. A code other than 0 returns before any list or port entry is touched.
void Controller::dealSetPortISP(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealSetPortISP :" << redactedForLog(answer);
  if (answer.value(QStringLiteral("code")).toInt() != 0) {
    emit setPortSessionStatus(false, answer.value(QStringLiteral("msg")).toString());
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
  const QStringList fields = tag.split(QLatin1Char(':'));
  qDebug() << "port,ip,region,type:" << fields;
  // Read as a double because toInt() falls back to 0 for a number beyond the int range, such as a
  // time after 2147483647.
  const qint64 expiry = qint64(data.value(QStringLiteral("ExpiredTime")).toDouble());
  if (fields.size() == 4) {
    const int port = fields.at(0).toInt();
    const QString ip = fields.at(1);
    const QString type = fields.at(3);
    const qint64 now = nowSecs();
    LinePtr line;
    bool fresh = false;
    if (type == QLatin1String("0")) {
      line = findInSelectProxyListByIp(staticIps.proxyISPServerInfoList, ip);
      if (line) {
        fresh = true;
        // The new id is one above that of the newest today entry, so 7 at the front gives 8, and
        // an empty list starts at 0. It must be worked out before the prepend, which puts this
        // line itself at the front.
        line->setId(staticIps.proxyTodayISPList.isEmpty()
                        ? 0
                        : staticIps.proxyTodayISPList.first()->getId() + 1);
        // A first bind moves the line from the server list to the today list. The local LinePtr
        // holds it throughout, so removing it from the old list cannot destroy it.
        staticIps.proxyTodayISPList.prepend(line);
        staticIps.proxyISPServerInfoList.removeAt(
            staticIps.proxyISPServerInfoList.indexOf(line.data()));
      } else {
        line = findInSelectProxyListByIp(staticIps.proxyTodayISPList, ip);
      }
    } else if (type == QLatin1String("1")) {
      line = findInSelectProxyListByIp(staticIps.proxyTodayDCList, ip);
    }
    if (line) {
      // A line has one port at a time. When one on 10001 is bound to 10005, entry 10001 is freed
      // first. This must come before setBindPort, because SetSameIPDiffPort finds the old entry
      // through the line's current port.
      if (!fresh && line->getBindPort() != port && line->getBindPort() != 0)
        SetSameIPDiffPort(line.data(), ip);
      line->setBindPort(port);
      line->setBindTime(now);
      line->setOnLine(true);
      line->setIsExpired(false);
      line->setIsFromOtherDevice(false);
      line->isNewBind = fresh;
      // A port has one line at a time too: another line still on this entry loses its port before
      // the entry takes the new one. Without this two lines would show the same port.
      if (PortInfo* entry = portEntryOf(ports.portInfoList, port)) {
        auto* holder = qobject_cast<ProxyServerInfo*>(entry->getLineInfo());
        if (holder != nullptr && holder != line.data()) {
          qDebug() << "free last bind port ip" << holder->getIp() << holder->getBindTime() << port
                   << holder->getIsExpired();
          holder->setBindPort(0);
        } else if (holder == line.data()) {
          qDebug() << "same ip and port";
        }
        entry->setUsed(true);
        line->setBindPort(port);
        line->setExpireTime(expiry);
        entry->holdLine(line);
        entry->setPlanType(type == QLatin1String("0") ? PlanKind::isp : PlanKind::dc);
        entry->setOperateTime(uint(line->getBindTime()));
      }
    } else if (type == QLatin1String("0") || type == QLatin1String("1")) {
      // The engine holds the IP on the port all the same.
      markPortWithoutLine(ports.portInfoList, port,
                          type == QLatin1String("0") ? PlanKind::isp : PlanKind::dc);
    }
    if (type == QLatin1String("0")) queueListFile(ListKind::todayIsp);
    if (type == QLatin1String("1")) queueListFile(ListKind::todayDc);
  }
  emit setPortSessionStatus(true, tr("Bind Success!"));
  getISPUserInfo(QString());
}

// Frees the entry of the port the line still names, so call it before giving the line a new port.
// A port outside the table changes nothing.
void Controller::SetSameIPDiffPort(ProxyServerInfo* line, const QString& text) {
  PortInfo* entry = portEntryOf(ports.portInfoList, line->getBindPort());
  if (entry == nullptr) return;
  qDebug() << entry->getPort() << text << "set free";
  // Only the port is given up here: how the line was bound and since when stay on the record.
  entry->setUsed(false);
  entry->setLineInfo(nullptr);
}
