// The client's one route table. The dispatcher and the failure path test the rows in this
// order, each by whether the row's text occurs in the URL part of a reply's name, and take the
// first that does; a text that occurs in a later one stands before it ("/api/get_static_ip_info"
// before "/api/get_static_ip"). Counting and deciphering read the row too.
#include "controller/routes.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"

namespace {

using A = ServiceAddresses;

template <void (Controller::*handler)(QJsonObject&)>
void answerOnly(Controller& c, QJsonObject& answer, const QString&) {
  (c.*handler)(answer);
}

template <void (Controller::*handler)(QJsonObject&, const QString&)>
void answerAndTag(Controller& c, QJsonObject& answer, const QString& tag) {
  (c.*handler)(answer, tag);
}

template <void (Controller::*signal)()>
void emitTimeout(Controller& c, const QString&) {
  emit(c.*signal)();
}

// The upload routes' answers are only logged.
void logReturn(Controller&, QJsonObject& answer, const QString&) {
  qDebug() << "upload return=" << answer;
}

RouteFacts facts(Payload payload, int code, bool tag = false) {
  return {payload, code, tag, false, false};
}
RouteFacts counted(Payload payload, int code, bool tag, bool enciphered) {
  return {payload, code, tag, true, enciphered};
}

constexpr bool tag = true;

}  // namespace

const std::vector<Route>& Controller::routeTable() {
  static const std::vector<Route> table{
      {&A::checkApiPortRoute, facts(Payload::data, codeNotTested),
       [](Controller& c, QJsonObject& answer, const QString&) {
         for (const QJsonValue& element : answer.value(QStringLiteral("data")).toArray()) {
           const QJsonObject status = element.toObject();
           c.doPortStatus(c.lists.proxyTodayServerInfoList, status, QStringLiteral("today"));
           c.doPortStatus(c.lists.proxyTodayUnlimtSerList, status, QStringLiteral("todayUnlimit"));
           c.doPortStatus(c.lists.proxyFavouriteInfoList, status, QStringLiteral("favor"));
           c.doPortStatus(c.lists.proxyFavouriteUnlimitInfoList, status,
                          QStringLiteral("favorUnlimit"));
         }
       },
       nullptr},
      {&A::checkUpdateRoute, facts(Payload::retData, 1), answerOnly<&Controller::dealUpdateInfo>,
       emitTimeout<&Controller::updateTimeout>},
      {&A::configRoute, facts(Payload::retData, 0), answerOnly<&Controller::dealConfigInfo>,
       emitTimeout<&Controller::getConfigTimeout>},
      // The token renewal is a sign-in too, so it fails as one.
      {&A::loginRoute, facts(Payload::retData, 0), answerOnly<&Controller::dealLoginInfo>,
       emitTimeout<&Controller::loginTimeout>},
      {&A::logoutRoute, facts(Payload::none, 1), answerOnly<&Controller::dealLogoutInfo>,
       emitTimeout<&Controller::loginOutTimeout>},
      {&A::getIpRoute, facts(Payload::retData, 0, tag), answerAndTag<&Controller::dealUserIpNumInfo>,
       emitTimeout<&Controller::getUserIpNumsStatusTimeout>},
      {&A::limitInfoRoute, facts(Payload::retData, 0), answerOnly<&Controller::dealUserExpTime>,
       emitTimeout<&Controller::getUserExpTimeout>},
      {&A::userFlowRoute, facts(Payload::data, 1), answerOnly<&Controller::dealUserFlow>,
       emitTimeout<&Controller::getUserFlowTimeout>},
      {&A::setPortSessionRoute, counted(Payload::data, codeNotPositive, tag, true),
       answerAndTag<&Controller::dealSetPortSession>,
       [](Controller& c, const QString& t) { c.dealBindTimeOut(t, false); }},
      {&A::changePortSessionRoute, counted(Payload::data, codeNotPositive, tag, true),
       answerAndTag<&Controller::dealSetPortSession>,
       emitTimeout<&Controller::changePortSessionTimeout>},
      {&A::checkPortSessionRoute, counted(Payload::none, 0, tag, true), nullptr,
       [](Controller& c, const QString&) {
         if (!c.lists.proxyCheckIpInfoList.isEmpty())
           qobject_cast<ProxyServerInfo*>(c.lists.proxyCheckIpInfoList.first())->setProxyStatus(-1);
         emit c.checkPortSessionTimeout();
       }},
      {&A::setPortIspRoute, counted(Payload::data, 0, tag, true),
       answerAndTag<&Controller::dealSetPortISP>,
       [](Controller& c, const QString& t) { c.dealBindTimeOut(t, true); }},
      {&A::freedProxyPortRoute, facts(Payload::none, 0), answerOnly<&Controller::dealFreeProxyPort>,
       emitTimeout<&Controller::freePortTimeout>},
      {&A::delPortSessionRoute, facts(Payload::none, 0, tag),
       answerAndTag<&Controller::dealFreeOneProxyPort>,
       emitTimeout<&Controller::freeOnePortTimeout>},
      {&A::serverStatusRoute, facts(Payload::data, 0), answerOnly<&Controller::dealGetServerStatus>,
       // The probe ends without a retry.
       [](Controller& c, const QString&) { c.timers.timer4ServicStatue->stop(); }},
      {&A::resetPortRoute, facts(Payload::none, 0), answerOnly<&Controller::dealResetPort>,
       nullptr},
      {&A::lineListRoute, facts(Payload::data, 0, tag), nullptr, nullptr},
      {&A::unlimitListRoute, facts(Payload::data, 0), nullptr, nullptr},
      {&A::areaListRoute, facts(Payload::data, 0), nullptr, nullptr},
      {&A::checkIpRoute, facts(Payload::retData, 0), nullptr, nullptr},
      {&A::checkProxyRoute, facts(Payload::none, 0, tag), nullptr, nullptr},
      {&A::todayListRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::engineTodayListRoute, facts(Payload::data, 1), nullptr, nullptr},
      {&A::clientSourceImgUrl, facts(Payload::own, codeNotTested),
       answerOnly<&Controller::dealGetClientSourceImg>, nullptr},
      {&A::fileListRoute, facts(Payload::retData, 0),
       answerOnly<&Controller::dealGetClientSourceImgV2>, nullptr},
      {&A::staticTodayListRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::ucloudTodayListRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::staticRegionRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::staticIpInfoRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::staticIpRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::bindStaticIpRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::staticIpRenewRoute, facts(Payload::retData, 1, tag), nullptr, nullptr},
      {&A::snIsExistRoute, facts(Payload::none, 0, tag), nullptr, nullptr},
      {&A::checkPortStatusRoute, facts(Payload::data, 0, tag), nullptr, nullptr},
      {&A::favouriteTestRoute, facts(Payload::none, 1, tag), nullptr, nullptr},
      {&A::favouriteRemarkRoute, facts(Payload::none, 1, tag), nullptr, nullptr},
      {&A::favouriteInfoRoute, facts(Payload::retData, 0, tag), nullptr, nullptr},
      {&A::errorUploadRoute, facts(Payload::none, codeNotTested), logReturn, nullptr},
      {&A::clientLogUploadRoute, facts(Payload::none, codeNotTested), logReturn, nullptr},
      {&A::exceptionRoute, facts(Payload::none, codeNotTested), logReturn, nullptr},
      {&A::favouriteDislikeRoute, facts(Payload::none, 1), nullptr, nullptr},
      {&A::refreshIpStatusRoute, facts(Payload::data, 1), nullptr, nullptr},
      {&A::setTokenUrl, facts(Payload::retData, 1), answerOnly<&Controller::dealUserToken>,
       emitTimeout<&Controller::getTokenTimeout>},
      {&A::whiteListUrl, counted(Payload::retData, 1, false, false),
       answerOnly<&Controller::dealGetWhiteList>,
       [](Controller& c, const QString&) {
         emit c.getWhiteIPListStatus(false,
                                     QStringLiteral("get WhiteIPList timeout,Please try again."));
       }},
      {&A::delWhiteIpUrl, counted(Payload::none, 1, tag, false),
       answerAndTag<&Controller::dealDelWhiteIp>,
       [](Controller& c, const QString&) {
         emit c.delWhiteIPListStatus(false,
                                     QStringLiteral("del WhiteIPList timeout,Please try again."));
       }},
      {&A::saveWhiteIpUrl, counted(Payload::retData, 1, tag, false),
       answerAndTag<&Controller::dealSaveWhiteIp>,
       [](Controller& c, const QString&) {
         emit c.saveWhiteIPListStatus(false,
                                      QStringLiteral("save WhiteIPList timeout,Please try again."));
       }},
      {&A::updateWhiteMarkUrl, counted(Payload::none, 1, tag, false),
       answerAndTag<&Controller::dealRemarkWhiteIp>,
       [](Controller& c, const QString& t) {
         c.allowList.pendingRemarks.remove(t.toInt());
         emit c.remarkWhiteIPListStatus(
             false, QStringLiteral("remark WhiteIPList timeout,Please try again."));
       }},
      {&A::juheMsgUrl, facts(Payload::data, 1, tag), answerAndTag<&Controller::dealPublishMsg>,
       nullptr},
      {&A::ipsPackageUrl, facts(Payload::data, 1, tag), nullptr, nullptr},
      {&A::unlimitPackageUrl, facts(Payload::data, 1, tag), nullptr, nullptr},
      {&A::staticHouseCountryUrl, facts(Payload::data, 1, tag), nullptr, nullptr},
      // Nothing reads the price-by-country answer.
      {&A::numPriceByCountryUrl, facts(Payload::none, codeNotTested), nullptr, nullptr},
      {&A::ucloudCountryUrl, facts(Payload::data, 1, tag), nullptr, nullptr},
      {&A::ispCountryUrl, facts(Payload::data, 1, tag), nullptr, nullptr},
      {&A::addOrderUrl, facts(Payload::retData, 1, tag), nullptr, nullptr},
      {&A::paypalPayUrl, facts(Payload::retData, 1, tag), nullptr, nullptr},
      {&A::orderPayStatusUrl, facts(Payload::none, 1, tag), nullptr, nullptr},
      {&A::couponCodeInfoUrl, facts(Payload::none, 1, tag), nullptr, nullptr},
      {&A::suggestionTypeRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetSuggestionType>, nullptr},
      // A submission that fails or comes late is reported, so the dialog does not wait on.
      {&A::suggestionBoxRoute, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealGetSuggestionBox>,
       [](Controller& c, const QString&) { emit c.getSuggestBoxStatus(false, QString()); }},
  };
  return table;
}

const QString& Controller::routeText(const Route& route) const { return addresses.*route.text; }

const Route* Controller::routeFor(const QString& url, bool failureOnly) const {
  for (const Route& route : routeTable()) {
    if (failureOnly && route.failure == nullptr && !route.facts.counted) continue;
    if (url.contains(routeText(route))) return &route;
  }
  return nullptr;
}
