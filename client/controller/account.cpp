// Sign-in and sign-out, the account's figures and token, the service's page addresses, and the
// ASN table the pages search.
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/enginecontrol.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/wholefile.h"

namespace {

// Shared by the handlers that pass the server's own wording to the interface when an answer's code
// is not the expected one.
QString messageOf(const QJsonObject& answer) {
  return jsonText(answer.value(QStringLiteral("msg")));
}

// Writes the member only when the answer holds the key.
template <class T, class Read>
void takePresent(const QJsonObject& object, const char* key, T& member, Read read) {
  // QJsonObject::value gives an undefined value for a missing key, while an explicit JSON null is
  // a defined value. So {} leaves the member as it was, but {"uid": null} still goes through the
  // reader and overwrites it.
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isUndefined()) member = T(read(value));
}

}  // namespace

// Does nothing, and emits no signal, when either field is empty.
void Controller::login(const QString& username, const QString& passwd) {
  if (username.isEmpty() || passwd.isEmpty()) return;
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), username.toUtf8());
  addFormData(form, QStringLiteral("password"), passwd.toUtf8());
  // The typed password is held only if the request call returns true. dealLoginInfo falls back on
  // it when the answer carries no "pwd" string, and clears it after a successful sign-in.
  if (httpRequestFormdate(addresses.webDomain + addresses.loginRoute, form, QString(), true))
    account.signInPassword = passwd;
}

// Signs in again with the name and password already in UserInfo, which dealLoginInfo fills. Before
// a first sign-in either may be empty, and then nothing is sent.
void Controller::getUserToken() {
  const UserInfo* user = UserInfo::getInstance();
  if (user->userName.isEmpty() || user->password.isEmpty()) {
    qDebug() << "user or passwd is null";
    return;
  }
  login(user->userName, user->password);
}

// Success needs both code 0 and an object in "ret_data". Code 0 with "ret_data": null still ends
// in loginStatus(false), with UserInfo and isLogin untouched.
void Controller::dealLoginInfo(QJsonObject& answer) {
  const QJsonValue retData = answer.value(QStringLiteral("ret_data"));
  // Without the account object there is nothing to sign in with.
  if (!codeIs(answer, 0) || !retData.isObject()) {
    emit loginStatus(false, messageOf(answer));
    return;
  }
  const QJsonObject data = retData.toObject();
  const QJsonObject info = data.value(QStringLiteral("info")).toObject();
  UserInfo* user = UserInfo::getInstance();
  // A string here is the enciphered password, and its deciphered form takes precedence over the
  // typed one.
  const QJsonValue pwd = info.value(QStringLiteral("pwd"));
  const QString password =
      pwd.isString() ? files.payloadCipher.decrypt(pwd.toString()) : account.signInPassword;
  const int uid = jsonInt32(info.value(QStringLiteral("uid")));
  // Compares against the previous account's values, so it has to run before uid and password are
  // overwritten below. A different uid is another account, not a changed password.
  if (uid == user->uid && password != user->password) qDebug() << "password change!";

  // The session, expiry, server and token sit directly in "ret_data", while the name, email,
  // password and counts come from its nested "info" object.
  user->sessionId = jsonText(data.value(QStringLiteral("session_id")));
  user->userName = jsonText(info.value(QStringLiteral("username")));
  user->email = jsonText(info.value(QStringLiteral("email")));
  // The line lists send the enciphered form; an answer without it gets one made here.
  user->pwd = pwd.isString() ? pwd.toString() : files.payloadCipher.encrypt(password);
  user->password = password;
  user->ipNums = jsonInt32(info.value(QStringLiteral("ip_nums")));
  user->ispTotal = jsonInt32(info.value(QStringLiteral("isp")));
  user->dcTotal = jsonInt32(info.value(QStringLiteral("ucloud")));
  user->uid = uid;
  user->expireUTC = uint(jsonWholeNumber(data.value(QStringLiteral("expire_time"))));
  user->server = jsonText(data.value(QStringLiteral("server")));
  user->token = jsonText(data.value(QStringLiteral("token")));
  user->tokenUTC = uint(signInTokenTime(answer, nowSecs()));
  // The password now lives in UserInfo, so the temporary copy is dropped. This must come after the
  // fallback above has read it.
  account.signInPassword.clear();
  account.isLogin = true;
  saveConfigToFile();
  // The history is kept per account in a file named after the user, so the name must already be
  // stored and must pass isSafeUserName before it becomes part of a path. Otherwise the list is
  // emptied, which also removes the previous account's entries.
  lists.checkUrlHistory =
      isSafeUserName(user->userName)
          ? loadQStringListFromJson(files.cacheFilePath + QLatin1Char('/') + user->userName +
                                    QStringLiteral("_checkUrls.json"))
          : QStringList();
  // Emitted last, so directly connected slots find the account, login flag and history already
  // updated.
  emit loginStatus(true, QString());
}

void Controller::loginOut() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  httpRequestFormdate(addresses.webDomain + addresses.logoutRoute, form, QString(), true);
}

void Controller::dealLogoutInfo(QJsonObject& answer) {
  // Sign-out reports success with code 1, unlike sign-in, where success is 0.
  if (!codeIs(answer, 1)) {
    account.isLogin = true;
    emit loginOutStatus(false, messageOf(answer));
    return;
  }
  account.isLogin = false;
  UserInfo* user = UserInfo::getInstance();
  user->token = QStringLiteral("0");
  user->tokenUTC = 0;
  // The next account never sees this one's static-IP holdings and balances.
  clearStaticInventory();
  emit loginOutStatus(true, QString());
}

// isReport travels with the request as its tag. dealUserIpNumInfo emits getUserIpNumsStatus only
// for the tag "1"; with other values the count is refreshed silently.
void Controller::getUserIpNumber(const QString& isReport) {
  httpRequestFormdate(addresses.webDomain + addresses.getIpRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), isReport, true);
}

void Controller::getUserExpTime() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), UserInfo::getInstance()->userName.toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.limitInfoRoute, form, QString(), true);
}

void Controller::getUserFlow() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("uid"), QByteArray::number(UserInfo::getInstance()->uid));
  httpRequestFormdate(addresses.webDomain + addresses.userFlowRoute, form, QString(), true);
}

// Sends no request: it re-emits the figures already held in staticIps.
void Controller::getUserISPIpNumber() { emit getUserISPIpNumsStatus(staticIps.ispIpNums); }

void Controller::getUserTokenSync() {
  const UserInfo* user = UserInfo::getInstance();
  if (user->userName.isEmpty() || user->password.isEmpty()) {
    qDebug() << "user or passwd is null";
    return;
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("userinfo"), user->userName.toUtf8());
  addFormData(form, QStringLiteral("password"), user->password.toUtf8());
  // setTokenUrl is used as the full address, without the webDomain prefix the other requests add.
  syncHttpPost(addresses.setTokenUrl, form, QString());
}

bool Controller::tokenNeedsRenewal() const {
  const UserInfo* user = UserInfo::getInstance();
  return tokenExpired(user->token, user->tokenUTC, nowSecs(), user->tokenLifetime);
}

void Controller::dealUserIpNumInfo(QJsonObject& answer, const QString& tag) {
  const bool report = tag == QLatin1String("1");
  if (!codeIs(answer, 0)) {
    if (report) emit getUserIpNumsStatus(false, messageOf(answer));
    return;
  }
  // Written unconditionally, unlike the takePresent calls below, so a missing "ip_num" also
  // replaces the old count.
  UserInfo::getInstance()->ipNums = jsonInt32(
      answer.value(QStringLiteral("ret_data")).toObject().value(QStringLiteral("ip_num")));
  if (report) emit getUserIpNumsStatus(true, QString());
}

void Controller::dealUserExpTime(QJsonObject& answer) {
  if (!codeIs(answer, 0)) {
    emit getUserExpTimeStatus(false, messageOf(answer));
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("ret_data")).toObject();
  UserInfo* user = UserInfo::getInstance();
  takePresent(data, "expire_time", user->expireUTC, jsonWholeNumber);
  takePresent(data, "uid", user->uid, jsonInt32);
  takePresent(data, "server", user->server, jsonText);
  // Tests the stored expiry, not the answer's. If "expire_time" is absent, the earlier value
  // decides whether the recharge text is sent; the status is true either way.
  emit getUserExpTimeStatus(true, user->expireUTC == 0 ? tr("Please recharge") : QString());
}

void Controller::dealUserFlow(QJsonObject& answer) {
  // This answer differs from the expiry one: success is code 1 and the figures are under "data",
  // not "ret_data".
  if (!codeIs(answer, 1)) {
    emit getUserFlowStatus(false, messageOf(answer));
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
  UserInfo* user = UserInfo::getInstance();
  takePresent(data, "balance", user->flowBalance, jsonInt32);
  takePresent(data, "expire_time", user->expireUTC, jsonWholeNumber);
  takePresent(data, "all_buy", user->flowTotal, jsonInt32);
  emit getUserFlowStatus(true, user->expireUTC == 0 ? tr("Please recharge") : QString());
}

// Emits no signal in either case; a refused answer is only logged and the old token and its time
// stay in place.
void Controller::dealUserToken(QJsonObject& answer) {
  if (!codeIs(answer, 1)) {
    qDebug() << "dealUserToken err!";
    return;
  }
  UserInfo* user = UserInfo::getInstance();
  user->token =
      jsonText(answer.value(QStringLiteral("ret_data")).toObject().value(QStringLiteral("token")));
  // Stored together with the token because tokenNeedsRenewal judges the pair, using this time and
  // tokenLifetime.
  user->tokenUTC = uint(setTokenTime(answer, nowSecs()));
}

void Controller::getConfig() {
  httpRequestFormdate(addresses.webDomain + addresses.configRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
}

void Controller::dealConfigInfo(QJsonObject& answer) {
  if (!codeIs(answer, 0)) {
    emit getConfigStatus(false, QString());
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("ret_data")).toObject();
  // Each row ties an answer key to an address through a pointer to member, so one table drives the
  // update and both log passes. A further replaceable address needs only a new row.
  const struct {
    const char* key;
    const char* label;
    QString ServiceAddresses::*member;
  } replaceable[] = {
      {"ucenter_url", "userCenterUrl = ", &ServiceAddresses::userCenterUrl},
      {"s5_help_url", "helpUrl = ", &ServiceAddresses::helpUrl},
      {"buy_s5_url", "rechargeS5Url = ", &ServiceAddresses::rechargeS5Url},
      {"buy_s5_unlimit_url", "rechargeUnlimitUrl = ", &ServiceAddresses::rechargeUnlimitUrl},
      {"buy_isp_url", "rechargeISPUrl = ", &ServiceAddresses::rechargeISPUrl},
  };
  for (const auto& entry : replaceable)
    qDebug().noquote() << "last" << entry.label << addresses.*entry.member;
  for (const auto& entry : replaceable) {
    const QString value = jsonText(data.value(QLatin1String(entry.key)));
    // An empty text keeps the current address: "s5_help_url": "" leaves helpUrl as it was, while
    // the other rows are still applied.
    if (!value.isEmpty()) addresses.*entry.member = value;
  }
  for (const auto& entry : replaceable)
    qDebug().noquote() << "now" << entry.label << addresses.*entry.member;
  emit getConfigStatus(true, QString());
}
