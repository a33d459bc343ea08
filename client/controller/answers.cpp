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

// ---- account ----
void Controller::dealUpdateInfo(QJsonObject& a) {
  reportAnswer("dealUpdateInfo", a, 1, &Controller::updateStatus);
}
void Controller::dealConfigInfo(QJsonObject& a) {
  reportAnswer("dealConfigInfo", a, 0, &Controller::getConfigStatus);
}
void Controller::dealLoginInfo(QJsonObject& a) {
  reportAnswer("dealLoginInfo", a, 0, &Controller::loginStatus);
}
void Controller::dealLogoutInfo(QJsonObject& a) {
  if (codeOf(a) == 1) clearStaticInventory();
  reportAnswer("dealLogoutInfo", a, 1, &Controller::loginOutStatus);
}
void Controller::dealUserIpNumInfo(QJsonObject& a, const QString& tag) {
  reportAnswer("dealUserIpNumInfo", a, 0,
               tag == QLatin1String("1") ? &Controller::getUserIpNumsStatus : nullptr);
}
void Controller::dealUserExpTime(QJsonObject& a) {
  reportAnswer("dealUserExpTime", a, 0, &Controller::getUserExpTimeStatus);
}
void Controller::dealUserFlow(QJsonObject& a) {
  reportAnswer("dealUserFlow", a, 1, &Controller::getUserFlowStatus);
}

// ---- allow-list ----
void Controller::dealGetWhiteList(QJsonObject& a) {
  const bool ok = codeOf(a) == 1;
  qDebug() << "dealGetWhiteList code:" << codeOf(a);
  emit getWhiteIPListStatus(ok,
                            ok ? msgOf(a) : QStringLiteral("get white ip list fail:") + msgOf(a));
}
void Controller::dealDelWhiteIp(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 1;
  emit delWhiteIPListStatus(ok,
                            ok ? msgOf(a) : QStringLiteral("del white ip list fail:") + msgOf(a));
}
void Controller::dealSaveWhiteIp(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 1;
  emit saveWhiteIPListStatus(ok,
                             ok ? msgOf(a) : QStringLiteral("save white ip list fail:") + msgOf(a));
}
void Controller::dealRemarkWhiteIp(QJsonObject& a, const QString&) {
  const bool ok = codeOf(a) == 1;
  emit remarkWhiteIPListStatus(
      ok, ok ? msgOf(a) : QStringLiteral("remark white ip list fail:") + msgOf(a));
}

// ---- bulletins, feedback, pictures ----
void Controller::dealPublishMsg(QJsonObject& a, const QString&) {
  reportAnswer("dealPublishMsg", a, 1, &Controller::publishMsgStatus);
}
void Controller::dealGetSuggestionType(QJsonObject& a, const QString&) {
  reportAnswer("dealGetSuggestionType", a, 0, &Controller::getSuggestTypeStatus);
}
void Controller::dealGetSuggestionBox(QJsonObject& a, const QString&) {
  reportAnswer("dealGetSuggestionBox", a, 1, &Controller::getSuggestBoxStatus);
}
void Controller::dealGetClientSourceImgV2(QJsonObject& a) {
  if (codeOf(a) != 0) qDebug() << "dealGetClientSourceImg err";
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
// ---- the probe's requests ----
void Controller::getPublishMsgApiReq() {
  const QString start = QString::number(messages.lastPublishTime);
  const QString end = QString::number(QDateTime::currentSecsSinceEpoch());
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("starttime"), start.toUtf8());
  addFormData(form, QStringLiteral("endtime"), end.toUtf8());
  httpRequestFormdate(addresses.juheMsgUrl, form, start + QLatin1Char(':') + end, false);
}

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
