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
    signal s5ApiBindMsgStatus(string title, string message)
    signal proxyClientMessage(bool status, string msg)
    signal sendLocalPort(string port)
    signal sendServerStatus(bool status, string message)
    signal bindPortForProgramProxyStatus(bool status, string message)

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
        return Log.returns[key] !== undefined ? Log.returns[key] : fallback
    }

    function addPrograme(name) { return record("addPrograme", arguments, undefined) }
    function clearBrowserCache(chrome, firefox, ie, edge) { return record("clearBrowserCache", arguments, true) }
    function delPrograme(name) { return record("delPrograme", arguments, undefined) }
    function checkDriverStatus() { return record("checkDriverStatus", arguments, false) }
    function checkIp() { return record("checkIp", arguments, undefined) }
    function checkUpdate() { return record("checkUpdate", arguments, undefined) }
    function endDriver() { return record("endDriver", arguments, undefined) }
    function getConfig() { return record("getConfig", arguments, undefined) }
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
    function getFirstRun(page) { return record("getFirstRun", arguments, false) }
    function getHelpUrl(planType) { return record("getHelpUrl", arguments, "https://www.example.test/help") }
    function getISPBalance(region, duration, ispType) { return record("getISPBalance", arguments, 0) }
    function getISPDurationList() { return record("getISPDurationList", arguments, []) }
    function getISPOrderList(type) { return record("getISPOrderList", arguments, undefined) }
    function getISPPlanCountryApiReqV2(ispType) { return record("getISPPlanCountryApiReqV2", arguments, undefined) }
    function getISPProxyList(region, ispType) { return record("getISPProxyList", arguments, undefined) }
    function getISPRegionList() { return record("getISPRegionList", arguments, []) }
    function getISPTypeList() { return record("getISPTypeList", arguments, []) }
    function getISPUserInfo(tag) { return record("getISPUserInfo", arguments, undefined) }
    function getIsDriverRun() { return record("getIsDriverRun", arguments, false) }
    function getIsLogin() { return record("getIsLogin", arguments, false) }
    function getIsStart() { return record("getIsStart", arguments, false) }
    function getLangList() { return record("getLangList", arguments, ["English", "繁體中文"]) }
    function getLineList(country, state, city, postal, isp, startIp, endIp, count, planType) { return record("getLineList", arguments, undefined) }
    function getLocalIp() { return record("getLocalIp", arguments, "127.0.0.1") }
    function getLocalPort() { return record("getLocalPort", arguments, 12369) }
    function getOfficalWebSit() { return record("getOfficalWebSit", arguments, "https://www.example.test/") }
    function getProcessInfoList() { return record("getProcessInfoList", arguments, []) }
    function getProxyISPServerInfoList() { return record("getProxyISPServerInfoList", arguments, []) }
    function getProxyServerInfo() { return record("getProxyServerInfo", arguments, []) }
    function getProxyServerUnlimitInfoList() { return record("getProxyServerUnlimitInfoList", arguments, []) }
    function getS5PlanReq() { return record("getS5PlanReq", arguments, undefined) }
    function getShowVersion() { return record("getShowVersion", arguments, "2.1.7") }
    function getTelegramUrl() { return record("getTelegramUrl", arguments, "https://t.example.test") }
    function getTodayISPProxyServerInfo(region, ispType) { return record("getTodayISPProxyServerInfo", arguments, []) }
    function getTodayProxyServerInfo() { return record("getTodayProxyServerInfo", arguments, []) }
    function getTodayS5ResidProxyServerInfo() { return record("getTodayS5ResidProxyServerInfo", arguments, []) }
    function getTodayS5UnlimitProxyServerInfo() { return record("getTodayS5UnlimitProxyServerInfo", arguments, []) }
    function getUnlimitLineList(count) { return record("getUnlimitLineList", arguments, undefined) }
    function getWhiteIpListInfo() { return record("getWhiteIpListInfo", arguments, []) }
    function getWhiteListReq() { return record("getWhiteListReq", arguments, undefined) }
    function jumpUrl(url, withLogin) { return record("jumpUrl", arguments, undefined) }
    function qmlSleep(seconds) { return record("qmlSleep", arguments, undefined) }
    function readAreaList() { return record("readAreaList", arguments, false) }
    function saveConfigToFile() { return record("saveConfigToFile", arguments, undefined) }
    function searchAsn(text) { return record("searchAsn", arguments, []) }
    function searchClientSourceImgUrl(pictureType, index) { return record("searchClientSourceImgUrl", arguments, "") }
    function searchTodayList(country, state, city, bindType, startIp, endIp) { return record("searchTodayList", arguments, []) }
    function setCurrentPage(name) { return record("setCurrentPage", arguments, undefined) }
    function setSelectLang(entry) { return record("setSelectLang", arguments, undefined) }
    function stopProgramProxy() { return record("stopProgramProxy", arguments, undefined) }
    function stopProxy() { return record("stopProxy", arguments, undefined) }
    function stopProxyV2() { return record("stopProxyV2", arguments, undefined) }
}
