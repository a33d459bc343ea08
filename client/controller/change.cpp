// Changing the exit of a bound port, checking a line on a port before binding it, the engine's
// port check, and fetching another line for the port under check.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/bindbook.h"

namespace {

// Keeps the first two parts, so a.b.c.d becomes a.b.***.***. Parts that are missing come out
// empty, which matters because checkPortSession calls this before it has checked the IP.
QString hiddenIp(const QString& ip) {
  const QStringList parts = ip.split(QLatin1Char('.'));
  return parts.value(0) + QLatin1Char('.') + parts.value(1) + QStringLiteral(".***.***");
}

}  // namespace

// Stores the line that is to be replaced. changePortSession takes its port and the description of
// the old line from here, so this has to be called first.
void Controller::setChangeIpInfo(const QString& sessionId, const QString& ip, int port,
                                 const QString& server, const QString& sn, const QString& country,
                                 const QString& state, const QString& city, const QString& region) {
  qDebug() << "setChangeIpInfo" << ip << port << country << state << city << region;
  // Port 0 is looked up in the today list by IP. If the line isn't there it stays 0, and
  // changePortSession then lets takeBindPort choose a port.
  if (port == 0)
    if (LinePtr line = findInSelectProxyListByIp(lists.proxyTodayServerInfoList, ip))
      port = line->getBindPort();
  qDebug() << "setChangeIpInfo begin,port=" << port;
  // The one shared object is overwritten in place, so the values of an earlier change are lost.
  ProxyServerInfo* changed = lists.changeIpLine;
  changed->setSessionId(sessionId);
  changed->setIp(ip);
  changed->setBindPort(port);
  changed->setProxyIp(server);
  changed->setSn(sn);
  changed->setProxyServerRegion(region);
  changed->setCountry(country);
  changed->setState(state);
  changed->setCity(city);
  qDebug() << "setChangeIpInfo end.[ip,sn,sessionId]=" << changed->getIp() << changed->getSn()
           << "******";
}

// Builds the fields that a change and a check have in common. Only the user name is encrypted. The
// caller gets a new form each time and may add fields before posting it, as changePortSession
// does.
QHttpMultiPart* Controller::lineForm(const QString& sessionId, const QString& ip, int port,
                                     const QString& server, const QString& sn,
                                     const QString& area, const QString& region) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("user_session"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("area"), area.toUtf8());
  addFormData(form, QStringLiteral("session_id"), sessionId.toUtf8());
  addFormData(form, QStringLiteral("region"), region.toUtf8());
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  addFormData(form, QStringLiteral("sn"), sn.toUtf8());
  addFormData(form, QStringLiteral("server"), server.toUtf8());
  addFormData(form, QStringLiteral("client_ip"), ip.toUtf8());
  return form;
}

// The arguments describe the new exit, while lists.changeIpLine still describes the old one. Both
// go into the request.
void Controller::changePortSession(const QString& sessionId, const QString& ip,
                                   const QString& server, const QString& sn, const QString& area,
                                   const QString& region) {
  qDebug() << "changePortSession" << ip << area << region;
  if (ip.size() < 7) {
    qDebug() << "bind ip invalid,ip:" << ip;
    emit setPortSessionStatus(false, tr("The selected ip is error"));
    return;
  }
  // A local copy: a port chosen by takeBindPort goes into the form and the tag but is not written
  // back to changeIpLine.
  int port = lists.changeIpLine->getBindPort();
  if (!takeBindPort(port, false)) return;
  stampPort(port);
  QHttpMultiPart* form = lineForm(sessionId, ip, port, server, sn, area, region);
  const ProxyServerInfo* changed = lists.changeIpLine;
  // Names the old line as sn_session_ip, next to the new line's own fields in the form.
  addFormData(form, QStringLiteral("change_info"),
              (changed->getSn() + QLatin1Char('_') + changed->getSessionId() + QLatin1Char('_') +
               changed->getIp())
                  .toUtf8());
  // Has the port:charge:ip layout of a line bind with the charge fixed at 0, such as "10001:0:ip".
  // dealChangeTimeOut reads the port from its first field.
  countedSyncPost(addresses.localApiBase + addresses.changePortSessionRoute, form,
                  QString::number(port) + QStringLiteral(":0:") + ip);
}

QString Controller::checkAddress(const QString& url) {
  QUrl address(url);
  if (!address.isValid() || address.scheme().isEmpty())
    address = QUrl(QStringLiteral("http://") + url);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || !(scheme.isEmpty() || scheme == QLatin1String("http") ||
                              scheme == QLatin1String("https")))
    return {};
  // Percent-encoded, the address holds no "^" or "|" that could cut the request's tag.
  return QString::fromLatin1(QUrl(url).toEncoded());
}

// The check entry is put on the list before the arguments are validated, so a refused check also
// shows there, with status -1. Only when no port is free does no entry appear. Status 0 means the
// check is still running.
void Controller::checkPortSession(const QString& sessionId, const QString& ip, int port,
                                  const QString& server, const QString& sn, const QString& area,
                                  const QString& region, bool useable, const QString& url) {
  qDebug() << "checkPortSession" << ip << port << area << region << useable << url;
  if (!takeBindPort(port, true)) return;
  const LinePtr check = makeLine();
  // Area is country and city joined by "-". "A-B" gives country A and city B, and "A" alone gives
  // an empty city.
  const QStringList areaParts = area.split(QLatin1Char('-'));
  check->setCountry(areaParts.value(0));
  check->setCity(areaParts.value(1));
  check->setIp(ip);
  check->setHideIp(hiddenIp(ip));
  check->setBindPort(port);
  check->setTargetUrl(url);
  check->setProxyStatus(0);
  check->setBindTime(nowSecs());
  lists.proxyCheckIpInfoList.prepend(check);
  qDebug() << "check list size" << lists.proxyCheckIpInfoList.size();
  const QString encoded = url.isEmpty() ? QString() : checkAddress(url);
  // An empty url is allowed and also gives an empty encoded text, so only a url that was given and
  // came back empty is an error.
  if (!url.isEmpty() && encoded.isEmpty()) {
    qDebug() << "url is not right";
    check->setProxyStatus(-1);
    emit checkPortSessionStatus(false, tr("url is not right"));
    return;
  }
  if (!useable) {
    qDebug() << "port is unusable";
    check->setProxyStatus(-1);
    emit checkPortSessionStatus(false,
                                tr("The selected port is unusable, please select another port."));
    return;
  }
  if (ip.size() < 7) {
    qDebug() << "bind ip invalid,ip:" << ip;
    check->setProxyStatus(-1);
    emit checkPortSessionStatus(false, tr("The selected ip is error"));
    return;
  }
  // Filled only once all guards have passed, because retrievePortSession takes the port and the
  // url for its next check from here. The whole area text goes into the city field.
  ProxyServerInfo* checked = lists.checkPortLine;
  checked->setSessionId(sessionId);
  checked->setIp(ip);
  checked->setBindPort(port);
  checked->setProxyIp(server);
  checked->setSn(sn);
  checked->setCity(area);
  checked->setProxyServerRegion(region);
  checked->setTargetUrl(url);
  // Stored before the post, since the handlers of a failure or a timeout look for it. They rebuild
  // the key from the IP and the encoded url in the tag, so both sides must use the encoded form,
  // not the raw url.
  binding.checkedBinds.insert(Binding::checkKey(ip, encoded),
                              {sessionId, port, server, sn, area, region});
  // Separated by "^" because a url can itself contain ":". An empty url leaves the middle part
  // empty, as in "ip^^10001", and the port is still the third part.
  countedSyncPost(addresses.localApiBase + addresses.checkPortSessionRoute,
                  lineForm(sessionId, ip, port, server, sn, area, region),
                  ip + QLatin1Char('^') + encoded + QLatin1Char('^') + QString::number(port));
}

// Checks a random line on the port and url of the previous check, so checkPortSession has to have
// filled checkPortLine before. An empty list must return here, as there is no position to draw
// from it.
void Controller::retrievePortSession() {
  if (lists.proxyServerInfoList.isEmpty()) return;
  const int position = int(QRandomGenerator::global()->bounded(lists.proxyServerInfoList.size()));
  qDebug() << "retrievePortSession" << position << lists.proxyServerInfoList.size();
  // A LinePtr of its own, so the picked line stays usable even if the list changes before its last
  // use below.
  const LinePtr picked = lists.proxyServerInfoList.at(position);
  ProxyServerInfo* checked = lists.checkPortLine;
  const int port = checked->getBindPort();
  const QString url = checked->getTargetUrl();
  const QString area = lineAreaText(*picked);
  const LinePtr check = makeLine();
  check->setIp(picked->getIp());
  check->setHideIp(hiddenIp(picked->getIp()));
  check->setBindPort(port);
  check->setTargetUrl(url);
  check->setCountry(picked->getCountry());
  check->setCity(picked->getCity().isEmpty() ? QStringLiteral("random") : picked->getCity());
  check->setProxyStatus(0);
  check->setBindTime(nowSecs());
  lists.proxyCheckIpInfoList.prepend(check);
  // Replaces the line's data but leaves port and url alone, so a further call goes on with the
  // same port and target.
  checked->setSessionId(picked->getSessionId());
  checked->setIp(picked->getIp());
  checked->setProxyIp(picked->getProxyIp());
  checked->setSn(picked->getSn());
  checked->setProxyServerRegion(picked->getProxyServerRegion());
  checked->setCity(area);
  const QString encoded = url.isEmpty() ? QString() : checkAddress(url);
  // Same key and same tag layout as in checkPortSession, because the answers of both go through
  // the same handlers.
  binding.checkedBinds.insert(Binding::checkKey(picked->getIp(), encoded),
                              {picked->getSessionId(), port, picked->getProxyIp(), picked->getSn(),
                               area, picked->getProxyServerRegion()});
  countedSyncPost(addresses.localApiBase + addresses.checkPortSessionRoute,
                  lineForm(picked->getSessionId(), picked->getIp(), port, picked->getProxyIp(),
                           picked->getSn(), area, picked->getProxyServerRegion()),
                  picked->getIp() + QLatin1Char('^') + encoded + QLatin1Char('^') +
                      QString::number(port));
}

void Controller::checkPortStatus(int port) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("port"), QByteArray::number(port));
  httpRequestFormdate(addresses.localApiBase + addresses.checkPortStatusRoute, form,
                      QString::number(port), true);
}

// New checks are prepended, so the list runs from newest to oldest. An IP without an entry is
// ignored.
void Controller::markNewestCheck(const QString& ip, int status) {
  if (LinePtr check = findInSelectProxyListByIp(lists.proxyCheckIpInfoList, ip))
    check->setProxyStatus(status);
}

// Code 0 means only that the engine has the line on the port. The check goes on in checkProxyUrl
// with the IP, url and port from the tag, so the entry is not marked yet and the stored bind
// stays.
void Controller::dealCheckPortSession(QJsonObject& answer, const QString& tag) {
  qDebug() << "dealCheckPortSession :" << answer.value(QStringLiteral("code"))
           << answer.value(QStringLiteral("msg"));
  const QStringList parts = tag.split(QLatin1Char('^'));
  const QString ip = parts.value(0);
  if (answer.value(QStringLiteral("code")).toInt() == 0) {
    checkProxyUrl(ip, QStringLiteral("checkIp"), parts.value(1), parts.value(2));
    return;
  }
  const int code = answer.value(QStringLiteral("code")).toInt();
  // -103: the service refused the line and the engine dropped the port's session with it.
  if (code == -103) emptyPortOf(ports.portInfoList, parts.value(2).toInt());
  // After a failure of any kind the stored bind goes, under the key checkPortSession or
  // retrievePortSession filed it by.
  binding.checkedBinds.remove(Binding::checkKey(ip, parts.value(1)));
  markNewestCheck(ip, -1);
  emit checkPortSessionStatus(false, answer.value(QStringLiteral("msg")).toString());
}

// The result is only logged. Data may be a string, an object or an array, and anything else, such
// as a number or null, is logged as an empty array.
void Controller::dealCheckPortStatus(QJsonObject& answer, const QString& tag) {
  const QJsonValue data = answer.value(QStringLiteral("data"));
  const QString text = data.isString() ? data.toString()
                       : data.isObject()
                           ? QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
  qDebug() << "dealCheckPortStatus" << tag
           << (answer.value(QStringLiteral("code")).toInt() == 0 ? "测试通过:" : "测试失败:") << text;
}

// Shared by the bind, check and change timeouts. Does nothing while the engine is stopped or when
// the tag gave no readable port, which toInt() turns into 0.
void Controller::freeEnginePortAfterFailure(int port) {
  // The engine may still hold the line there; the client's entry follows once it answers.
  if (engine.isStart && port != 0) freeOneProxyPort(port);
}

// Drops the stored bind and marks the entry failed before the signal, so a page that reacts to the
// signal already sees the final status.
void Controller::dealCheckTimeOut(const QString& tag) {
  const QStringList parts = tag.split(QLatin1Char('^'));
  binding.checkedBinds.remove(Binding::checkKey(parts.value(0), parts.value(1)));
  markNewestCheck(parts.value(0), -1);
  freeEnginePortAfterFailure(parts.value(2).toInt());
  emit checkPortSessionTimeout();
}

// Takes the port from the front of the tag, so "10001:0:ip" frees 10001. The lists and the stored
// change line are left as they are.
void Controller::dealChangeTimeOut(const QString& tag) {
  freeEnginePortAfterFailure(tag.section(QLatin1Char(':'), 0, 0).toInt());
  emit changePortSessionTimeout();
}
