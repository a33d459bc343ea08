// The answers, savers and small requests of features that the request layer, the dispatcher and
// the failure path call but whose own source files do not hold them yet. Each does the least its
// callers rely on: an answer handler tests its route's success code and tells its page through
// its status signal (or only logs). A feature that gets its full body moves the function into
// its own source file.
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

// Answer handlers judge an answer by its code and emit a status signal, many of them through
// reportAnswer, others directly with texts of their own. The success code is 0 on some routes and
// 1 on others, so each handler states its own. The request methods build a multipart form, often
// starting from userNameForm, and give it a tag that later tells apart the answers of requests
// sharing a route.
int codeOf(const QJsonObject& answer) { return answer.value(QStringLiteral("code")).toInt(); }
QString msgOf(const QJsonObject& answer) { return answer.value(QStringLiteral("msg")).toString(); }

}  // namespace

void Controller::reportAnswer(const char* handler, const QJsonObject& answer, int successCode,
                              void (Controller::*signal)(bool, const QString&)) {
  // The answer goes through redactedForLog before it is written, so log a new field by way of that
  // function and not from the raw object.
  qDebug().noquote() << handler
                     << QJsonDocument(redactedForLog(answer)).toJson(QJsonDocument::Compact);
  const bool ok = codeOf(answer) == successCode;
  // A null signal means log only. The msg is passed on for success as well as failure.
  if (signal != nullptr) emit(this->*signal)(ok, msgOf(answer));
}

// ---- proxy lines ----
void Controller::dealProxyServerInfo(QJsonObject& a, const QString& tag) {
  // One handler serves two pages: the tag "changeIP" sends the result to getChangeIpStatus, any
  // other tag to getLineListStatus.
  reportAnswer("dealProxyServerInfo", a, 0,
               tag == QLatin1String("changeIP") ? &Controller::getChangeIpStatus
                                                : &Controller::getLineListStatus);
}
void Controller::dealProxyServerUnlimitInfo(QJsonObject& a) {
  reportAnswer("dealProxyServerUnlimitInfo", a, 0, &Controller::getUnlimitLineListStatus);
}
void Controller::dealCheckIp(QJsonObject& a) {
  const int code = codeOf(a);
  if (code == 0)
    identity.localOutIp =
        a.value(QStringLiteral("ret_data")).toObject().value(QStringLiteral("ip")).toString();
  // localOutIp is overwritten only on code 0, so after a failure the signal carries the address
  // from the last success, together with false and the code.
  emit checkIpStatus(code == 0, identity.localOutIp, msgOf(a), code);
}
void Controller::dealGetTodayList(QJsonObject& a, const QString&) {
  reportAnswer("dealGetTodayList", a, 0, &Controller::getTodayListStatus);
}
void Controller::dealGetTodayListV2(QJsonObject& a) {
  // Success is 1 here but 0 in dealGetTodayList, and both end in the same signal, so a slot cannot
  // tell which of the two answered.
  reportAnswer("dealGetTodayListV2", a, 1, &Controller::getTodayListStatus);
}
void Controller::dealCheckSnIsExist(QJsonObject& a, const QString& tag) {
  qDebug() << "dealCheckSnIsExist code:" << codeOf(a) << "tag:" << tag;
}
void Controller::dealFavouriteInfo(QJsonObject& a, const QString&) {
  const int code = codeOf(a);
  // Code 1 gives true with "success", 0 gives false with "exist", and anything else false with
  // "error"; the answer's own msg is not shown.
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
  // Unlike the remark handler above, this one reports a fixed word on failure too and drops the
  // msg.
  emit setDislikeStatus(ok, ok ? QStringLiteral("success") : QStringLiteral("error"));
}
void Controller::dealGetIPStatus(QJsonObject& a) { emit getLineOnLineStatus(codeOf(a) == 1); }


// ---- the probe's requests ----

void Controller::getTodayList(const QString& type) {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  // The type doubles as the tag, by which preparedLinesFor chooses the worker's job on this route:
  // "0" gives todaySocks5, "unlimit" gives todayUnlimited, and other values give none.
  httpRequestFormdateWithTimeout(addresses.webDomain + addresses.todayListRoute, form, type, true,
                                 30);
}

// ---- the list turn's requests ----
QHttpMultiPart* Controller::userNameForm(bool enciphered) {
  const QString name = UserInfo::getInstance()->userName;
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The name is enciphered as text first and turned into bytes afterwards. The form has no parent,
  // so the caller takes it over, adds its fields and hands it to a request.
  addFormData(form, QStringLiteral("username"),
              (enciphered ? files.payloadCipher.encrypt(name) : name).toUtf8());
  return form;
}

QHttpMultiPart* Controller::uidForm() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("uid"), QByteArray::number(UserInfo::getInstance()->uid));
  return form;
}

void Controller::getUnlimitTodayList(const QString& type) {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("plantype"), "unlimit");
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  // The route is the one getTodayList uses, so the tag is fixed to "unlimit" and the type goes
  // only into the form; with the type as tag, preparedLinesFor could not recognise the unlimited
  // plan.
  httpRequestFormdateWithTimeout(addresses.webDomain + addresses.todayListRoute, form,
                                 QStringLiteral("unlimit"), true, 30);
}

void Controller::getFavouriteList() {
  // The empty tag matters: preparedLinesFor reads it as favourite on this route, while "unlimit"
  // from getFavouriteUnlimitList means favouriteUnlimited.
  httpRequestFormdate(addresses.webDomain + addresses.favouriteInfoRoute, userNameForm(true),
                      QString(), true);
}

void Controller::getFavouriteUnlimitList() {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("plantype"), "unlimit");
  httpRequestFormdate(addresses.webDomain + addresses.favouriteInfoRoute, form,
                      QStringLiteral("unlimit"), true);
}

void Controller::getIPStatusReq() {
  QStringList sns;
  for (const LinePtr& line : lists.proxyServerInfoList) sns << line->getSn();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The iplist field carries the getSn values, not addresses, in list order: lines with A, B and C
  // send "A,B,C", and an empty list sends an empty field.
  addFormData(form, QStringLiteral("iplist"), sns.join(QLatin1Char(',')).toUtf8());
  addFormData(form, QStringLiteral("plantype"), "s5");
  httpRequestFormdate(addresses.webDomain + addresses.refreshIpStatusRoute, form, QString(), true);
}
