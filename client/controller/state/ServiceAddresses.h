/*
 * Holds address texts only; nothing here joins or checks them. The routes get their values from
 * their initialisers, while the bases, the full addresses and the page addresses start as null
 * strings and must be filled before use. A route becomes a request target only behind the base of
 * its group's host. Since the routes are const members, the struct cannot be assigned as a whole,
 * so a change of host means writing the separate fields.
 */
#pragma once
// Where the client's requests go: the service's base addresses, one text per route, the full
// addresses made from a base at construction and the website's page addresses.
#include <QString>

#include "ServiceSettings.h"

struct ServiceAddresses {
  ServiceSettings settings;
  // The bases are independent strings: changing one later leaves the full addresses already made
  // from it as they were, so those must be made again too.
  QString webSite;
  QString localApiBase;
  QString webDomain;
  QString webDomain4Line;
  QString shopDomain;
  QString proxyServerAddress;

  // API host
  const QString loginRoute = QStringLiteral("/api/socks/login");
  const QString logoutRoute = QStringLiteral("/api/socks/logout");
  const QString configRoute = QStringLiteral("/api/socks/config");
  const QString checkUpdateRoute = QStringLiteral("/api/client/socks_qt_check_update");
  const QString checkIpRoute = QStringLiteral("/api/check/ip/test");
  const QString getIpRoute = QStringLiteral("/api/socks/get_ip");
  const QString limitInfoRoute = QStringLiteral("/api/limitInfo");
  const QString userFlowRoute = QStringLiteral("/api/userflow");
  const QString todayListRoute = QStringLiteral("/api/todayList/getInfo");
  const QString staticTodayListRoute = QStringLiteral("/api/get_static_todaylist");
  const QString ucloudTodayListRoute = QStringLiteral("/api/get_ucloud_todaylist");
  const QString staticRegionRoute = QStringLiteral("/api/get_static_region");
  const QString staticIpRoute = QStringLiteral("/api/get_static_ip");
  const QString staticIpInfoRoute = QStringLiteral("/api/get_static_ip_info");
  const QString bindStaticIpRoute = QStringLiteral("/api/bind_static_ip");
  const QString staticIpRenewRoute = QStringLiteral("/api/static_ip_renew");
  const QString favouriteInfoRoute = QStringLiteral("/api/todayList/getFavouriteInfo");
  const QString favouriteRemarkRoute = QStringLiteral("/api/favouriteList/remark");
  const QString favouriteTestRoute = QStringLiteral("/api/favouriteList/test");
  const QString favouriteDislikeRoute = QStringLiteral("/api/favouriteList/dislike");
  const QString errorUploadRoute = QStringLiteral("/api/errorupload");
  const QString clientLogUploadRoute = QStringLiteral("/api/client_log_upload");
  const QString exceptionRoute = QStringLiteral("/api/tarn_wick_exception");
  // Has no "/api" in front, unlike its neighbours, so that prefix cannot be moved from the routes
  // into the base.
  const QString refreshIpStatusRoute = QStringLiteral("/refreshIPStatus");
  const QString suggestionTypeRoute = QStringLiteral("/api/suggestionType");
  const QString suggestionBoxRoute = QStringLiteral("/api/suggestionBox");
  const QString fileListRoute = QStringLiteral("/api/getfilelist");
  // resource host
  const QString areaListRoute = QStringLiteral("/api/get_area_list");
  const QString lineListRoute = QStringLiteral("/api/get_line_list");
  const QString unlimitListRoute = QStringLiteral("/unlimit/get_unlimit_list");
  const QString snIsExistRoute = QStringLiteral("/api/sn_is_exist");
  // engine
  const QString setPortSessionRoute = QStringLiteral("/api/set_port_session");
  const QString changePortSessionRoute = QStringLiteral("/api/change_port_session");
  const QString checkPortSessionRoute = QStringLiteral("/api/check_port_session");
  // The capitals belong to the path: URL paths are case-sensitive, so this must not be evened out
  // to match the lower-case routes around it.
  const QString setPortIspRoute = QStringLiteral("/api/set_port_ISP");
  const QString delPortSessionRoute = QStringLiteral("/api/del_port_session");
  const QString freedProxyPortRoute = QStringLiteral("/api/freed_proxy_port");
  const QString serverStatusRoute = QStringLiteral("/api/get_server_status");
  const QString resetPortRoute = QStringLiteral("/api/reset_port");
  const QString checkApiPortRoute = QStringLiteral("/api/checkApiPort");
  const QString checkPortStatusRoute = QStringLiteral("/api/check_port_status");
  // Goes to the engine, whereas todayListRoute goes to the API host; the two paths differ and
  // cannot stand in for each other.
  const QString engineTodayListRoute = QStringLiteral("/ip/get_todaylist");
  const QString setPortSessionTodayListRoute = QStringLiteral("/api/set_port_session_todaylist");
  const QString checkProxyRoute = QStringLiteral("/api/checkProxy");

  // full addresses, made at construction
  QString ipsPackageUrl;
  QString unlimitPackageUrl;
  QString staticHouseCountryUrl;
  QString numPriceByCountryUrl;
  QString ucloudCountryUrl;
  QString ispCountryUrl;
  QString addOrderUrl;
  QString paypalPayUrl;
  QString orderPayStatusUrl;
  QString couponCodeInfoUrl;
  QString whiteListUrl;
  QString delWhiteIpUrl;
  QString saveWhiteIpUrl;
  QString updateWhiteMarkUrl;
  QString juheMsgUrl;

  // page addresses
  QString userCenterUrl;
  QString helpUrl;
  QString rechargeS5Url;
  QString rechargeUnlimitUrl;
  QString rechargeISPUrl;
  QString rechargeDCUrl;
  QString paymentUrl;
  QString countryCodeUrl;
  QString referralUrl;
  QString telegramUrl;
  QString clientSourceUrl;
  QString clientSourceImgUrl;
  QString setTokenUrl;
  // Ends with the equals sign, so the value follows directly, but it brings no "?" or "&": whoever
  // appends it to an address must supply the separator that fits.
  const QString autoLoginKey = QStringLiteral("autologin=");
};
