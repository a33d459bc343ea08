pragma Singleton
import QtQml 2.15
import "log.js" as Log

// Stands in for the controller in the pages' Qt Quick tests: records every call as
// "name(arg,...)", answers from the scripted returns (by name, or by "name:first argument") or a
// neutral default, and lets the test emit the signals the pages handle. The record is kept out of
// the object's properties: pages call the stub inside bindings, which must not depend on it.
QtObject {
    signal uiFinished()
    signal langChanged()
    signal browserOpenFailed(string address)
    signal s5ApiBindMsgStatus(string title, string message)
    signal getWhiteIPListStatus(bool status, string message)
    signal saveWhiteIPListStatus(bool status, string message)
    signal delWhiteIPListStatus(bool status, string message)
    signal remarkWhiteIPListStatus(bool status, string message)
    signal freeOnePortStatus(bool status, string message, int port)
    signal freePortStatus(bool status, string message)
    signal freeOnePortTimeout()
    signal freePortTimeout()
    // The account, messages, update and feedback.
    signal loginStatus(bool status, string message)
    signal loginOutStatus(bool status, string message)
    signal loginTimeout()
    signal loginOutTimeout()
    signal getConfigStatus(bool status, string message)
    signal getConfigTimeout()
    signal getUserIpNumsStatus(bool status, string message)
    signal getUserIpNumsStatusTimeout()
    signal getUserExpTimeStatus(bool status, string message)
    signal getUserExpTimeout()
    signal getUserFlowStatus(bool status, string message)
    signal getUserISPIpNumsStatus(int ispNum)
    signal publishMsgStatus(bool status, string message)
    signal notifyMsgStatus(bool status, string message)
    signal updateStatus(bool status, string message)
    signal updateTimeout()
    signal sendDownloadUpdatePraProgress(int currentValue, int maxValue)
    signal sendDownloadFileSuccess()
    signal sendDownloadFileFail(string message)
    signal getSuggestTypeStatus(bool status, string message)
    signal getSuggestBoxStatus(bool status, string message)
    signal proxyClientMessage(bool status, string msg)
    signal sendLocalPort(string port)
    signal sendServerStatus(bool status, string message)
    signal bindPortForProgramProxyStatus(bool status, string message)
    // The line lists, today lists, change of IP and the local-proxy switch.
    signal getLineListStatus(bool status, string message)
    signal getLineOnLineStatus(bool status)
    signal getLineListTimeout()
    signal getUnlimitLineListStatus(bool status, string message)
    signal getUnlimitLineListTimeout()
    signal getTodayListStatus(bool status, string message)
    signal getTodayUnlimitListStatus(bool status, string message)
    signal checkSearchIp(bool status, string message)
    signal checkProxyIpStatus(bool status, string message)
    signal getChangeIpStatus(bool status, string message)
    signal getChangeIpListTimeout()
    signal changeIpSession(bool status, string message)
    signal changePortSessionTimeout()
    // The static IPs, their renewal and the prices.
    signal getISPProxyListStatus(bool status, string message)
    signal getISPUserStatus(bool status, string message)
    signal getTodayISPListStatus(bool status, string message)
    signal getTodayDCListStatus(bool status, string message)
    signal getIspProxylistTimeout()
    signal getIspTodaylistTimeout()
    signal getDcTodaylistTimeout()
    signal renewISPStatus(bool status, string message)
    signal pricingRespStatus(string type, bool status, string message)
    signal userNoIpNums(string planType)
    signal userNoValidTime()

    function reset() { Log.calls = []; Log.returns = {} }
    function script(returns) { Log.returns = returns }
    function callList() { return Log.calls.slice() }
    function clearCalls() { Log.calls = [] }
    // The calls whose name is one of names, in order.
    function callsOf(names) { return Log.calls.filter(function(c) { return names.indexOf(c.split("(")[0]) >= 0 }) }
    function record(name, args, fallback) {
        var shown = []
        for (var i = 0; i < args.length; ++i) shown.push("" + args[i])
        Log.calls.push(name + "(" + shown.join(",") + ")")
        var key = name
        if (args.length > 0 && Log.returns[name + ":" + args[0]] !== undefined) key = name + ":" + args[0]
        var scripted = Log.returns[key]
        // A scripted function answers from the call's arguments, at the moment of the call.
        if (typeof scripted === "function")
            return scripted.apply(null, args)
        return scripted !== undefined ? scripted : fallback
    }

    // The line lists, today lists, favourites, change of IP and the local-proxy switch.
    function changePortSession(sessionId, ip, server, sn, area, region) { return record("changePortSession", arguments, undefined) }
    function checkProxy(ip, oper) { return record("checkProxy", arguments, undefined) }
    function getChangeIpInfo() { return record("getChangeIpInfo", arguments, []) }
    function getChangeIpList() { return record("getChangeIpList", arguments, undefined) }
    function getFavouriteList() { return record("getFavouriteList", arguments, undefined) }
    function getPortInfoList() { return record("getPortInfoList", arguments, []) }
    function getTodayList(type) { return record("getTodayList", arguments, undefined) }
    function getUserIpNumber() { return record("getUserIpNumber", arguments, undefined) }
    function setChangeIpInfo(sessionId, ip, port, server, sn, country, state, city, region) { return record("setChangeIpInfo", arguments, undefined) }
    function setDislikeIP(user, ip, sn, server, sessionId) { return record("setDislikeIP", arguments, undefined) }
    function setDislikeIPResid(user, ip, sn, server, sessionId) { return record("setDislikeIPResid", arguments, undefined) }
    function setDislikeIPUnlimit(user, ip, sn, server, sessionId) { return record("setDislikeIPUnlimit", arguments, undefined) }
    function setFavourite(user, ip, area, sn, server, sessionId) { return record("setFavourite", arguments, undefined) }
    function setFavouriteResid(user, ip, area, sn, server, sessionId) { return record("setFavouriteResid", arguments, undefined) }
    function setFavouriteUnlimit(user, ip, area, sn, server, sessionId) { return record("setFavouriteUnlimit", arguments, undefined) }
    function sortByIp() { return record("sortByIp", arguments, []) }
    function sortUnlimitByIp() { return record("sortUnlimitByIp", arguments, []) }
    function startProxy() { return record("startProxy", arguments, true) }
    function startProxyV2() { return record("startProxyV2", arguments, true) }
    function getUserExpTime() { return record("getUserExpTime", arguments, undefined) }

    // The static IPs, their renewal and the prices.
    function addDCPayList(code, price, num) { return record("addDCPayList", arguments, undefined) }
    function addISPPayList(code, price, num) { return record("addISPPayList", arguments, undefined) }
    function autoUploadSuggest(title, context) { return record("autoUploadSuggest", arguments, undefined) }
    function clearDCPayList() { return record("clearDCPayList", arguments, undefined) }
    function clearISPPayList() { return record("clearISPPayList", arguments, undefined) }
    function daterCenterPay(time, total, totalPrice) { return record("daterCenterPay", arguments, undefined) }
    function geISPRegionDanJia(duration, code, ispType) { return record("geISPRegionDanJia", arguments, 0) }
    function getChooseISPRenew() { return record("getChooseISPRenew", arguments, []) }
    function getDaysByTimeType(duration) { return record("getDaysByTimeType", arguments, 7) }
    function getDCPlanInfoByArea(area, duration, search) { return record("getDCPlanInfoByArea", arguments, []) }
    function getDCPricingAreaList(search) { return record("getDCPricingAreaList", arguments, []) }
    function getDCRegionDanJia(duration, code) { return record("getDCRegionDanJia", arguments, 0) }
    function getDCRegionName(code) { return record("getDCRegionName", arguments, "DC " + code) }
    function getIspTotalBalance() { return record("getIspTotalBalance", arguments, 0) }
    function getISPDuration(title) { return record("getISPDuration", arguments, 0) }
    function getISPPlanInfoByArea(area, duration, search, ispType) { return record("getISPPlanInfoByArea", arguments, []) }
    function getISPPricingAreaList(search, ispType) { return record("getISPPricingAreaList", arguments, []) }
    function getISPRegionNameV2(code) { return record("getISPRegionNameV2", arguments, "ISP " + code) }
    function getOneISPRenew() { return record("getOneISPRenew", arguments, []) }
    function getPricingListInfo(planType) { return record("getPricingListInfo", arguments, []) }
    function getS5Pricing(caption) { return record("getS5Pricing", arguments, []) }
    function getUnlimitPlanReq() { return record("getUnlimitPlanReq", arguments, undefined) }
    function ispPay(time, total, totalPrice, ispType) { return record("ispPay", arguments, undefined) }
    function oneISPRenew(ip) { return record("oneISPRenew", arguments, undefined) }
    function paymentToExplorerByPC(search) { return record("paymentToExplorerByPC", arguments, undefined) }
    function renewISPIps(oneIp, duration, ispType) { return record("renewISPIps", arguments, undefined) }
    function searchDCDurationList(text) { return record("searchDCDurationList", arguments, []) }
    function searchDCRegionList(text) { return record("searchDCRegionList", arguments, []) }
    function searchISPDurationList(text) { return record("searchISPDurationList", arguments, []) }
    function searchISPRegionList(text) { return record("searchISPRegionList", arguments, []) }
    function sortTodayDCProxyServerInfoByCity(ascending) { return record("sortTodayDCProxyServerInfoByCity", arguments, []) }
    function sortTodayDCProxyServerInfoByCountry(ascending) { return record("sortTodayDCProxyServerInfoByCountry", arguments, []) }
    function sortTodayDCProxyServerInfoByExpiretime(ascending) { return record("sortTodayDCProxyServerInfoByExpiretime", arguments, []) }
    function sortTodayISPProxyServerInfoByCity(ascending) { return record("sortTodayISPProxyServerInfoByCity", arguments, []) }
    function sortTodayISPProxyServerInfoByCountry(ascending) { return record("sortTodayISPProxyServerInfoByCountry", arguments, []) }
    function sortTodayISPProxyServerInfoByExpiretime(ascending) { return record("sortTodayISPProxyServerInfoByExpiretime", arguments, []) }
    function bindISPOneIp(region, poolTag, ip, dayType, country, state, city, port, ispType) { return record("bindISPOneIp", arguments, undefined) }
    function addPrograme(name) { return record("addPrograme", arguments, undefined) }
    function clearBrowserCache(chrome, firefox, ie, edge) { return record("clearBrowserCache", arguments, true) }
    function delPrograme(name) { return record("delPrograme", arguments, undefined) }
    function checkDriverStatus() { return record("checkDriverStatus", arguments, false) }
    function checkIp() { return record("checkIp", arguments, undefined) }
    function checkPortSession(sessionId, ip, port, server, sn, area, region, usable, url) { return record("checkPortSession", arguments, undefined) }
    function checkUpdate() { return record("checkUpdate", arguments, undefined) }
    function checkUrlChange(url) { return record("checkUrlChange", arguments, undefined) }
    function createApiLink(country, state, city, zip, isp, num, startPort, dataType, startIp, endIp) { return record("createApiLink", arguments, "link:" + Array.prototype.join.call(arguments, "|")) }
    function createApiLinkUnlimit(num, startPort, dataType) { return record("createApiLinkUnlimit", arguments, "unlimit:" + Array.prototype.join.call(arguments, "|")) }
    function delWhiteIpReq(id) { return record("delWhiteIpReq", arguments, undefined) }
    function downloadUpdateFile(url) { return record("downloadUpdateFile", arguments, undefined) }
    function endDriver() { return record("endDriver", arguments, undefined) }
    function freeOneProxyPort(port) { return record("freeOneProxyPort", arguments, undefined) }
    function freeProxyPort() { return record("freeProxyPort", arguments, undefined) }
    function getCheckSwitch() { return record("getCheckSwitch", arguments, 0) }
    function getCheckUrlHistoryList() { return record("getCheckUrlHistoryList", arguments, []) }
    function getCityNameList(country, state) { return record("getCityNameList", arguments, []) }
    function getConfig() { return record("getConfig", arguments, undefined) }
    function getCopyAllInfo() { return record("getCopyAllInfo", arguments, "") }
    function getCountryCodeUrl() { return record("getCountryCodeUrl", arguments, "https://www.example.test/country") }
    function getDCDurationList() { return record("getDCDurationList", arguments, []) }
    function getDCPlanCountryApiReq() { return record("getDCPlanCountryApiReq", arguments, undefined) }
    function getDCRegionList() { return record("getDCRegionList", arguments, []) }
    function getDCTodayList(type) { return record("getDCTodayList", arguments, undefined) }
    function getDCTodayProxyList(region, duration) { return record("getDCTodayProxyList", arguments, []) }
    function getDCTodayProxyListNum(region, duration) { return record("getDCTodayProxyListNum", arguments, 0) }
    function getDefaultCheckUrl() { return record("getDefaultCheckUrl", arguments, "https://check.example.test") }
    function getFavouriteInfo() { return record("getFavouriteInfo", arguments, []) }
    function getFavouriteResidInfo() { return record("getFavouriteResidInfo", arguments, []) }
    function getFavouriteUnlimitInfo() { return record("getFavouriteUnlimitInfo", arguments, []) }
    function getFileSize(path) { return record("getFileSize", arguments, 0) }
    function getFirstRun(page) { return record("getFirstRun", arguments, false) }
    function getHelpUrl(planType) { return record("getHelpUrl", arguments, "https://www.example.test/help") }
    function getIsDriverRun() { return record("getIsDriverRun", arguments, false) }
    function getIsLogin() { return record("getIsLogin", arguments, false) }
    function getISPBalance(region, duration, ispType) { return record("getISPBalance", arguments, 0) }
    function getISPDurationList() { return record("getISPDurationList", arguments, []) }
    function getISPOrderList(type) { return record("getISPOrderList", arguments, undefined) }
    function getISPPlanCountryApiReqV2(ispType) { return record("getISPPlanCountryApiReqV2", arguments, undefined) }
    function getISPProxyList(region, ispType) { return record("getISPProxyList", arguments, undefined) }
    function getISPRegionList() { return record("getISPRegionList", arguments, []) }
    function getISPTypeList() { return record("getISPTypeList", arguments, []) }
    function getISPUserInfo(tag) { return record("getISPUserInfo", arguments, undefined) }
    function getIsStart() { return record("getIsStart", arguments, false) }
    function getLangList() { return record("getLangList", arguments, ["English", "繁體中文"]) }
    function getLineList(country, state, city, postal, isp, startIp, endIp, count, planType) { return record("getLineList", arguments, undefined) }
    function getLocalIp() { return record("getLocalIp", arguments, "127.0.0.1") }
    function getLocalPort() { return record("getLocalPort", arguments, 12369) }
    function getOfficalWebSit() { return record("getOfficalWebSit", arguments, "https://www.example.test/") }
    function getPortForProgrameProxy() { return record("getPortForProgrameProxy", arguments, 0) }
    function getPortForwordListV2() { return record("getPortForwordListV2", arguments, []) }
    function getPortNum() { return record("getPortNum", arguments, 100) }
    function getPortRange() { return record("getPortRange", arguments, "50000-50099") }
    function getProcessInfoList() { return record("getProcessInfoList", arguments, []) }
    function getProxyISPServerInfoList() { return record("getProxyISPServerInfoList", arguments, []) }
    function getProxyServerInfo() { return record("getProxyServerInfo", arguments, []) }
    function getProxyServerUnlimitInfoList() { return record("getProxyServerUnlimitInfoList", arguments, []) }
    function getPublishMsgApiReq() { return record("getPublishMsgApiReq", arguments, undefined) }
    function getPublishMsgInfo() { return record("getPublishMsgInfo", arguments, []) }
    function getPublishShowTips() { return record("getPublishShowTips", arguments, false) }
    function getRechargeUrl(planType) { return record("getRechargeUrl", arguments, "https://www.example.test/pricing/" + planType) }
    function getS5PlanReq() { return record("getS5PlanReq", arguments, undefined) }
    function getShowVersion() { return record("getShowVersion", arguments, "2.1.7") }
    function getStartPort() { return record("getStartPort", arguments, 50000) }
    function getStateNameList(country) { return record("getStateNameList", arguments, []) }
    function getStringLength(text) { return record("getStringLength", arguments, ("" + text).length) }
    function getSuggestionBoxReq(email, type, text, files) { return record("getSuggestionBoxReq", arguments, undefined) }
    function getSuggestionTypeReq() { return record("getSuggestionTypeReq", arguments, undefined) }
    function getSuggestTypeId(langIndex, text) { return record("getSuggestTypeId", arguments, 0) }
    function getSuggestTypeList(langIndex) { return record("getSuggestTypeList", arguments, []) }
    function getSupportEmail() { return record("getSupportEmail", arguments, "support@example.test") }
    function getSystemNotifyInfo() { return record("getSystemNotifyInfo", arguments, []) }
    function getTelegramUrl() { return record("getTelegramUrl", arguments, "https://t.example.test") }
    function getTodayISPProxyServerInfo(region, ispType) { return record("getTodayISPProxyServerInfo", arguments, []) }
    function getTodayProxyServerInfo() { return record("getTodayProxyServerInfo", arguments, []) }
    function getTodayS5ResidProxyServerInfo() { return record("getTodayS5ResidProxyServerInfo", arguments, []) }
    function getTodayS5UnlimitProxyServerInfo() { return record("getTodayS5UnlimitProxyServerInfo", arguments, []) }
    function getUnlimitLineList(count) { return record("getUnlimitLineList", arguments, undefined) }
    function getUpdateFileName() { return record("getUpdateFileName", arguments, "ORV_S5_Proxy_temp.deb") }
    function getUserCenterUrl() { return record("getUserCenterUrl", arguments, "https://www.example.test/ucenter") }
    function getUserRegUrl() { return record("getUserRegUrl", arguments, "https://www.example.test/reg") }
    function getWhiteIpListInfo() { return record("getWhiteIpListInfo", arguments, []) }
    function getWhiteListReq() { return record("getWhiteListReq", arguments, undefined) }
    function isFirstRunVer() { return record("isFirstRunVer", arguments, false) }
    function jumpUrl(url, withLogin) { return record("jumpUrl", arguments, undefined) }
    function login(name, password) { return record("login", arguments, undefined) }
    function loginOut() { return record("loginOut", arguments, undefined) }
    function makePortForwordList() { return record("makePortForwordList", arguments, []) }
    function prependCheckUrlHistoryList(url) { return record("prependCheckUrlHistoryList", arguments, undefined) }
    function qmlSleep(seconds) { return record("qmlSleep", arguments, undefined) }
    function readAreaList() { return record("readAreaList", arguments, false) }
    function remarkWhiteIpReq(id, mark) { return record("remarkWhiteIpReq", arguments, undefined) }
    function runProgrameByName(name) { return record("runProgrameByName", arguments, false) }
    function saveConfigToFile() { return record("saveConfigToFile", arguments, undefined) }
    function saveWhiteIpReq(ip) { return record("saveWhiteIpReq", arguments, undefined) }
    function searchAsn(text) { return record("searchAsn", arguments, []) }
    function searchCityNameList(country, state, text) { return record("searchCityNameList", arguments, []) }
    function searchClientSourceImgUrl(pictureType, index) { return record("searchClientSourceImgUrl", arguments, "") }
    function getclientSourceImgDownSuccList(typeImg) { return record("getclientSourceImgDownSuccList", arguments, []) }
    function startProgramProxyThread() { return record("startProgramProxyThread", arguments, undefined) }
    function getCountryNameList() { return record("getCountryNameList", arguments, []) }
    function searchCountryNameList(text) { return record("searchCountryNameList", arguments, []) }
    function searchStateNameList(country, text) { return record("searchStateNameList", arguments, []) }
    function searchTodayList(country, state, city, bindType, startIp, endIp) {
        // The controller's range check refuses a bad range with a signal and an empty list.
        if (Log.returns.badRange) {
            record("searchTodayList", arguments, [])
            checkSearchIp(false, "IP format filling error!")
            return []
        }
        return record("searchTodayList", arguments, [])
    }
    function setCurrentPage(name) { return record("setCurrentPage", arguments, undefined) }
    function setFavouriteRemark(ip, planType, text) { return record("setFavouriteRemark", arguments, undefined) }
    function setFirstRun(page) { return record("setFirstRun", arguments, undefined) }
    function setPortDC(sessionId, ip, port, duration, expire, usable, region) { return record("setPortDC", arguments, undefined) }
    function setPortISP(sessionId, ip, port, duration, expire, usable, region) { return record("setPortISP", arguments, undefined) }
    function setPortNumStr(start, count) { return record("setPortNumStr", arguments, "") }
    function setPortSession(sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable) { return record("setPortSession", arguments, undefined) }
    function setPortSessionResid(sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable) { return record("setPortSessionResid", arguments, undefined) }
    function setPortSessionS5U(sessionId, ip, port, server, sn, openPort, area, region, isNeedCharge, usable) { return record("setPortSessionS5U", arguments, undefined) }
    function setPublishReaded(id) { return record("setPublishReaded", arguments, undefined) }
    function setPublishReadedAll() { return record("setPublishReadedAll", arguments, undefined) }
    function setPublishShowTips(show) { return record("setPublishShowTips", arguments, undefined) }
    function setSelectLang(entry) { return record("setSelectLang", arguments, undefined) }
    function setSystemNotifyReaded(id) { return record("setSystemNotifyReaded", arguments, undefined) }
    function setSystemNotifyReadedAll() { return record("setSystemNotifyReadedAll", arguments, undefined) }
    function stopProgramProxy() { return record("stopProgramProxy", arguments, undefined) }
    function stopProxy() { return record("stopProxy", arguments, undefined) }
    function stopProxyV2() { return record("stopProxyV2", arguments, undefined) }

    // The environment check, the search and check-URL bars, the check dialogs and favourites.
    signal checkIpStatus(bool status, string ip, string message, int code)
    signal checkIpStatusTimeout()
    signal getAreaListStatus(bool status, string message)
    signal getAreaListTimeout()
    signal checkPortSessionStatus(bool status, string message)
    signal checkPortSessionTimeout()
    signal setPortSessionStatus(bool status, string message)
    signal saveFileFailed(string message)
    signal setPortSessionTimeout(string message)
    signal setFavouriteStatus(bool status, string message)
    signal setFavouriteRemarkStatus(bool status, string message)
    signal setDislikeStatus(bool status, string message)
    signal getFavouriteListStatus(bool status, string message)
    signal getFavouriteResidListStatus(bool status, string message)
    signal getFavouriteUnlimitListStatus(bool status, string message)
    function checkSwitchChange(status) { return record("checkSwitchChange", arguments, undefined) }
    function emptyCheckUrlHistoryList() { return record("emptyCheckUrlHistoryList", arguments, undefined) }
    function getBindTypeList() { return record("getBindTypeList", arguments, ["manual", "API"]) }
    function getCheckIpInfo() { return record("getCheckIpInfo", arguments, []) }
    function getCheckIpInfoFirst() { return record("getCheckIpInfoFirst", arguments, []) }
    function getHelpCheckProxyUrl() { return record("getHelpCheckProxyUrl", arguments, "https://www.example.test/check-help") }
    function ipSetHideIp(ip) { return record("ipSetHideIp", arguments, ("" + ip).split(".").slice(0, 2).join(".") + ".***.***") }
    function retrievePortSession() { return record("retrievePortSession", arguments, undefined) }
    function saveCheckProxyList() { return record("saveCheckProxyList", arguments, true) }
}
