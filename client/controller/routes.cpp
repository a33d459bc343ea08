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

// The handler is a template argument, not a captured value, so each use yields a plain function
// that fits Route::answer, a bare function pointer with no room for state. The tag is dropped
// here; a handler that has to tell its requests apart belongs in answerAndTag.
template <void (Controller::*handler)(QJsonObject&)>
void answerOnly(Controller& c, QJsonObject& answer, const QString&) {
  (c.*handler)(answer);
}

// Passes the request's tag on as the handler's second argument. Each row that uses this wrapper
// also sets the tag fact, and no answerOnly row does, so change the wrapper and the fact together.
template <void (Controller::*handler)(QJsonObject&, const QString&)>
void answerAndTag(Controller& c, QJsonObject& answer, const QString& tag) {
  (c.*handler)(answer, tag);
}

// Fits only signals without parameters. A row whose signal carries a flag or a message, or whose
// failure depends on the tag, has a lambda of its own instead.
template <void (Controller::*signal)()>
void emitTimeout(Controller& c, const QString&) {
  // Qt defines emit as nothing, so this is an ordinary member call through the pointer, and
  // directly connected slots have run by the time it returns.
  emit(c.*signal)();
}

// The upload routes' answers are only logged.
template <const QString ServiceAddresses::*route>
void logReturn(Controller& c, QJsonObject& answer, const QString&) {
  // The route is a pointer to a member, read from the controller's addresses at the time of
  // logging. An upload row therefore names its member twice, as its text and as this argument, and
  // the two must agree or the log shows another route's address.
  qDebug() << c.addresses.*route << "return=" << answer;
}

// Builds the facts of a route that is neither counted nor enciphered: facts(Payload::data, 1)
// gives {data, 1, false, false, false}. The values are matched to the fields of RouteFacts by
// position, so reordering that struct means changing this function and the next one.
RouteFacts facts(Payload payload, int code, bool tag = false) {
  return {payload, code, tag, false, false};
}
// Tag and enciphered have no defaults here, so a counted row has to state both. The port session
// and port ISP rows pass true for enciphered, the allow-list rows false.
RouteFacts counted(Payload payload, int code, bool tag, bool enciphered) {
  // The fixed true is the counted fact, which routeFor also reads: it keeps a row findable on
  // failure even when the row has no failure function.
  return {payload, code, tag, true, enciphered};
}

// Lets a row say "tag" where a bare true would not show which fact it sets.
constexpr bool tag = true;

}  // namespace

// The rows are written inside a member function, so they may name handlers and signals of
// Controller that are not public; the wrappers above then reach them through the pointers they are
// given.
const std::vector<Route>& Controller::routeTable() {
  // Built once, on the first call, and shared by all controllers. Rows hold pointers to members,
  // not texts, so a changed address counts from the next lookup without rebuilding the table. The
  // vector is const and is not resized, so a pointer to a row stays valid while answers wait in
  // the queue.
  static const std::vector<Route> table{
      {&A::checkApiPortRoute, facts(Payload::data, codeNotTested),
       [](Controller& c, QJsonObject& answer, const QString&) {
         // A "data" that is missing or is no array reads as an empty array, so the loop does
         // nothing. The code of this route is not tested, so this is what an answer without a list
         // comes to.
         for (const QJsonValue& element : answer.value(QStringLiteral("data")).toArray()) {
           // An element that is no object becomes an empty one and is still passed on below.
           const QJsonObject status = element.toObject();
           // Each status goes to all four lists, not just to the first that fits. The text beside
           // a list belongs to that list, so the two must be changed together.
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
      {&A::getIpRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealUserIpNumInfo>,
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
       [](Controller& c, const QString& t) { c.dealChangeTimeOut(t); }},
      {&A::checkPortSessionRoute, counted(Payload::none, 0, tag, true),
       answerAndTag<&Controller::dealCheckPortSession>,
       [](Controller& c, const QString& t) { c.dealCheckTimeOut(t); }},
      {&A::setPortIspRoute, counted(Payload::data, 0, tag, true),
       answerAndTag<&Controller::dealSetPortISP>,
       [](Controller& c, const QString& t) { c.dealBindTimeOut(t, true); }},
      {&A::freedProxyPortRoute, facts(Payload::none, 0), answerOnly<&Controller::dealFreeProxyPort>,
       emitTimeout<&Controller::freePortTimeout>},
      {&A::delPortSessionRoute, facts(Payload::none, 0, tag),
       answerAndTag<&Controller::dealFreeOneProxyPort>,
       emitTimeout<&Controller::freeOnePortTimeout>},
      {&A::serverStatusRoute, facts(Payload::data, 0), answerOnly<&Controller::dealGetServerStatus>,
       [](Controller& c, const QString&) { c.dealServerStatusFailure(); }},
      {&A::resetPortRoute, facts(Payload::none, 0), answerOnly<&Controller::dealResetPort>,
       nullptr},
      {&A::lineListRoute, facts(Payload::data, 0, tag),
       answerAndTag<&Controller::dealProxyServerInfo>,
       [](Controller& c, const QString& t) {
         // One route serves two kinds of request, and only the tag tells them apart. Any tag other
         // than "changeIP", an empty one included, is reported as a failed line list.
         if (t == QLatin1String("changeIP"))
           emit c.getChangeIpListTimeout();
         else
           emit c.getLineListTimeout();
       }},
      {&A::unlimitListRoute, facts(Payload::data, 0),
       answerOnly<&Controller::dealProxyServerUnlimitInfo>,
       emitTimeout<&Controller::getUnlimitLineListTimeout>},
      {&A::areaListRoute, facts(Payload::data, 0),
       [](Controller& c, QJsonObject& answer, const QString&) { c.dealAreaList(answer, false); },
       emitTimeout<&Controller::getAreaListTimeout>},
      {&A::checkIpRoute, facts(Payload::retData, 0), answerOnly<&Controller::dealCheckIp>,
       [](Controller& c, const QString&) { c.dealCheckIpTimeout(); }},
      {&A::checkProxyRoute, facts(Payload::none, 0, tag),
       answerAndTag<&Controller::dealCheckProxyStatus>,
       [](Controller& c, const QString& t) { c.dealCheckProxyTimeOut(t); }},
      {&A::todayListRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetTodayList>, nullptr},
      {&A::engineTodayListRoute, facts(Payload::data, 1),
       answerOnly<&Controller::dealGetTodayListV2>, nullptr},
      {&A::clientSourceImgUrl, facts(Payload::own, codeNotTested),
       answerOnly<&Controller::dealGetClientSourceImg>, nullptr},
      {&A::fileListRoute, facts(Payload::retData, 0),
       answerOnly<&Controller::dealGetClientSourceImgV2>, nullptr},
      {&A::staticTodayListRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetISPOrderList>,
       emitTimeout<&Controller::getIspTodaylistTimeout>},
      {&A::ucloudTodayListRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetDCTodayList>,
       emitTimeout<&Controller::getDcTodaylistTimeout>},
      {&A::staticRegionRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetISPRegion>, nullptr},
      {&A::staticIpInfoRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetISPUserInfo>,
       [](Controller& c, const QString&) {
         // This signal takes a flag and a message, so emitTimeout cannot be used. The message is a
         // fixed English text that does not go through tr.
         emit c.getISPUserStatus(false, QStringLiteral("get isp user info timeout."));
       }},
      {&A::staticIpRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetISPProxyList>,
       emitTimeout<&Controller::getIspProxylistTimeout>},
      {&A::bindStaticIpRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealBindISPOneIp>,
       [](Controller& c, const QString& t) { c.dealBindISPOneIpTimeout(t); }},
      {&A::staticIpRenewRoute, facts(Payload::retData, 1, tag),
       answerAndTag<&Controller::dealRenewISPIps>,
       [](Controller& c, const QString& t) { c.dealRenewISPIpsTimeout(t); }},
      {&A::snIsExistRoute, facts(Payload::none, 0, tag),
       answerAndTag<&Controller::dealCheckSnIsExist>, nullptr},
      {&A::checkPortStatusRoute, facts(Payload::data, 0, tag),
       answerAndTag<&Controller::dealCheckPortStatus>, nullptr},
      {&A::favouriteTestRoute, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealFavouriteInfo>, nullptr},
      {&A::favouriteRemarkRoute, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealFavouriteRemarkInfo>,
       [](Controller& c, const QString& t) { takePendingRemark(c.favourites, t); }},
      {&A::favouriteInfoRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetFavouriteList>, nullptr},
      {&A::errorUploadRoute, facts(Payload::none, codeNotTested), logReturn<&A::errorUploadRoute>,
       nullptr},
      {&A::clientLogUploadRoute, facts(Payload::none, codeNotTested),
       logReturn<&A::clientLogUploadRoute>, nullptr},
      {&A::exceptionRoute, facts(Payload::none, codeNotTested), logReturn<&A::exceptionRoute>,
       nullptr},
      {&A::favouriteDislikeRoute, facts(Payload::none, 1), answerOnly<&Controller::dealDislikeIP>,
       nullptr},
      {&A::refreshIpStatusRoute, facts(Payload::data, 1), answerOnly<&Controller::dealGetIPStatus>,
       nullptr},
      {&A::setTokenUrl, facts(Payload::retData, 1), answerOnly<&Controller::dealUserToken>,
       emitTimeout<&Controller::getTokenTimeout>},
      {&A::whiteListUrl, counted(Payload::retData, 1, false, false),
       answerOnly<&Controller::dealGetWhiteList>,
       [](Controller& c, const QString&) {
         // A lambda has no tr of its own context, so Controller's is named; its translations are
         // looked up under that class.
         emit c.getWhiteIPListStatus(false,
                                     Controller::tr("get WhiteIPList timeout,Please try again."));
       }},
      {&A::delWhiteIpUrl, counted(Payload::none, 1, tag, false),
       answerAndTag<&Controller::dealDelWhiteIp>,
       [](Controller& c, const QString&) {
         // The tag is ignored on failure, so the listener learns that a deletion failed but not
         // which one.
         emit c.delWhiteIPListStatus(false,
                                     Controller::tr("del WhiteIPList timeout,Please try again."));
       }},
      {&A::saveWhiteIpUrl, counted(Payload::retData, 1, tag, false),
       answerAndTag<&Controller::dealSaveWhiteIp>,
       [](Controller& c, const QString&) {
         emit c.saveWhiteIPListStatus(false,
                                      Controller::tr("save WhiteIPList timeout,Please try again."));
       }},
      {&A::updateWhiteMarkUrl, counted(Payload::none, 1, tag, false),
       answerAndTag<&Controller::dealRemarkWhiteIp>,
       [](Controller& c, const QString& t) {
         // The tag is the request number as text, the key under which the remark waits: tag "3"
         // drops entry 3. Without this the entry of a failed request would stay in the map.
         // Removing a key that is not there changes nothing.
         c.allowList.pendingRemarks.remove(t.toInt());
         // Emitted after the removal, so a directly connected slot that sends the remark again no
         // longer meets the old entry.
         emit c.remarkWhiteIPListStatus(
             false, Controller::tr("remark WhiteIPList timeout,Please try again."));
       }},
      {&A::juheMsgUrl, facts(Payload::data, 1, tag), answerAndTag<&Controller::dealPublishMsg>,
       nullptr},
      // A price request that times out tells nothing: its page may be gone by then, and a dialog
      // would open over whatever the user has open.
      {&A::ipsPackageUrl, facts(Payload::data, 1, tag), answerAndTag<&Controller::dealGetS5Plan>,
       nullptr},
      {&A::unlimitPackageUrl, facts(Payload::data, 1, tag),
       answerAndTag<&Controller::dealGetUnlimitPlan>, nullptr},
      {&A::staticHouseCountryUrl, facts(Payload::data, 1, tag),
       answerAndTag<&Controller::dealGetISPPlanCountry>, nullptr},
      // Nothing reads the price-by-country answer.
      {&A::numPriceByCountryUrl, facts(Payload::none, codeNotTested), nullptr, nullptr},
      {&A::ucloudCountryUrl, facts(Payload::data, 1, tag),
       answerAndTag<&Controller::dealGetDCPlanPrice>, emitTimeout<&Controller::getDCPlanTimeout>},
      {&A::ispCountryUrl, facts(Payload::data, 1, tag),
       answerAndTag<&Controller::dealGetISPPlanPriceV2>, nullptr},
      {&A::addOrderUrl, facts(Payload::retData, 1, tag), answerAndTag<&Controller::dealAddOrder>,
       nullptr},
      {&A::paypalPayUrl, facts(Payload::retData, 1, tag), answerAndTag<&Controller::dealPayOrder>,
       nullptr},
      {&A::orderPayStatusUrl, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealResultOrder>, nullptr},
      {&A::couponCodeInfoUrl, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealGetCouponCode>, nullptr},
      {&A::suggestionTypeRoute, facts(Payload::retData, 0, tag),
       answerAndTag<&Controller::dealGetSuggestionType>, nullptr},
      // A submission that fails or comes late is reported, so the dialog does not wait on.
      {&A::suggestionBoxRoute, facts(Payload::none, 1, tag),
       answerAndTag<&Controller::dealGetSuggestionBox>,
       [](Controller& c, const QString&) { emit c.getSuggestBoxStatus(false, QString()); }},
  };
  return table;
}

// Returns a reference into this controller's addresses, not a copy. The text must not be empty: an
// empty text occurs in every URL, so its row would hide all the rows after it.
const QString& Controller::routeText(const Route& route) const { return addresses.*route.text; }

// Walks the table from the top and returns the first match, or null, which the caller must test.
// With failureOnly set, rows that have nothing to do on a failure are passed over.
const Route* Controller::routeFor(const QString& url, bool failureOnly) const {
  for (const Route& route : routeTable()) {
    // A counted row is kept even without a failure function, because its count must still be
    // lowered. At present each counted row has one, so this matters for rows added later. The
    // search goes on after a skipped row, so a later row whose text also occurs in the URL can be
    // taken instead.
    if (failureOnly && route.failure == nullptr && !route.facts.counted) continue;
    // The comparison is case-sensitive and the text may stand anywhere in the string, so a short
    // path also matches each longer path that begins with it.
    if (url.contains(routeText(route))) return &route;
  }
  // With failureOnly set, null does not mean that the route is unknown: it may have a row that has
  // nothing to do on a failure.
  return nullptr;
}
