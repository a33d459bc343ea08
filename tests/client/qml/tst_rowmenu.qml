import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0

// The one row menu of the lists in the real main window, against the stub: its entries by
// opener, its place, and what each entry calls.
PageCase {
    name: "RowMenu"

    readonly property var bindCalls: ["setPortSession", "setPortSessionResid", "setPortSessionS5U", "bindISPOneIp",
        "setPortISP", "setPortDC", "checkPortSession", "prependCheckUrlHistoryList", "checkUrlChange",
        "setFavourite", "setFavouriteResid", "setFavouriteUnlimit", "setDislikeIP", "setDislikeIPResid",
        "setDislikeIPUnlimit"]
    readonly property var entries: ["connect", "forward", "range", "add", "remove"]

    function select() {
        win.selectSessionId = "sid"
        win.selectIp = "1.2.3.4"
        win.selectServer = "srv"
        win.selectSn = "sn"
        win.selectArea = "US-random-CA"
        win.selectRegion = "na"
        win.selectISPRegion = "Americas"
        win.selectPoolTag = "pool"
        win.selectDayType = "30"
        win.selectCountry = "US"
        win.selectState = "CA"
        win.selectCity = "LA"
        win.selectIspType = "0"
        win.selectDuration = 30
        win.selectExpire = 1700000000
    }
    function menu() { return find("rowMenu") }
    function shownEntries() {
        var shown = []
        for (var i = 0; i < entries.length; ++i)
            if (find("rowMenu_" + entries[i]).visible)
                shown.push(entries[i])
        return shown
    }

    function test_entries_by_opener_data() {
        return [
            { tag: "line list", opener: "line", online: true, shown: ["connect", "forward", "range"], height: 128 },
            { tag: "line list, offline row", opener: "line", online: false, shown: ["connect", "forward", "range"],
              height: 128 },
            { tag: "today list", opener: "today", online: true, shown: ["connect", "forward", "range", "add"],
              height: 160 },
            { tag: "favourites, online row", opener: "favourite", online: true,
              shown: ["connect", "forward", "range", "remove"], height: 160 },
            { tag: "favourites, offline row", opener: "favourite", online: false, shown: ["remove"], height: 60 }
        ]
    }
    function test_entries_by_opener(data) {
        open({ getPortRange: "31000-31049" })
        menu().open(data.opener, { qOnLine: data.online }, 100, 100)
        waitForRendering(win.contentItem)
        verify(menu().visible)
        compare(shownEntries(), data.shown)
        compare(find("rowMenuBox").height, data.height)
        compare(find("rowMenuBox").width, 236)
        compare(find("rowMenu_range").label, "Forword 31000-31049")
        compare(find("rowMenu_connect").label, "Connect An Unused port")
    }

    // Clicks near each edge of the 864 x 539 area; the chooser opens 10 to the right of the
    // menu, or 5 to its left when it would not fit.
    function test_place_data() {
        return [
            { tag: "top left", opener: "line", x: 12, y: 8, menu: [12, 8], chooser: 12 + 246 },
            { tag: "right edge", opener: "line", x: 800, y: 100, menu: [618, 100], chooser: 618 - 161 },
            { tag: "just fits the chooser", opener: "line", x: 462, y: 100, menu: [462, 100], chooser: 462 + 246 },
            { tag: "chooser to the left", opener: "line", x: 463, y: 100, menu: [463, 100], chooser: 463 - 161 },
            { tag: "bottom edge, line", opener: "line", x: 100, y: 500, menu: [100, 539 - 128 - 10], chooser: 346 },
            { tag: "just above the bottom", opener: "line", x: 100, y: 411, menu: [100, 411], chooser: 346 },
            { tag: "one below it", opener: "line", x: 100, y: 412, menu: [100, 401], chooser: 346 },
            { tag: "bottom edge, today", opener: "today", x: 100, y: 530, menu: [100, 539 - 160 - 10], chooser: 346 },
            { tag: "corner, offline favourite", opener: "favourite", online: false, x: 860, y: 538,
              menu: [618, 539 - 60 - 10], chooser: -1 }
        ]
    }
    function test_place(data) {
        open({ getPortInfoList: [{ qPort: 50001, qUsed: false, qUsable: true }] })
        menu().open(data.opener, { qOnLine: data.online !== false }, data.x, data.y)
        compare([find("rowMenuBox").x, find("rowMenuBox").y], data.menu)
        if (data.chooser < 0)
            return
        clickOn("rowMenu_forward")
        var chooser = find("portChooser")
        verify(chooser.visible)
        compare(Controller.callsOf(["getPortInfoList"]), ["getPortInfoList()"])
        var at = chooser.parent.mapToItem(find("listArea"), chooser.x, chooser.y)
        compare(at.x, data.chooser)
        // The chooser's top follows the menu's, kept inside the card.
        verify(chooser.y + chooser.height <= chooser.parent.height - 10)
    }

    function test_connect_data() {
        var args = "sid,1.2.3.4,0,srv,sn,0,US-random-CA,na,"
        return [
            { tag: "socks5 line list, check off", plan: "socks5", calls: ["setPortSession(" + args + "true,true)"],
              reload: ["getProxyServerInfo()", "getFavouriteInfo()"] },
            { tag: "socks5 line list, check on", plan: "socks5", check: 1, url: "https://x.test",
              calls: ["prependCheckUrlHistoryList(https://x.test)",
                      "checkPortSession(sid,1.2.3.4,0,srv,sn,US-random-CA,na,true,https://x.test)",
                      "checkUrlChange(https://x.test)"], dialog: "qrc:/CheckIpProxyStateList.qml",
              reload: ["getProxyServerInfo()", "getFavouriteInfo()"] },
            { tag: "socks5 line list, check on, no address", plan: "socks5", check: 1, url: "", calls: [],
              dialog: "qrc:/Tips.qml", reload: [],
              tips: "The proxy detection function has been enabled,\nPlease enter the website to be detected." },
            { tag: "socks5 today, no charge", plan: "socks5", today: true, recharge: false,
              calls: ["setPortSession(" + args + "false,true)"], reload: ["getProxyServerInfo()", "getFavouriteInfo()"] },
            { tag: "socks5 today, check on is not asked", plan: "socks5", today: true, recharge: true, check: 1,
              url: "https://x.test", calls: ["setPortSession(" + args + "true,true)"],
              reload: ["getProxyServerInfo()", "getFavouriteInfo()"] },
            { tag: "residential line list", plan: "resid", calls: ["setPortSessionResid(" + args + "true,true)"],
              reload: ["getTodayS5ResidProxyServerInfo()", "getFavouriteResidInfo()"] },
            { tag: "residential today, no charge", plan: "resid", today: true, recharge: false,
              calls: ["setPortSessionResid(" + args + "false,true)"],
              reload: ["getTodayS5ResidProxyServerInfo()", "getFavouriteResidInfo()"] },
            { tag: "unlimited line list, check on", plan: "unlimit", check: 1, url: "https://x.test",
              calls: ["setPortSessionS5U(" + args + "true,true)"],
              reload: ["getProxyServerUnlimitInfoList()", "getFavouriteUnlimitInfo()"] },
            { tag: "unlimited favourite, charged", plan: "unlimit", today: true, recharge: true,
              calls: ["setPortSessionS5U(" + args + "true,true)"],
              reload: ["getProxyServerUnlimitInfoList()", "getFavouriteUnlimitInfo()"] },
            { tag: "ISP proxy list", plan: "isp", calls: ["bindISPOneIp(Americas,pool,1.2.3.4,30,US,CA,LA,0,0)"],
              reload: [] },
            { tag: "ISP list", plan: "isp", entry: "ispListBtn",
              calls: ["setPortISP(sid,1.2.3.4,0,30,1700000000,true,Americas)"], reload: [] },
            { tag: "DC list", plan: "dc", calls: ["setPortDC(sid,1.2.3.4,0,30,1700000000,true,Americas)"], reload: [] }
        ]
    }
    function test_connect(data) {
        open({ getCheckSwitch: data.check || 0, getCheckUrlHistoryList: ["https://x.test"] })
        if (data.plan === "isp")
            clickOn("soks5ISPlan")
        else if (data.plan === "dc")
            clickOn("dcProxyBtn")
        else
            win.planPage = data.plan
        if (data.entry)
            clickOn(data.entry)
        select()
        win.isToday = !!data.today
        win.isRecharge = !!data.recharge
        win.checkUrlText = data.url || ""
        var chosen = 0, closed = 0
        menu().connectChosen.connect(function() { ++chosen })
        menu().closed.connect(function() { ++closed })
        menu().open("line", { qOnLine: true }, 100, 100)
        Controller.clearCalls()
        clickOn("rowMenu_connect")
        compare(Controller.callsOf(bindCalls), data.calls)
        compare(Controller.callsOf(["getProxyServerInfo", "getFavouriteInfo", "getTodayS5ResidProxyServerInfo",
                                    "getFavouriteResidInfo", "getProxyServerUnlimitInfoList",
                                    "getFavouriteUnlimitInfo"]), data.reload)
        verify(!menu().visible)
        compare([chosen, closed], [1, 1])
        compare(dialog(), data.dialog || "")
        if (data.tips)
            compare(win.tips, data.tips)
        if (data.dialog === "qrc:/CheckIpProxyStateList.qml")
            compare(win.checkUrlHistory, ["https://x.test"])
    }

    function test_favourite_entries_data() {
        return [
            { tag: "add, socks5", plan: "socks5", entry: "add", opener: "today",
              calls: ["setFavourite(alice,1.2.3.4,US-random-CA,sn,srv,sid)"], reload: "getFavouriteInfo()" },
            { tag: "add, residential", plan: "resid", entry: "add", opener: "today",
              calls: ["setFavouriteResid(alice,1.2.3.4,US-random-CA,sn,srv,sid)"], reload: "getFavouriteResidInfo()" },
            { tag: "add, unlimited", plan: "unlimit", entry: "add", opener: "today",
              calls: ["setFavouriteUnlimit(alice,1.2.3.4,US-random-CA,sn,srv,sid)"],
              reload: "getFavouriteUnlimitInfo()" },
            { tag: "remove, socks5", plan: "socks5", entry: "remove", opener: "favourite",
              calls: ["setDislikeIP(alice,1.2.3.4,sn,srv,sid)"], reload: "getFavouriteInfo()" },
            { tag: "remove, residential, offline row", plan: "resid", entry: "remove", opener: "favourite",
              online: false, calls: ["setDislikeIPResid(alice,1.2.3.4,sn,srv,sid)"],
              reload: "getFavouriteResidInfo()" },
            { tag: "remove, unlimited", plan: "unlimit", entry: "remove", opener: "favourite",
              calls: ["setDislikeIPUnlimit(alice,1.2.3.4,sn,srv,sid)"], reload: "getFavouriteUnlimitInfo()" }
        ]
    }
    function test_favourite_entries(data) {
        open({ getFavouriteInfo: [{ qIp: "1.2.3.4" }] })
        UserInfo.userName = "alice"
        win.planPage = data.plan
        select()
        menu().open(data.opener, { qOnLine: data.online !== false }, 100, 100)
        Controller.clearCalls()
        clickOn("rowMenu_" + data.entry)
        UserInfo.reset()
        compare(Controller.callsOf(bindCalls), data.calls)
        compare(Controller.callsOf(["getFavouriteInfo", "getFavouriteResidInfo", "getFavouriteUnlimitInfo"]),
                [data.reload])
        verify(!menu().visible)
    }

    function test_every_way_out_closes_data() {
        return [
            { tag: "the range entry", click: "rowMenu_range" },
            { tag: "a click beside the menu", outside: true },
            { tag: "a port picked in the chooser", forward: true, click: "portRow_50001",
              calls: ["setPortSession(sid,1.2.3.4,50001,srv,sn,0,US-random-CA,na,true,true)"] },
            { tag: "a click beside menu and chooser", forward: true, outside: true }
        ]
    }
    function test_every_way_out_closes(data) {
        open({ getPortInfoList: [{ qPort: 50001, qUsed: false, qUsable: true }] })
        select()
        var closed = 0
        menu().closed.connect(function() { ++closed })
        menu().open("line", { qOnLine: true }, 100, 100)
        if (data.forward) {
            clickOn("rowMenu_forward")
            // The chooser is the menu's submenu: both stay until it is done.
            verify(menu().visible && find("portChooser").visible)
        }
        Controller.clearCalls()
        if (data.outside)
            mouseClick(find("listArea"), 800, 580)
        else
            clickOn(data.click)
        verify(!menu().visible)
        verify(!find("portChooser").visible)
        compare(closed, 1)
        compare(Controller.callsOf(bindCalls), data.calls || [])
    }

    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        open({ getPortInfoList: [{ qPort: 50000, qUsed: true, qUsable: true }, { qPort: 50001, qUsed: false, qUsable: true }] })
        chooseLanguage(data.index)
        menu().open("today", { qOnLine: true }, 300, 120)
        clickOn("rowMenu_forward")
        waitForRendering(win.contentItem)
        if (data.index === 1)
            compare(find("rowMenu_connect").label, "連接未使用的連接埠")
        picture("pages-" + data.tag + "-row-menu.png")
        chooseLanguage(0)
    }

    // The process-proxy entry is never shown; chosen, it starts the driver and binds the line to
    // the program port.
    function test_process_proxy_entry_data() {
        return [
            { tag: "line list", opener: "line", today: false, recharge: false, charge: true },
            { tag: "today list, paid line", opener: "today", today: true, recharge: false, charge: false },
            { tag: "today list, expired line", opener: "today", today: true, recharge: true, charge: true }
        ]
    }
    function test_process_proxy_entry(data) {
        open({ getPortForProgrameProxy: 31999 })
        select()
        win.isToday = data.today
        win.isRecharge = data.recharge
        menu().open(data.opener, { qOnLine: true }, 100, 100)
        waitForRendering(win.contentItem)
        var entry = find("rowMenu_process")
        verify(!entry.visible)
        compare(entry.label, "Connect For Process Proxy")
        Controller.clearCalls()
        menu().choose("process")
        compare(Controller.callsOf(["startProgramProxyThread", "getPortForProgrameProxy", "setPortSession"]),
                ["startProgramProxyThread()", "getPortForProgrameProxy()",
                 "setPortSession(sid,1.2.3.4,31999,srv,sn,0,US-random-CA,na," + data.charge + ",true)"])
        verify(!menu().visible)
    }
}
