import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The static-IP header bars, lists and dialogs in the real main window, against the stub.
PageCase {
    name: "StaticIps"

    readonly property var listRequests: ["getISPProxyList", "getISPBalance", "getISPOrderList", "getDCTodayList",
        "getISPUserInfo", "bindISPOneIp", "setPortISP", "setPortDC", "renewISPIps", "oneISPRenew", "jumpUrl"]
    // 2023-11-14 22:13:20 UTC, 2023-11-15 06:13 in the run's pinned zone (Asia/Taipei).
    readonly property int expiry: 1700000000
    function line(n, fields) {
        var l = { qIp: "10.1.0." + n, qHideIp: "10.1.***.***", qIspType: "Single ISP", qPing: 40 + n,
                  qCountry: "US", qState: "Texas", qCity: "Dallas", qExpireTime: expiry, qBindPort: 0, qBindTime: 0,
                  qSessionId: "s" + n, qRegion: "us", qPoolTag: "pool" + n, qDuration: 2592000, qProxyIp: "srv" + n,
                  qSn: "sn" + n, qIspRegion: "US" }
        for (var k in fields)
            l[k] = fields[k]
        return l
    }
    function scripted(extra) {
        var s = { getIsLogin: true, getIsStart: true, "getISPBalance:": 0, getISPBalance: 4,
                  getISPRegionList: ["United States", "Japan"], getISPDurationList: ["30 days", "7 days"],
                  getISPTypeList: ["Single ISP", "Dual ISP"], getProxyISPServerInfoList: [line(1), line(2)],
                  getTodayISPProxyServerInfo: [line(3), line(4, { qBindPort: 50001, qBindTime: expiry - 3600 })],
                  getDCTodayProxyList: [line(5, { qCity: "Los Angeles County" })] }
        for (var k in extra)
            s[k] = extra[k]
        return s
    }
    function openTab(tab, extra) {
        open(scripted(extra))
        clickOn(tab)
        waitForRendering(win.contentItem)
    }
    // A pick as the chooser's popup makes it.
    function pick(name, text) {
        var chooser = find(name)
        chooser.isSelecting = true
        chooser.currentText = text
        chooser.isSelecting = false
        chooser.selected(text)
    }
    function calls() { return Controller.callsOf(listRequests) }

    function test_isp_bar_picks_data() {
        return [
            { tag: "all three on ProxyList", region: "Japan", duration: "30 days", type: "Single ISP", sub: "ispProxyListBtn",
              count: "4", calls: ["getISPBalance(Japan,30 days,Single ISP)", "getISPProxyList(Japan,Single ISP)"], loading: true },
            { tag: "all three on ISP List", region: "Japan", duration: "30 days", type: "Single ISP", sub: "ispListBtn",
              count: "4", calls: ["getISPBalance(Japan,30 days,Single ISP)"], loading: false },
            { tag: "no duration", region: "Japan", duration: "", type: "Single ISP", sub: "ispProxyListBtn",
              count: "0", calls: [], loading: false },
            { tag: "no type", region: "Japan", duration: "30 days", type: "", sub: "ispProxyListBtn",
              count: "0", calls: [], loading: false },
            { tag: "no region", region: "", duration: "30 days", type: "Single ISP", sub: "ispProxyListBtn",
              count: "0", calls: [], loading: false }
        ]
    }
    function test_isp_bar_picks(data) {
        openTab("soks5ISPlan")
        clickOn(data.sub)
        find("listLoading").visible = false
        Controller.clearCalls()
        var order = [["ispTypeCombox", data.type], ["ispDurationCombox", data.duration], ["ispRegionCombox", data.region]]
        for (var i = 0; i < order.length; ++i)
            if (order[i][1] !== "" && (order[i][0] !== "ispDurationCombox" || data.sub === "ispProxyListBtn"))
                pick(order[i][0], order[i][1])
        if (data.sub === "ispListBtn" && data.duration !== "") {
            // The duration chooser is hidden on the ISP List: its text comes from the other sub-tab.
            find("ispDurationCombox").currentText = data.duration
            pick("ispRegionCombox", data.region)
        }
        var expected = data.calls
        compare(calls().filter(function(c) { return expected.indexOf(c) >= 0 || c.indexOf("getISPBalance") !== 0 }),
                expected)
        compare(find("ispCount").text, data.count)
        compare(find("listLoading").visible, data.loading)
        compare(win.selectISPRegion, data.region)
        compare(win.selectIspType, data.type)
        // Every pick shows the account's own IPs of the chosen region and type.
        verify(Controller.callList().indexOf("getTodayISPProxyServerInfo(" + data.region + "," + data.type + ")") >= 0)
    }

    function test_isp_bar_sub_tabs_keep_their_choices() {
        openTab("soks5ISPlan")
        pick("ispRegionCombox", "Japan")
        pick("ispTypeCombox", "Single ISP")
        clickOn("ispListBtn")
        compare(find("ispRegionCombox").currentText, "")
        verify(!find("ispDurationCombox").visible)
        pick("ispRegionCombox", "United States")
        clickOn("ispProxyListBtn")
        compare(find("ispRegionCombox").currentText, "Japan")
        compare(find("ispTypeCombox").currentText, "Single ISP")
        compare(win.selectISPRegion, "Japan")
        clickOn("ispListBtn")
        compare(find("ispRegionCombox").currentText, "United States")
        compare(find("ispTypeCombox").currentText, "")
        compare(win.selectISPRegion, "United States")
    }

    function test_isp_bar_search_and_clear() {
        openTab("soks5ISPlan")
        Controller.clearCalls()
        var region = find("ispRegionCombox")
        region.currentText = "ja"
        region.currentText = "JA"
        region.currentText = "Jap"
        compare(Controller.callsOf(["searchISPRegionList"]), ["searchISPRegionList(ja)", "searchISPRegionList(Jap)"])
        verify(!find("ispTypeCombox").children[0].enabled, "the type chooser has no search")
        pick("ispRegionCombox", "Japan")
        compare(Controller.callsOf(["searchISPRegionList"]).pop(), "searchISPRegionList()")
        pick("ispDurationCombox", "30 days")
        pick("ispTypeCombox", "Single ISP")
        compare(find("ispCount").text, "4")
        Controller.clearCalls()
        clickOn("ispClearIcon")
        compare(find("ispCount").text, "0")
        compare(calls(), ["getISPBalance(,,)", "getISPProxyList()"])
        compare([region.currentText, find("ispDurationCombox").currentText, find("ispTypeCombox").currentText], ["", "", ""])
        compare([win.selectISPRegion, win.selectDayType, win.selectIspType], ["", "", ""])
        verify(find("ispBar").refreshing)
        Controller.getISPUserStatus(true, "")
        verify(!find("ispBar").refreshing)
    }

    function test_bar_buttons_signed_out_data() {
        return [
            { tag: "ISP refresh", tab: "soks5ISPlan", button: "ispRefreshIcon" },
            { tag: "DC refresh", tab: "dcProxyBtn", button: "dcRefreshIcon" },
            { tag: "ISP allow-list", tab: "soks5ISPlan", button: "ispAllowlistBtn" },
            { tag: "DC allow-list", tab: "dcProxyBtn", button: "dcAllowlistBtn" }
        ]
    }
    function test_bar_buttons_signed_out(data) {
        openTab(data.tab, { getIsLogin: false })
        Controller.clearCalls()
        clickOn(data.button)
        compare(dialog(), "qrc:/Login.qml")
        compare(toast(), "Please log in first!")
        compare(Controller.callsOf(["getISPUserInfo", "getDCTodayList", "saveWhiteIpReq"]), [])
    }

    function test_allowlist_button_and_switch_copy_data() {
        return [
            { tag: "check not passed", check: false, saved: [], enabled: true, switchOn: false, starts: [] },
            { tag: "check passed", check: true, saved: ["saveWhiteIpReq(203.0.113.9)"], enabled: false, switchOn: true,
              starts: ["startProxy()"] }
        ]
    }
    function test_allowlist_button_and_switch_copy(data) {
        openTab("dcProxyBtn")
        win.isCheck = data.check
        win.dcCurrentIpText = "203.0.113.9"
        compare(find("dcPublicIp").text, "203.0.113.9")
        Controller.clearCalls()
        clickOn("dcAllowlistBtn")
        compare(Controller.callsOf(["saveWhiteIpReq"]), data.saved)
        compare(find("dcAllowlistBtn").enabled, data.enabled)
        clickOn("dcProxySwitch")
        compare(Controller.callsOf(["startProxy"]), data.starts)
        compare(find("dcProxySwitch").on, data.switchOn)
        compare(find("ispProxySwitch").on, data.switchOn)
        compare(find("localProxySwitch").checked, data.switchOn)
        verify(Controller.callList().indexOf("getLocalPort()") >= 0, "every click refreshes the local address")
        // The engine ending switches every copy off.
        Controller.proxyClientMessage(false, "Engine stopped:9")
        verify(!find("dcProxySwitch").on)
        verify(!find("ispProxySwitch").on)
    }

    function test_dc_bar_counts_the_rows_shown() {
        openTab("dcProxyBtn", { getDCRegionList: ["Germany"], getDCDurationList: ["7 days"],
                                getDCTodayProxyList: [line(5), line(6)], getDCTodayProxyListNum: 9 })
        pick("dcRegionCombox", "Germany")
        compare(win.selectDCRegion, "Germany")
        compare(find("dcCount").text, "2")
        compare(win.dcCountAll, 9)
        verify(Controller.callList().indexOf("getDCTodayProxyList(Germany,)") >= 0)
        Controller.clearCalls()
        clickOn("dcRefreshIcon")
        compare(Controller.callsOf(["getDCTodayList"]), ["getDCTodayList()"])
        verify(find("dcBar").refreshing)
        // A lost answer must not leave the icon turning.
        Controller.getDcTodaylistTimeout()
        verify(!find("dcBar").refreshing)
        find("dcBar").refreshing = true
        // The ISP IP count stops the ISP bar's icon only.
        Controller.getUserISPIpNumsStatus(3)
        verify(find("dcBar").refreshing)
        Controller.getTodayDCListStatus(true, "Refresh DC list success")
        verify(!find("dcBar").refreshing)
    }

    // ---- rows ----
    function test_row_clicks_data() {
        return [
            { tag: "signed out", list: "ispProxyListBtn", login: false, start: true, button: Qt.RightButton, picks: true,
              toast: "Please login first!", menu: false },
            { tag: "engine stopped", list: "ispListBtn", login: true, start: false, button: Qt.RightButton, picks: true,
              toast: "Please start the proxy first!", menu: false },
            { tag: "offer list without a duration", list: "ispProxyListBtn", login: true, start: true, button: Qt.RightButton,
              picks: false, toast: "Please select region and duration and ip_type", menu: false },
            { tag: "offer list, left button", list: "ispProxyListBtn", login: true, start: true, button: Qt.LeftButton,
              picks: true, toast: "", menu: false },
            { tag: "offer list, right button", list: "ispProxyListBtn", login: true, start: true, button: Qt.RightButton,
              picks: true, toast: "", menu: true },
            { tag: "own ISP IPs need no choices", list: "ispListBtn", login: true, start: true, button: Qt.RightButton,
              picks: false, toast: "", menu: true },
            { tag: "DC list", tab: "dcProxyBtn", list: "dcListBtn", login: true, start: true, button: Qt.RightButton,
              picks: false, toast: "", menu: true }
        ]
    }
    function test_row_clicks(data) {
        openTab(data.tab || "soks5ISPlan", { getIsLogin: data.login, getIsStart: data.start })
        clickOn(data.list)
        if (data.picks) {
            pick("ispRegionCombox", "Japan")
            pick("ispDurationCombox", "30 days")
            pick("ispTypeCombox", "Single ISP")
        }
        wait(20)
        var row = find("staticRow_0")
        mouseClick(row, 30, 20, data.button)
        compare(win.selectIndex, 0)
        verify(win.selectIp.indexOf("10.1.0.") === 0)
        compare(win.selectArea, data.list === "dcListBtn" ? "US-Los Angeles County-Texas" : "US-Dallas-Texas")
        compare(toast(), data.toast)
        compare(isMenuOpen(), data.menu)
    }
    function isMenuOpen() {
        var menu = findChild(win, "rowMenu")
        return menu ? menu.visible : find("portChooser").visible
    }

    function test_no_current_row_until_a_click_data() {
        return [{ tag: "own ISP IPs", list: "ispListBtn" }, { tag: "DC list", tab: "dcProxyBtn", list: "dcListBtn" }]
    }
    function test_no_current_row_until_a_click(data) {
        openTab(data.tab || "soks5ISPlan")
        clickOn(data.list)
        wait(20)
        compare(String(find("staticRow_0").color), "#ffffff")
        mouseClick(find("staticRow_0"), 30, 20, Qt.LeftButton)
        mouseMove(find("bottomRect"), 1, 1)
        compare(String(find("staticRow_0").color), "#e7effd")
    }

    function test_binds_data() {
        return [
            { tag: "offer list", list: "ispProxyListBtn", port: { qPort: 50002, qUsable: true, qUsed: false },
              call: "bindISPOneIp(Japan,pool1,10.1.0.1,30 days,US,Texas,Dallas,50002,Single ISP)" },
            { tag: "own ISP IP, unusable port", list: "ispListBtn", port: { qPort: 50002, qUsable: false, qUsed: false },
              call: "setPortISP(s3,10.1.0.3,50002,2592000,1700000000,false,Japan)" },
            { tag: "DC IP", tab: "dcProxyBtn", list: "dcListBtn", port: { qPort: 50003, qUsable: true, qUsed: false },
              call: "setPortDC(s5,10.1.0.5,50003,2592000,1700000000,true,)" }
        ]
    }
    function test_binds(data) {
        openTab(data.tab || "soks5ISPlan")
        clickOn(data.list)
        if (!data.tab) {
            pick("ispRegionCombox", "Japan")
            if (data.list === "ispProxyListBtn")
                pick("ispDurationCombox", "30 days")
            pick("ispTypeCombox", "Single ISP")
        }
        wait(20)
        mouseClick(find("staticRow_0"), 30, 20, Qt.RightButton)
        Controller.clearCalls()
        find("portChooser").choose(data.port)
        compare(Controller.callsOf(["bindISPOneIp", "setPortISP", "setPortDC"]), [data.call])
    }

    // "Connect An Unused port" of the one row menu binds on port 0 with the bar's choices.
    function test_connect_from_the_row_menu_data() {
        return [
            { tag: "offer list", list: "ispProxyListBtn", call: "bindISPOneIp(Japan,pool1,10.1.0.1,30 days,US,Texas,Dallas,0,Single ISP)" },
            { tag: "own ISP IP", list: "ispListBtn", call: "setPortISP(s3,10.1.0.3,0,2592000,1700000000,true,Japan)" }
        ]
    }
    function test_connect_from_the_row_menu(data) {
        openTab("soks5ISPlan")
        clickOn(data.list)
        pick("ispRegionCombox", "Japan")
        if (data.list === "ispProxyListBtn")
            pick("ispDurationCombox", "30 days")
        pick("ispTypeCombox", "Single ISP")
        wait(20)
        mouseClick(find("staticRow_0"), 30, 20, Qt.RightButton)
        verify(find("rowMenu").visible)
        verify(!find("rowMenu_add").visible && !find("rowMenu_remove").visible, "no favourite entries")
        Controller.clearCalls()
        clickOn("rowMenu_connect")
        compare(Controller.callsOf(["bindISPOneIp", "setPortISP"]), [data.call])
    }

    function test_cells() {
        openTab("soks5ISPlan")
        var offer = find("staticRow_0")
        compare(findVisual(offer, "cell_hideIp").text, "10.1.***.***")
        clickOn("ispListBtn")
        wait(20)
        var unbound = find("staticRow_0"), bound = find("staticRow_1")
        compare(findVisual(unbound, "cell_ip").text, "10.1.0.3")
        compare(findVisual(unbound, "cell_expire").text, "2023-11-15 06:13")
        compare(findVisual(unbound, "cell_bindPort").text, "")
        compare(findVisual(unbound, "cell_bindTime").text, "")
        compare(findVisual(bound, "cell_bindPort").text, "50001")
        compare(findVisual(bound, "cell_bindTime").text, "11-15 05:13")
        verify(findVisual(unbound, "renewLink").visible)
        win.ispListModel = [line(7, { qExpireTime: 0 })]
        wait(20)
        compare(findVisual(find("staticRow_0"), "cell_expire").text, "")
    }

    function test_sort_headers_data() {
        return [
            { tag: "ISP country", tab: "soks5ISPlan", list: "ispListBtn", header: "country", sort: "sortTodayISPProxyServerInfoByCountry" },
            { tag: "ISP city", tab: "soks5ISPlan", list: "ispListBtn", header: "city", sort: "sortTodayISPProxyServerInfoByCity" },
            { tag: "DC expiry", tab: "dcProxyBtn", list: "dcListBtn", header: "expire", sort: "sortTodayDCProxyServerInfoByExpiretime" }
        ]
    }
    function test_sort_headers(data) {
        var sorted = [line(9), line(8)]
        var extra = {}
        extra[data.sort] = sorted
        openTab(data.tab, extra)
        clickOn(data.list)
        compare([find("sortUp_" + data.header).visible, find("sortDown_" + data.header).visible], [true, true])
        Controller.clearCalls()
        var states = []
        for (var i = 0; i < 3; ++i) {
            clickOn("header_" + data.header)
            states.push([find("sortUp_" + data.header).visible, find("sortDown_" + data.header).visible])
        }
        compare(states, [[true, false], [false, true], [true, false]])
        compare(Controller.callsOf([data.sort]), [data.sort + "(true)", data.sort + "(false)", data.sort + "(true)"])
        compare((data.tab === "dcProxyBtn" ? win.dcListModel : win.ispListModel)[0].qIp, "10.1.0.9")
    }

    function test_status_signals_data() {
        return [
            { tag: "offer list refreshed", list: "ispProxyListBtn", emit: function() { Controller.getISPProxyListStatus(true, "") },
              rows: 2, toast: "" },
            { tag: "offer list refused keeps the rows", list: "ispProxyListBtn", before: [],
              emit: function() { Controller.getISPProxyListStatus(false, "busy") }, rows: 0, noData: true, toast: "" },
            { tag: "offer list time-out", list: "ispProxyListBtn", emit: function() { Controller.getIspProxylistTimeout() },
              rows: 2, toast: "" },
            { tag: "ISP list refreshed", list: "ispListBtn", emit: function() { Controller.getTodayISPListStatus(true, "Refresh ISP list success") },
              rows: 2, toast: "Refresh ISP list success" },
            { tag: "ISP list refused shows the service's words", list: "ispListBtn",
              emit: function() { Controller.getTodayISPListStatus(false, "<b>no</b> orders") }, rows: 2, toast: "<b>no</b> orders" },
            { tag: "ISP list time-out", list: "ispListBtn", emit: function() { Controller.getIspTodaylistTimeout() }, rows: 2, toast: "" },
            { tag: "DC list refreshed", tab: "dcProxyBtn", list: "dcListBtn",
              emit: function() { Controller.getTodayDCListStatus(true, "Refresh DC list success") }, rows: 1,
              toast: "Refresh DC list success", dcCount: "1" },
            { tag: "DC list refused", tab: "dcProxyBtn", list: "dcListBtn",
              emit: function() { Controller.getTodayDCListStatus(false, "denied") }, rows: 1, toast: "denied", dcCount: "1" },
            { tag: "DC list time-out", tab: "dcProxyBtn", list: "dcListBtn", emit: function() { Controller.getDcTodaylistTimeout() },
              rows: 1, toast: "" }
        ]
    }
    function test_status_signals(data) {
        openTab(data.tab || "soks5ISPlan")
        clickOn(data.list)
        if (data.before !== undefined)
            win.ispProxyListModel = data.before
        find("listLoading").visible = true
        data.emit()
        verify(!find("listLoading").visible)
        compare(find("staticRows").count, data.rows)
        compare(toast(), data.toast)
        if (data.noData)
            verify(find("noDataTipRect").visible)
        if (data.dcCount)
            compare(find("dcCount").text, data.dcCount)
    }

    // ---- renewal ----
    function openRenewal(extra) {
        var more = { getOneISPRenew: [line(3)], "getISPDuration:30 days": 2592000 }
        for (var k in extra)
            more[k] = extra[k]
        openTab("soks5ISPlan", more)
        clickOn("ispListBtn")
        wait(20)
        Controller.clearCalls()
        mouseClick(findVisual(find("staticRow_0"), "renewLink"), 5, 5)
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(dialog(), "qrc:/RenewOne.qml")
        compare(Controller.callsOf(["oneISPRenew"]), ["oneISPRenew(10.1.0.3)"])
    }
    function test_renew_one_expiry() {
        openRenewal()
        compare(find("renewNewExpiry").text, "2023-11-15 06:13 ")
        Controller.clearCalls()
        clickOn("renewBtn")
        verify(find("renewWarning").visible)
        compare(find("renewDurationCombox").borderColor, "#ff5764")
        compare(Controller.callsOf(["renewISPIps"]), [])
        pick("renewDurationCombox", "30 days")
        verify(!find("renewWarning").visible)
        compare(find("renewNewExpiry").text, "2023-12-15 06:13 ")
        compare(findVisual(find("renewRow_0"), "renewCell_2").text, "ISP US")
        clickOn("renewBtn")
        compare(Controller.callsOf(["renewISPIps"]), ["renewISPIps(1,30 days,Single ISP)"])
    }
    function test_renew_one_answers_data() {
        return [
            { tag: "renewed", status: true, message: "", open: false, toast: "renrew Success!", tips: "" },
            { tag: "balance", status: false, message: "balance not enough to renew", open: true, toast: "",
              tips: "Your IP balance is insufficient for renewal." },
            { tag: "other refusal unchanged", status: false, message: "balance not enough to renew!", open: true, toast: "",
              tips: "balance not enough to renew!" }
        ]
    }
    function test_renew_one_answers(data) {
        openRenewal()
        pick("renewDurationCombox", "30 days")
        Controller.clearCalls()
        Controller.renewISPStatus(data.status, data.message)
        compare(dialog() !== "", data.open)
        compare(Controller.callsOf(["getISPUserInfo"]), data.status ? ["getISPUserInfo()"] : [])
        compare(toast(), data.toast)
        if (data.open) {
            tryCompare(find("loaderRenew"), "status", Loader.Ready)
            compare(find("tipsMessage").text, data.tips)
            clickOn("tipsOk")
            compare("" + find("loaderRenew").source, "")
            compare(dialog(), "qrc:/RenewOne.qml")
        }
    }
    function test_bulk_renewal_is_built() {
        open(scripted({ getChooseISPRenew: [line(3), line(4)] }))
        find("loader2").source = "qrc:/Renew.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(find("renewList").count, 2)
        pick("renewDurationCombox", "30 days")
        clickOn("renewBtn")
        compare(Controller.callsOf(["renewISPIps"]), ["renewISPIps(0,30 days)"])
    }

    function test_tips_buy_data() {
        return [
            { tag: "no IPs", emit: function() { Controller.userNoIpNums("ISP") }, page: "https://www.example.test/pricing/ISP",
              unlimitValid: true },
            { tag: "no valid time", emit: function() { Controller.userNoValidTime() }, page: "https://www.example.test/pricing/unlimit",
              unlimitValid: false }
        ]
    }
    function test_tips_buy(data) {
        open(scripted())
        win.isS5UnlimitValid = true
        data.emit()
        compare(win.isS5UnlimitValid, data.unlimitValid)
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(dialog(), "qrc:/TipsBuy.qml")
        compare(find("tipsBuyMessage").text, "No plan balance, please recharge!")
        Controller.clearCalls()
        clickOn("tipsBuyConfirm")
        compare(Controller.callsOf(["jumpUrl"]), ["jumpUrl(" + data.page + ")"])
        compare(dialog(), "")
        data.emit()
        tryCompare(find("loader2"), "status", Loader.Ready)
        keyClick(Qt.Key_Escape)
        compare(dialog(), "")
    }

    // ---- pictures of the bars, lists and dialogs in both languages ----
    function test_screenshots_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_screenshots(data) {
        openTab("soks5ISPlan", { getOneISPRenew: [line(3)] })
        chooseLanguage(data.index)
        pick("ispRegionCombox", "Japan")
        pick("ispDurationCombox", "30 days")
        pick("ispTypeCombox", "Single ISP")
        find("listLoading").visible = false
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-isp-proxylist.png")
        clickOn("ispListBtn")
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-isp-list.png")
        mouseClick(findVisual(find("staticRow_0"), "renewLink"), 5, 5)
        tryCompare(find("loader2"), "status", Loader.Ready)
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-renew-one.png")
        find("loader2").source = ""
        find("loader2").source = "qrc:/Renew.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-renew.png")
        find("loader2").source = ""
        Controller.userNoIpNums("ISP")
        tryCompare(find("loader2"), "status", Loader.Ready)
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-tips-buy.png")
        find("loader2").source = ""
        clickOn("dcProxyBtn")
        waitForRendering(win.contentItem)
        picture("static-" + data.tag + "-dc-list.png")
        chooseLanguage(0)
    }
}
