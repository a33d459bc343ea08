import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The SOCKS5 line list, the today list, the replace dialog and the local-proxy switch in the
// real main window, against the stub.
PageCase {
    name: "Lines"

    function line(n, extra) {
        var made = { qIp: "9.9.9." + n, qHideIp: "9.9.***.***", qProxyIp: "srv" + n, qSn: "sn" + n,
                     qSessionId: "sid" + n, qRegion: "US", qCountry: "US", qState: "Texas", qCity: "Dallas",
                     qZip: "75001", qIsp: "Comcast", qPing: 42, qOnLine: true, qIsExpired: false,
                     qIsFromOtherDevice: false, qBindTime: 0, qBindPort: 0, qBindType: "manual", qCanReplace: false }
        for (var key in extra || {})
            made[key] = extra[key]
        return made
    }
    function colorOf(item) { return ("" + item.color).toLowerCase() }
    function cell(row, key) { return findChild(find(row), "cell_" + key) }
    function shownEntries() {
        var shown = []
        var entries = ["connect", "forward", "range", "add", "remove"]
        for (var i = 0; i < entries.length; ++i)
            if (find("rowMenu_" + entries[i]).visible)
                shown.push(entries[i])
        return shown
    }
    function showList(list, lines) {
        if (list === "today") {
            clickOn("todayListBtn")
            win.todayListModel = lines
        } else {
            if (list === "unlimit")
                win.planPage = "unlimit"
            win.proxyListModel = lines
        }
        waitForRendering(win.contentItem)
        return list === "today" ? "listviewTodayIdRow_0" : list === "unlimit" ? "unlimitLineListRow_0" : "lineListRow_0"
    }

    // ---- row clicks ----
    function test_row_click_data() {
        var menu3 = ["connect", "forward", "range"]
        return [
            { tag: "signed out, left click", list: "line", button: Qt.LeftButton, toast: "Please login first!" },
            { tag: "signed out, right click on an offline line", list: "line", online: false, button: Qt.RightButton,
              toast: "Please login first!" },
            { tag: "engine stopped", list: "line", login: true, button: Qt.RightButton,
              toast: "Please start the proxy first!" },
            { tag: "offline line", list: "line", login: true, start: true, online: false, button: Qt.RightButton,
              toast: "Line Offline!" },
            { tag: "offline line, left click", list: "line", login: true, start: true, online: false,
              button: Qt.LeftButton, toast: "Line Offline!" },
            { tag: "left click selects only", list: "line", login: true, start: true, button: Qt.LeftButton, toast: "" },
            { tag: "right click", list: "line", login: true, start: true, button: Qt.RightButton, toast: "",
              menu: menu3, height: 128 },
            { tag: "area with empty city", list: "line", login: true, start: true, button: Qt.RightButton, toast: "",
              extra: { qCountry: "AU", qCity: "", qState: "NSW" }, area: "AU-random-NSW", menu: menu3, height: 128 },
            { tag: "a dash in a name is kept", list: "line", login: true, start: true, button: Qt.LeftButton, toast: "",
              extra: { qCity: "Wilkes-Barre", qState: "" }, area: "US-Wilkes-Barre-random" },
            { tag: "unlimited offline line", list: "unlimit", login: true, start: true, online: false,
              button: Qt.RightButton, toast: "", menu: menu3, height: 128 },
            { tag: "today, signed out", list: "today", button: Qt.RightButton, toast: "Please login first!",
              recharge: false, extra: { qIsExpired: true }, expectRecharge: true },
            { tag: "today, right click", list: "today", login: true, start: true, button: Qt.RightButton, toast: "",
              menu: ["connect", "forward", "range", "add"], height: 160, recharge: true, expectRecharge: false },
            { tag: "today, other device", list: "today", login: true, start: true, button: Qt.LeftButton, toast: "",
              extra: { qIsFromOtherDevice: true }, recharge: false, expectRecharge: true },
            { tag: "today, offline keeps the charge flag", list: "today", login: true, start: true, online: false,
              button: Qt.RightButton, toast: "Line Offline!", extra: { qIsExpired: true }, recharge: false,
              expectRecharge: false }
        ]
    }
    function test_row_click(data) {
        open({ getIsLogin: !!data.login, getIsStart: !!data.start })
        var extra = data.extra || {}
        extra.qOnLine = data.online !== false
        var row = showList(data.list, [line(1, extra)])
        win.isRecharge = !!data.recharge
        mouseClick(find(row), 300, 20, data.button)
        compare(toast(), data.toast)
        compare(find("rowMenu").visible, !!data.menu)
        if (data.menu) {
            compare(shownEntries(), data.menu)
            compare(find("rowMenuBox").height, data.height)
        }
        compare([win.selectIp, win.selectServer, win.selectSn, win.selectSessionId, win.selectRegion, win.selectIndex],
                ["9.9.9.1", "srv1", "sn1", "sid1", "US", 0])
        compare(win.selectArea, data.area || "US-Dallas-Texas")
        if (data.expectRecharge !== undefined)
            compare(win.isRecharge, data.expectRecharge)
        else
            compare(win.isRecharge, !!data.recharge)
    }

    function test_menu_opens_at_the_click() {
        open({ getIsLogin: true, getIsStart: true })
        var row = showList("line", [line(1)])
        mouseClick(find(row), 300, 20, Qt.RightButton)
        var at = find(row).mapToItem(find("listArea"), 300, 20)
        compare([find("rowMenuBox").x, find("rowMenuBox").y], [at.x, at.y])
    }

    // A list that arrives has no current row; a click makes one (drawn highlighted).
    function test_no_current_row_until_a_click_data() {
        return [{ tag: "line list", list: "line" }, { tag: "today list", list: "today" }]
    }
    function test_no_current_row_until_a_click(data) {
        open({ getIsLogin: true, getIsStart: true })
        var row = showList(data.list, [line(1), line(2)])
        compare(colorOf(find(row)), "#ffffff")
        mouseClick(find(row), 300, 20, Qt.LeftButton)
        mouseMove(find("bottomRect"), 1, 1)
        compare(colorOf(find(row)), "#dce8fd")
    }

    // The engine's stop empties the controller's lists and releases their lines: no list keeps
    // rows of them, whichever way the engine stopped.
    function test_a_stopped_engine_leaves_no_rows_of_released_lines_data() {
        return [
            { tag: "switched off, line list", list: "line", cause: "off" },
            { tag: "engine ended by itself, today list", list: "today", cause: "ended" },
            { tag: "check refused, line list", list: "line", cause: "refused" },
            { tag: "check refused, today list", list: "today", cause: "refused" }
        ]
    }
    function test_a_stopped_engine_leaves_no_rows_of_released_lines(data) {
        open({ getIsLogin: true, getIsStart: true })
        win.isCheck = true
        win.localProxySwitch(true)
        var row = showList(data.list, [line(1)])
        find("noDataTipRect").visible = false
        if (data.cause === "off")
            clickOn("localProxySwitch")
        else if (data.cause === "ended")
            Controller.proxyClientMessage(false, "Engine stopped:9")
        else
            Controller.checkIpStatus(false, "203.0.113.9", "refused here", 2)
        verify(Controller.callsOf(["stopProxy"]).length > 0)
        waitForRendering(win.contentItem)
        compare(findVisual(win.contentItem, row), null)
        verify(find("noDataTipRect").visible)
    }

    // ---- cells ----
    function test_line_cells() {
        open({ getStringLength: 23 })
        showList("line", [line(1, { qOnLine: false, qIsp: "A very long ISP name, 23" })])
        compare(cell("lineListRow_0", "ip").text, "9.9.***.***")
        compare(cell("lineListRow_0", "online").text, "false")
        compare(colorOf(cell("lineListRow_0", "online")), "#ff5764")
        compare(colorOf(cell("lineListRow_0", "ping")), "#34d94d")
        Controller.clearCalls()
        clickOn("lineListHead_ip")
        compare(Controller.callsOf(["sortByIp"]), ["sortByIp()"])
        win.planPage = "unlimit"
        clickOn("unlimitLineListHead_ip")
        compare(Controller.callsOf(["sortByIp", "sortUnlimitByIp"]), ["sortByIp()", "sortUnlimitByIp()"])
    }

    function test_isp_hover_box_data() {
        return [{ tag: "22 code units", length: 22, shown: false }, { tag: "23 code units", length: 23, shown: true }]
    }
    function test_isp_hover_box(data) {
        open({ getStringLength: data.length })
        showList("line", [line(1)])
        var ispX = 150 + 70 + 130 + 150 + 150 + 90 + 20
        var column = findChild(find("lineListRow_0"), "column_isp")
        verify(!column.tipShown)
        mouseMove(find("lineListRow_0"), ispX, 20)
        tryCompare(column, "tipShown", data.shown)
        // Only over the ISP cell.
        mouseMove(find("lineListRow_0"), 20, 20)
        tryCompare(column, "tipShown", false)
    }

    function test_today_cells_data() {
        return [
            { tag: "bound here", extra: { qBindTime: 1700000000, qBindPort: 50001 },
              texts: { bindTime: "11-15 06:13", bindPort: "50001", available: "false", online: "true" }, available: true },
            { tag: "bound on another device", extra: { qBindTime: 0, qBindPort: 0 },
              texts: { bindTime: "", bindPort: "", available: "false" }, available: false },
            { tag: "expired, still holding its port", extra: { qBindTime: 1700000000, qBindPort: 50001, qIsExpired: true },
              texts: { bindTime: "11-15 06:13", bindPort: "", available: "false" }, available: false },
            { tag: "offline", extra: { qBindTime: 1700000000, qOnLine: false },
              texts: { online: "false", bindType: "manual", ip: "9.9.9.1" }, available: true }
        ]
    }
    function test_today_cells(data) {
        open()
        showList("today", [line(1, data.extra)])
        if (data.available)
            data.texts.available = "true"
        for (var key in data.texts)
            compare(cell("listviewTodayIdRow_0", key).text, data.texts[key], key)
        compare(colorOf(cell("listviewTodayIdRow_0", "available")), data.available ? "#222636" : "#ff5764")
    }

    function test_replace_button_follows_the_line_data() {
        return [{ tag: "replaceable", can: true }, { tag: "not replaceable", can: false }]
    }
    function test_replace_button_follows_the_line(data) {
        open()
        showList("today", [line(1, { qCanReplace: data.can })])
        var button = findChild(find("listviewTodayIdRow_0"), "replaceBtn")
        compare(button.enabled, data.can)
        compare(colorOf(button), data.can ? "#3c7fff" : "#00000000")
        // The unlimited view has no Replace column.
        win.planPage = "unlimit"
        waitForRendering(win.contentItem)
        compare(findChild(find("listviewTodayUnlimitId"), "replaceBtn"), null)
    }

    function test_replace_click_data() {
        return [
            { tag: "signed out", toast: "Please log in first!", dialog: "qrc:/Login.qml", calls: [] },
            { tag: "engine stopped", login: true, toast: "Please start the proxy first!", dialog: "", calls: [] },
            { tag: "checks the line first", login: true, start: true, toast: "", dialog: "", loading: true,
              calls: ["setChangeIpInfo(sid1,9.9.9.1,0,srv1,sn1,US,Texas,Dallas,US)", "checkProxy(9.9.9.1,changeIp)"] }
        ]
    }
    function test_replace_click(data) {
        open({ getIsLogin: !!data.login, getIsStart: !!data.start })
        showList("today", [line(1, { qCanReplace: true })])
        Controller.clearCalls()
        var button = findChild(find("listviewTodayIdRow_0"), "replaceBtn")
        mouseClick(button, button.width / 2, button.height / 2)
        compare(Controller.callsOf(["setChangeIpInfo", "checkProxy"]), data.calls)
        compare(toast(), data.toast)
        compare(dialog(), data.dialog)
        compare(win.listLoadingVisible, !!data.loading)
    }

    // ---- the replace dialog ----
    function openReplace(candidates) {
        open({ getChangeIpInfo: candidates })
        Controller.getChangeIpStatus(true, "")
        tryCompare(find("loader2"), "status", Loader.Ready)
        waitForRendering(win.contentItem)
    }
    function test_replace_dialog_confirm_data() {
        return [
            { tag: "no row checked", check: [], call: "changePortSession(0,0,0,0,0,0)" },
            { tag: "second row", check: [1], call: "changePortSession(sid8,9.9.9.8,srv8,sn8,AU-random-NSW,AU)" },
            { tag: "the last checked row counts", check: [0, 1, 0],
              call: "changePortSession(sid7,9.9.9.7,srv7,sn7,US-Dallas-Texas,US)" }
        ]
    }
    function test_replace_dialog_confirm(data) {
        openReplace([line(7), line(8, { qCountry: "AU", qCity: "", qState: "NSW", qRegion: "AU" })])
        compare(cell("replaceRow_1", "ip").text, "9.9.9.8")
        for (var i = 0; i < data.check.length; ++i) {
            var box = findChild(find("replaceRow_" + data.check[i]), "replaceCheck")
            mouseClick(box, box.width / 2, box.height / 2)
        }
        var checked = 0
        for (var r = 0; r < 2; ++r)
            if (findChild(find("replaceRow_" + r), "replaceCheck").checked)
                ++checked
        compare(checked, data.check.length > 0 ? 1 : 0)
        // A later answer does not change the open dialog.
        Controller.script({ getChangeIpInfo: [] })
        Controller.clearCalls()
        clickOn("replaceConfirm")
        compare(Controller.callsOf(["changePortSession"]), [data.call])
        verify(!find("replaceConfirm").enabled)
        compare(find("replaceView").count, 2)
    }
    function test_replace_dialog_ends_data() {
        return [
            { tag: "changed", signal: "changeIpSession", args: [true, ""], dialog: "" },
            { tag: "change refused", signal: "changeIpSession", args: [false, ""], dialog: "qrc:/Tips.qml",
              tips: "IP replacement failed, please contact customer service to deal with it." },
            { tag: "change timed out", signal: "changePortSessionTimeout", args: [], dialog: "qrc:/Tips.qml",
              tips: "change IP timeout,please retry again" },
            { tag: "cancel", click: "replaceCancel", dialog: "" },
            { tag: "close button", click: "replaceClose", dialog: "" },
            { tag: "escape", key: Qt.Key_Escape, dialog: "" }
        ]
    }
    function test_replace_dialog_ends(data) {
        openReplace([line(7)])
        if (data.signal)
            Controller[data.signal].apply(null, data.args)
        else if (data.click)
            clickOn(data.click)
        else
            keyClick(data.key)
        compare(dialog(), data.dialog)
        if (data.tips)
            compare(win.tips, data.tips)
    }

    // ---- the main page's reactions ----
    function test_reactions_data() {
        return [
            { tag: "line list answered", signal: "getLineListStatus", args: [true, "Get proxy list success!"],
              toast: "Get proxy list success!", zh: "取得代理列表成功!", noData: true,
              calls: ["getProxyServerInfo()"] },
            { tag: "line list answered in the today view", signal: "getLineListStatus",
              args: [true, "Get proxy list success!"], today: true, toast: "Get proxy list success!",
              zh: "取得代理列表成功!", noData: false, calls: [] },
            { tag: "line list refused", signal: "getLineListStatus", args: [false, "none"],
              tips: "There are no corresponding resources for this IP segment, please contact customer service.",
              zh: "此IP段暫無對應資源，請聯絡客服。" },
            { tag: "line list refused in the today view", signal: "getLineListStatus", args: [false, "none"],
              today: true, dialog: "" },
            { tag: "line list timed out", signal: "getLineListTimeout", args: [], noData: true,
              tips: "get proxy list timeout,please refresh proxy list", zh: "取得代理列表逾時，請重新整理代理列表" },
            { tag: "online flags", signal: "getLineOnLineStatus", args: [true], calls: ["getProxyServerInfo()"],
              noData: true },
            { tag: "bad range", signal: "checkSearchIp", args: [false, "x"], tips: "IP format filling error!",
              zh: "IP格式填寫錯誤!" },
            { tag: "unlimited list refused", signal: "getUnlimitLineListStatus", args: [false, "x"], plan: "unlimit",
              tips: "Please refresh S5Unlimit proxylist.", zh: "請重新整理 S5 不限量代理列表。" },
            { tag: "unlimited list answered", signal: "getUnlimitLineListStatus", args: [true, ""], plan: "unlimit",
              toast: "Get proxy list success!", calls: ["getProxyServerUnlimitInfoList()"], noData: true },
            { tag: "unlimited list timed out", signal: "getUnlimitLineListTimeout", args: [], noData: true,
              tips: "get unlimit proxy list timeout,please refresh unlimit proxy list",
              zh: "取得不限量代理列表逾時，請重新整理不限量代理列表" },
            { tag: "released line", signal: "checkProxyIpStatus", args: [true, "not bind port"],
              tips: "The current IP has been manually released and cannot be replaced.",
              zh: "目前IP已被手動釋放，無法更換。" },
            { tag: "working line", signal: "checkProxyIpStatus", args: [true, ""],
              tips: "The current IP address is available and cannot be replaced. If in doubt, please contact customer service",
              zh: "目前IP位址可用，無法更換。如有疑問，請聯絡客服" },
            { tag: "network down is no working line", signal: "checkProxyIpStatus", args: [true, "network error"],
              tips: "Please check your network environment", zh: "請檢查您的網路環境" },
            { tag: "faulty line", signal: "checkProxyIpStatus", args: [false, "dial failed"], dialog: "",
              loading: true, calls: ["getChangeIpList()"] },
            { tag: "candidates", signal: "getChangeIpStatus", args: [true, ""], dialog: "qrc:/ReplaceIpList.qml" },
            { tag: "no candidates", signal: "getChangeIpStatus", args: [false, "none"],
              tips: "No other IP resources are detected in the area, please contact customer service to deal with it.",
              zh: "該地區未檢測到其他IP資源，請聯絡客服處理。" },
            { tag: "candidates timed out", signal: "getChangeIpListTimeout", args: [],
              tips: "Network timeout detected, please check your network settings.",
              zh: "檢測到網路逾時，請檢查您的網路設定。" },
            { tag: "today list answered", signal: "getTodayListStatus", args: [true, "Refresh todaylist success"],
              today: true, toast: "Refresh todaylist success", zh: "重新整理今日列表成功", noData: true,
              loading: true, calls: ["searchTodayList(,,,,,)"] },
            { tag: "today list refused", signal: "getTodayListStatus", args: [false, "busy"], today: true,
              toast: "busy", noData: true, loading: true, calls: ["searchTodayList(,,,,,)"] },
            { tag: "bind answered", signal: "setPortSessionStatus", args: [true, "Bind Success!"], toast: "Bind Success!",
              zh: "綁定成功!", calls: ["searchTodayList(,,,,,)"] },
            { tag: "bind refused", signal: "setPortSessionStatus",
              args: [false, "No more port to bind,Please reset port range."],
              tips: "No more port to bind,Please reset port range.", zh: "沒有可綁定的連接埠，請重設連接埠範圍。",
              calls: ["searchTodayList(,,,,,)"] }
        ]
    }
    function test_reactions(data) {
        var languages = data.zh ? [0, 1] : [0]
        for (var l = 0; l < languages.length; ++l) {
            open()
            if (data.plan)
                win.planPage = data.plan
            if (data.today)
                clickOn("todayListBtn")
            chooseLanguage(languages[l])
            win.listLoadingVisible = true
            find("noDataTipRect").visible = false
            Controller.clearCalls()
            Controller[data.signal].apply(null, data.args)
            var expected = languages[l] === 1 ? data.zh : null
            if (data.tips) {
                compare(dialog(), "qrc:/Tips.qml")
                compare(win.tips, expected || data.tips)
            } else {
                compare(dialog(), data.dialog || "")
            }
            if (data.toast !== undefined)
                compare(toast(), expected || data.toast)
            if (data.noData !== undefined)
                compare(find("noDataTipRect").visible, data.noData)
            compare(win.listLoadingVisible, !!data.loading)
            if (data.calls)
                compare(Controller.callsOf(["getProxyServerInfo", "getProxyServerUnlimitInfoList", "getChangeIpList",
                                            "searchTodayList"]), data.calls)
            chooseLanguage(0)
            cleanup()
        }
    }

    // A field change alone refreshes nothing; a bad range reopens its dialog at every refresh.
    function test_today_search_refreshes() {
        open({ badRange: true })
        clickOn("todayListBtn")
        loader2Id().source = ""
        Controller.clearCalls()
        win.todayFilter = { country: "US", state: "", city: "", bindType: "", startIp: "1.2.3", endIp: "" }
        compare(Controller.callsOf(["searchTodayList"]), [])
        for (var round = 0; round < 2; ++round) {
            Controller.getTodayListStatus(true, "Refresh todaylist success")
            compare(Controller.callsOf(["searchTodayList"]).length, round + 1)
            compare(Controller.callsOf(["searchTodayList"])[round], "searchTodayList(US,,,,1.2.3,)")
            compare(dialog(), "qrc:/Tips.qml")
            compare(win.tips, "IP format filling error!")
            verify(find("noDataTipRect").visible)
            loader2Id().source = ""
        }
    }
    function loader2Id() { return find("loader2") }

    // ---- the local-proxy switch ----
    readonly property var switchCalls: ["getFavouriteList", "getTodayList", "getISPOrderList", "getDCTodayList",
        "getWhiteListReq", "startProxy", "stopProxy"]
    readonly property var onCalls: ["startProxy()", "getFavouriteList()", "getTodayList(0)", "getISPOrderList()",
        "getDCTodayList()", "getWhiteListReq()"]
    function test_switch_data() {
        return [
            { tag: "clicked before the check", check: false, login: true, cause: "click", calls: [], on: false },
            { tag: "clicked, signed in", check: true, login: true, cause: "click", calls: onCalls, on: true },
            { tag: "clicked twice", check: true, login: true, cause: "click twice", calls: onCalls.concat(["stopProxy()"]),
              on: false },
            { tag: "clicked, signed out", check: true, login: false, cause: "click", calls: ["stopProxy()"], on: false,
              dialog: "qrc:/Login.qml", toast: "Please log in first!" },
            { tag: "switched on by a handler", check: true, login: true, cause: "on", calls: onCalls, on: true },
            { tag: "switched on again", check: true, login: true, cause: "on twice", calls: onCalls, on: true },
            { tag: "engine ended by itself", check: true, login: true, cause: "ended", calls: onCalls.concat(["stopProxy()"]),
              on: false },
            { tag: "engine start reported", check: true, login: true, cause: "started", calls: onCalls, on: true },
            { tag: "switched off after a failed check", check: false, login: true, cause: "off", calls: [], on: false,
              before: true }
        ]
    }
    function test_switch(data) {
        open({ getIsLogin: data.login })
        win.isCheck = data.check
        if (data.before) {
            win.localProxyOn = true
            Controller.clearCalls()
        }
        var cause = data.cause
        if (cause === "click" || cause === "click twice")
            clickOn("localProxySwitch")
        if (cause === "click twice")
            clickOn("localProxySwitch")
        if (cause === "on" || cause === "on twice" || cause === "ended" || cause === "started")
            win.localProxySwitch(true)
        if (cause === "on twice")
            win.localProxySwitch(true)
        if (cause === "ended")
            Controller.proxyClientMessage(false, "Engine stopped:9")
        if (cause === "started")
            Controller.proxyClientMessage(true, "Start success!")
        if (cause === "off")
            win.localProxySwitch(false)
        compare(Controller.callsOf(switchCalls), data.calls)
        compare(find("localProxySwitch").checked, data.on)
        compare(dialog(), data.dialog || "")
        if (data.toast)
            compare(toast(), data.toast)
    }

    // ---- pictures ----
    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        var lines = [line(1, { qCanReplace: true, qBindTime: 1700000000, qBindPort: 50001 }),
                     line(2, { qOnLine: false, qCountry: "AU", qState: "NSW", qCity: "Sydney", qIsp: "Telstra" }),
                     line(3, { qIsExpired: true, qBindTime: 1700003600, qBindPort: 50002, qBindType: "API",
                               qIsp: "A carrier whose name is long enough for the hover box" })]
        open({ getChangeIpInfo: lines, getIsLogin: true, getIsStart: true })
        chooseLanguage(data.index)
        win.isCheck = true
        win.currentIpText = "203.0.113.7"
        win.proxyListModel = lines
        waitForRendering(win.contentItem)
        picture("pages-" + data.tag + "-line-list.png")
        mouseClick(find("lineListRow_0"), 300, 20, Qt.RightButton)
        waitForRendering(win.contentItem)
        picture("pages-" + data.tag + "-line-list-menu.png")
        find("rowMenu").close()
        showList("today", lines)
        find("noDataTipRect").visible = false
        picture("pages-" + data.tag + "-today-list.png")
        Controller.getChangeIpStatus(true, "")
        tryCompare(find("loader2"), "status", Loader.Ready)
        var box = findChild(find("replaceRow_1"), "replaceCheck")
        mouseClick(box, box.width / 2, box.height / 2)
        waitForRendering(win.contentItem)
        picture("pages-" + data.tag + "-replace.png")
        chooseLanguage(0)
    }
}
