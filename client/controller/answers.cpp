// The answers, savers and small requests of features that the request layer, the dispatcher and
// the failure path call but whose own source files do not hold them yet. Each does the least its
// callers rely on: an answer handler tests its route's success code and tells its page through
// its status signal (or only logs); the savers write the lines' properties as an enciphered JSON
// array; the bind bookkeeping after a failed bind unbinds the line. A feature that gets its full
// body moves the function into its own source file.
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSaveFile>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/requestlogic.h"

namespace {

int codeOf(const QJsonObject& answer) { return answer.value(QStringLiteral("code")).toInt(); }
QString msgOf(const QJsonObject& answer) { return answer.value(QStringLiteral("msg")).toString(); }

}  // namespace

void Controller::reportAnswer(const char* handler, const QJsonObject& answer, int successCode,
                              void (Controller::*signal)(bool, const QString&)) {
  qDebug().noquote() << handler
                     << QJsonDocument(redactedForLog(answer)).toJson(QJsonDocument::Compact);
  const bool ok = codeOf(answer) == successCode;
  if (signal != nullptr) emit(this->*signal)(ok, msgOf(answer));
}

// ---- proxy lines ----
void Controller::dealProxyServerInfo(QJsonObject& a, const QString& tag) {
  reportAnswer("dealProxyServerInfo", a, 0,
               tag == QLatin1String("changeIP") ? &Controller::getChangeIpStatus
                                                : &Controller::getLineListStatus);
}
void Controller::dealProxyServerUnlimitInfo(QJsonObject& a) {
  reportAnswer("dealProxyServerUnlimitInfo", a, 0, &Controller::getUnlimitLineListStatus);
}
void Controller::dealAreaList(QJsonObject& a) {
  reportAnswer("dealAreaList", a, 0, &Controller::getAreaListStatus);
}
void Controller::dealCheckIp(QJsonObject& a) {
  const int code = codeOf(a);
  if (code == 0)
    identity.localOutIp =
        a.value(QStringLiteral("ret_data")).toObject().value(QStringLiteral("ip")).toString();
  emit checkIpStatus(code == 0, identity.localOutIp, msgOf(a), code);
}
void Controller::dealCheckProxyStatus(QJsonObject& a, const QString& tag) {
  qDebug() << "dealCheckProxyStatus code:" << codeOf(a) << "tag:" << tag;
}
void Controller::dealGetTodayList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetTodayList", a, 0, &Controller::getTodayListStatus);
}
void Controller::dealGetTodayListV2(QJsonObject& a) {
  reportAnswer("dealGetTodayListV2", a, 1, &Controller::getTodayListStatus);
}
void Controller::dealCheckSnIsExist(QJsonObject& a, const QString& tag) {
  qDebug() << "dealCheckSnIsExist code:" << codeOf(a) << "tag:" << tag;
}
void Controller::dealFavouriteInfo(QJsonObject& a, const QString&) {
  const int code = codeOf(a);
  emit setFavouriteStatus(code == 1, code == 1   ? tr("success")
                                     : code == 0 ? tr("exist")
                                                 : tr("error"));
}
void Controller::dealFavouriteRemarkInfo(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 1;
  emit setFavouriteRemarkStatus(ok, ok ? QStringLiteral("success") : msgOf(a));
}
void Controller::dealGetFavouriteList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetFavouriteList", a, 0, &Controller::getFavouriteListStatus);
}
void Controller::dealDislikeIP(QJsonObject& a) {
  const bool ok = codeOf(a) == 1;
  emit setDislikeStatus(ok, ok ? QStringLiteral("success") : QStringLiteral("error"));
}
void Controller::dealGetIPStatus(QJsonObject& a) { emit getLineOnLineStatus(codeOf(a) == 1); }

// ---- engine checks ----
void Controller::dealCheckPortSession(QJsonObject& a, const QString&) {
  reportAnswer("dealCheckPortSession", a, 0, &Controller::checkPortSessionStatus);
}
void Controller::dealCheckPortStatus(QJsonObject& a, const QString& tag) {
  qDebug() << "dealCheckPortStatus code:" << codeOf(a) << "tag:" << tag;
}

// ---- static IPs ----
void Controller::dealGetISPOrderList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetISPOrderList", a, 0, &Controller::getTodayISPListStatus);
}
void Controller::dealGetDCTodayList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetDCTodayList", a, 0, &Controller::getTodayDCListStatus);
}
void Controller::dealGetISPRegion(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 0;
  emit getISPRegionStatus(ok, ok ? QStringLiteral("Get ISP region success!") : msgOf(a));
}
void Controller::dealGetISPUserInfo(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 0;
  emit getISPUserStatus(ok, ok ? QStringLiteral("Get ISP user success!") : msgOf(a));
}
void Controller::dealGetISPProxyList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetISPProxyList", a, 0, &Controller::getISPProxyListStatus);
}
void Controller::dealBindISPOneIp(QJsonObject& a, const QString&) {
  if (codeOf(a) == 0) return;
  qDebug() << "dealBindISPOneIp fail:" << msgOf(a);
  emit setPortSessionStatus(false, msgOf(a));
}
void Controller::dealRenewISPIps(QJsonObject& a, const QString&) {
  if (codeOf(a) != 1) qDebug() << "dealRenewISPIps fail:" << msgOf(a);
  emit renewISPStatus(codeOf(a) == 1, msgOf(a));
}

// ---- plans, prices and purchases ----
void Controller::reportPrice(const QString& kind, const QJsonObject& a) {
  emit pricingRespStatus(kind, codeOf(a) == 1, msgOf(a));
}
void Controller::dealGetS5Plan(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("S5Plan"), a);
}
void Controller::dealGetUnlimitPlan(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("UnlimitPlan"), a);
}
void Controller::dealGetISPPlanCountry(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("ISPPlanCountry"), a);
}
void Controller::dealGetDCPlanPrice(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("DCPlanCountry"), a);
}
void Controller::dealGetISPPlanPriceV2(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("ISPPlanCountry"), a);
}
void Controller::dealAddOrder(QJsonObject& a, const QString&) {
  if (codeOf(a) != 1) qDebug() << "dealAddOrder err!";
}
void Controller::dealPayOrder(QJsonObject& a, const QString&) {
  reportPrice(QStringLiteral("PayOrder"), a);
}
void Controller::dealResultOrder(QJsonObject& a, const QString& tag) { dealRemarkWhiteIp(a, tag); }
void Controller::dealGetCouponCode(QJsonObject& a, const QString& tag) {
  dealRemarkWhiteIp(a, tag);
}

// ---- the probe's requests ----

void Controller::getTodayList(const QString& type) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"),
              files.payloadCipher.encrypt(UserInfo::getInstance()->userName).toUtf8());
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  httpRequestFormdateWithTimeout(addresses.webDomain + addresses.todayListRoute, form, type, true,
                                 30);
}

// ---- bind bookkeeping and list files ----
void Controller::dealAllAndTodayProxyList(const QString& ip, int port, bool isNeedCharge,
                                          int returnCode) {
  qDebug() << "dealAllAndTodayProxyList" << ip << port << isNeedCharge << returnCode;
  if (returnCode == 1) return;
  // A failed bind leaves the IP's line unbound; the port table is not changed.
  for (QList<QObject*>* list : {&lists.proxyServerInfoList, &lists.proxyTodayServerInfoList,
                                &lists.proxyFavouriteInfoList}) {
    for (QObject* object : *list) {
      auto* line = qobject_cast<ProxyServerInfo*>(object);
      if (line == nullptr || line->getIp() != ip) continue;
      line->setBindPort(0);
      line->setBindTime(0);
      return;
    }
  }
}

bool Controller::saveJsonFile(const QList<QObject*>& list, const QString& fileName, bool, bool) {
  QJsonArray lines;
  for (QObject* object : list) {
    QJsonObject entry;
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
      entry.insert(QString::fromLatin1(meta->property(i).name()),
                   QJsonValue::fromVariant(meta->property(i).read(object)));
    lines.append(entry);
  }
  const QByteArray json = QJsonDocument(lines).toJson(QJsonDocument::Compact);
  if (!ensureDirExists(files.cacheFilePath)) return false;
  QFile::setPermissions(files.cacheFilePath,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QSaveFile file(files.cacheFilePath + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    qDebug() << "saveJsonFile cannot open" << fileName;
    return false;
  }
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(files.encryptListFiles ? files.payloadCipher.encrypt(json) : json);
  return file.commit();
}

namespace {

// The user name as part of a file name, or empty when it could leave the folder.
QString fileSafeName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0)))
    return QString();
  return name;
}

}  // namespace

bool Controller::saveUserList(const QList<QObject*>& list, const QString& suffix) {
  const QString user = fileSafeName(UserInfo::getInstance()->userName);
  if (user.isEmpty()) {
    qDebug() << "no user name fit for a file name; the list is not saved";
    return false;
  }
  return saveJsonFile(list, user + suffix, false, false);
}

bool Controller::saveTodayList() {
  return saveUserList(lists.proxyTodayServerInfoList, QStringLiteral("_todayList.json"));
}
bool Controller::saveFavouriteList() {
  return saveUserList(lists.proxyFavouriteInfoList, QStringLiteral("_favouriteList.json"));
}
bool Controller::saveTodayUnlimitList() {
  return saveUserList(lists.proxyTodayUnlimtSerList, QStringLiteral("_todayUnlimitList.json"));
}
bool Controller::saveFavouriteUnlimitList() {
  return saveUserList(lists.proxyFavouriteUnlimitInfoList,
                      QStringLiteral("_favouriteUnlimitList.json"));
}
bool Controller::saveTodayISPList() {
  return saveUserList(staticIps.proxyTodayISPList, QStringLiteral("_todayISPList.json"));
}
bool Controller::saveTodayDCList() {
  return saveUserList(staticIps.proxyTodayDCList, QStringLiteral("_todayDCList.json"));
}
