import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The whole window in Traditional Chinese: every page and dialog is walked after the language
// was chosen, and any visible text that is still an English word of the interface fails. What the
// service, the user or the engine gives (addresses, place and provider names, numbers, dates) is
// shown as it is and so is not looked at: the fixture's own values are listed below.
PageCase {
    name: "Chinese"

    // Names and units that stay as they are in the Chinese window.
    readonly property var kept: ["SOCKS5", "S5", "IP", "IPs", "ISP", "API", "DC", "ZIP", "URL", "Telegram", "Orvanet",
                                 "ORV", "Proxy", "Manager", "txt", "json", "jpg", "png", "MB", "M", "KB", "GB",
                                 "http", "https", "www", "com", "PORT", "Iolani", "School", "NewYork",
                                 "S5Unlimit", "USD", "A", "B", "US", "ip", "isp", "zip", "num", "port", "country",
                                 "state", "city", "type", "count", "bind", "start", "end", "format", "Ping"]
    // The fixture's data: the service's names, the user's name and the engine's values.
    readonly property var data: ["Texas", "Dallas", "Comcast", "United", "States", "Japan", "srv", "sn", "sid",
                                 "walker", "Tokyo", "Ohio", "random"]

    function line(n, extra) {
        var made = { qIp: "9.9.9." + n, qHideIp: "9.9.***.***", qProxyIp: "srv" + n, qSn: "sn" + n,
                     qSessionId: "sid" + n, qRegion: "US", qCountry: "US", qState: "Texas", qCity: "Dallas",
                     qZip: "75001", qIsp: "Comcast", qPing: 42, qOnLine: n % 2 === 0, qIsExpired: false,
                     qIsFromOtherDevice: false, qBindTime: 1700000000, qBindPort: 50000 + n,
                     qBindType: n % 2 === 0 ? "manual" : "API", qCanReplace: false, qRemark: "",
                     qRegionName: "Japan", qExpireTime: 1800000000, qIspType: "isp" }
        for (var key in extra || {})
            made[key] = extra[key]
        return made
    }
    function plan(code, duration, total) { return { qRegionCode: code, qName: duration, qTotal: total } }
    function card(id, price, num) { return { qId: id, qNum: num, qGiveNum: 0, qDiscPrice: price, qPrice: price * 2 } }
    function returns() {
        var lines = [line(1), line(2)]
        return {
            getIsLogin: true,
            getProxyServerInfo: lines,
            getProxyServerUnlimitInfoList: lines,
            getTodayProxyServerInfo: lines,
            getTodayS5ResidProxyServerInfo: lines,
            searchTodayList: lines,
            getFavouriteInfo: lines,
            getFavouriteUnlimitInfo: lines,
            getFavouriteResidInfo: lines,
            getBindTypeList: ["manual", "API"],
            getIsStart: true,
            getPortForwordListV2: [{ qPort: 50001, qUsed: true, qUsable: true, qPlanType: "S5Unlimited", qBindType: "manual",
                                     qLineInfo: lines[0] },
                                   { qPort: 50002, qUsed: true, qUsable: true, qPlanType: "S5Resid", qBindType: "API",
                                     qLineInfo: lines[1] },
                                   { qPort: 50003, qUsed: false, qUsable: true, qPlanType: "", qBindType: "", qLineInfo: null }],
            getChangeIpInfo: lines,
            getISPPricingAreaList: ["America", "Asia", "Europe"],
            getDCPricingAreaList: ["America", "Europe"],
            getISPPlanInfoByArea: function(area, duration) { return [plan("JP", duration, 20)] },
            getDCPlanInfoByArea: function(area, duration) { return [plan("US", duration, 20)] },
            getISPRegionNameV2: function(code) { return "Japan" },
            getDCRegionName: function(code) { return "United States" },
            getS5Pricing: function(caption) { return [card(11, 10, 3), card(12, 20, 10)] }
        }
    }

    // The texts an item shows: its own, a button's and a field's hint.
    function shownTexts(item) {
        var found = []
        var names = ["text", "placeholderText", "btText", "label", "title"]
        for (var i = 0; i < names.length; ++i) {
            var value = item[names[i]]
            if (typeof value === "string" && value.length > 0)
                found.push(value)
        }
        return found
    }
    // An English word of the interface: ASCII letters that are neither kept nor the fixture's data.
    function englishWords(text) {
        // Addresses are the user's, the service's or the engine's; a version is the service's.
        if (text.indexOf("://") >= 0 || text.indexOf("@") >= 0)
            return []
        var plain = text.replace(/<[^>]*>/g, " ").replace(/\bV?\d+(\.\d+)+\b/g, " ")
        var words = plain.match(/[A-Za-z][A-Za-z0-9]+/g) || []
        return words.filter(function(w) { return kept.indexOf(w) < 0 && data.indexOf(w) < 0 })
    }
    function walk(item, where, faults) {
        if (!item || item.visible === false || item.opacity === 0)
            return
        var texts = shownTexts(item)
        for (var t = 0; t < texts.length; ++t) {
            var english = englishWords(texts[t])
            var fault = where + ": \"" + texts[t] + "\" (" + (item.objectName || item.toString().split("(")[0]) + ")"
            if (english.length > 0 && faults.indexOf(fault) < 0)
                faults.push(fault)
        }
        var kids = item.children || []
        var content = item.contentItem && item.contentItem !== item ? item.contentItem : null
        for (var i = 0; i < kids.length; ++i) {
            if (kids[i] === content)
                content = null
            walk(kids[i], where, faults)
        }
        if (content)
            walk(content, where, faults)
    }
    function check(where, faults) {
        wait(50)
        waitForRendering(win.contentItem)
        walk(win.contentItem, where, faults)
    }
    function clickIfShown(name) {
        wait(20)
        var item = findChild(win, name) || findVisual(win.contentItem, name)
        if (item && item.visible)
            mouseClick(item, item.width / 2, item.height / 2)
        return item && item.visible
    }

    function test_every_page_and_dialog_in_chinese() {
        open(returns())
        chooseLanguage(1)
        var faults = []
        var tabs = [{ plan: "socks5Plan", navs: ["proxyListBtn", "todayListBtn", "favouriteBtn", "apiProxyBtn",
                                               "programeProxyBtn"] },
                    { plan: "soks5ISPlan", navs: ["ispProxyListBtn", "ispListBtn", "ipAllowlistBtn"] },
                    { plan: "dcProxyBtn", navs: ["dcListBtn", "ipAllowlistBtn"] },
                    { plan: "pricingBtn", navs: ["pricingTab_s5", "pricingTab_unlimit", "pricingTab_isp", "pricingTab_dc"] },
                    { plan: "settingBtn", navs: [] }]
        for (var t = 0; t < tabs.length; ++t) {
            clickIfShown(tabs[t].plan)
            check(tabs[t].plan, faults)
            picture("chinese-" + tabs[t].plan + ".png")
            for (var n = 0; n < tabs[t].navs.length; ++n) {
                var nav = tabs[t].navs[n]
                if (!clickIfShown(nav))
                    continue
                // The static tabs show their areas once the service's countries came.
                if (nav === "pricingTab_isp" || nav === "pricingTab_dc")
                    Controller.pricingRespStatus(nav === "pricingTab_isp" ? "ISPPlanCountry" : "DCPlanCountry", true, "")
                check(tabs[t].plan + "/" + nav, faults)
                picture("chinese-" + tabs[t].plan + "-" + nav + ".png")
            }
        }
        // The unlimited plan's tab shows only with such a plan: its pages are reached directly.
        win.planPage = "unlimit"
        qmlLanguage.setLanguage(1)
        check("unlimit", faults)
        win.planPage = "socks5"

        var dialogs = ["Login", "Feedback", "PortForwordListV2", "ReplaceIpList", "Tips", "Tips2", "Tips3",
                       "TipsBuy", "Remark", "Renew", "RenewOne", "CheckIpProxyStateList", "CheckIpProxyStateHistory",
                       "BrowserFailed"]
        var loader = find("loader2")
        for (var d = 0; d < dialogs.length; ++d) {
            loader.source = "qrc:/" + dialogs[d] + ".qml"
            tryVerify(function() { return loader.status !== Loader.Loading }, 5000)
            check(dialogs[d], faults)
            picture("chinese-" + dialogs[d] + ".png")
            loader.source = ""
        }
        chooseLanguage(0)
        for (var f = 0; f < faults.length; ++f)
            console.warn("English in the Chinese window: " + faults[f])
        verify(faults.length === 0, "English in the Chinese window:\n" + faults.join("\n"))
    }
}
