import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import Qt.Controller 1.0

// The real main window against the controller stub: start-up order, dialog loaders, message
// dialog, toast, tabs and navigation, bottom bar and the language handler.
TestCase {
    id: testCase
    name: "Frame"

    property var win: null
    readonly property var requests: ["checkUpdate", "checkIp", "getS5PlanReq", "getConfig", "readAreaList",
        "getLineList", "getUnlimitLineList", "getISPUserInfo", "getISPPlanCountryApiReqV2",
        "getDCPlanCountryApiReq", "getISPOrderList", "getDCTodayList", "getISPProxyList", "getWhiteListReq"]

    function open(returns) {
        Controller.reset()
        Controller.script(returns || {})
        var component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
    }
    function startUp() {
        Controller.uiFinished()
        compare(win.qmlStatus, 1)
        Controller.clearCalls()
    }
    function cleanup() {
        if (win)
            win.destroy()
        win = null
        wait(0)
    }
    function find(name) {
        var item = findChild(win, name)
        verify(item !== null, "no object named " + name)
        return item
    }
    function clickOn(name) {
        // Let positioners place what the last step showed or hid.
        wait(20)
        var item = find(name)
        mouseClick(item, item.width / 2, item.height / 2)
    }
    function windowY(name) {
        return find(name).mapToItem(null, 0, 0).y
    }
    function overlap(first, second) {
        var a = find(first), b = find(second)
        var p = a.mapToItem(null, 0, 0), q = b.mapToItem(null, 0, 0)
        return p.x < q.x + b.width && q.x < p.x + a.width && p.y < q.y + b.height && q.y < p.y + a.height
    }
    function checkedOf(names) {
        return names.filter(function(n) { return find(n).checked })
    }
    readonly property var tabs: ["socks5Plan", "soks5UnlimitPlan", "residPlanBtn", "soks5ISPlan", "dcProxyBtn",
                                 "pricingBtn", "settingBtn"]
    readonly property var entries: ["proxyListBtn", "todayListBtn", "ispProxyListBtn", "ispListBtn", "dcListBtn",
                                    "ipAllowlistBtn", "favouriteBtn", "apiProxyBtn", "programeProxyBtn"]

    function test_frame_geometry() {
        open()
        compare(win.width, 1408)
        compare(win.height, 870)
        var card = find("bgRect")
        compare(card.width, 1398)
        compare(card.height, 860)
        compare(find("loader2").z, 3001)
        compare(find("loader3").z, 1001)
        compare(find("wholeBlackRect").z, 200)
        var lang = find("selectLangRect")
        compare([lang.x, lang.y, lang.width, lang.height], [1040, 33, 86, 16])
        compare(checkedOf(tabs), ["socks5Plan"])
        compare(checkedOf(entries), ["proxyListBtn"])
        compare(win.qmlStatus, 0)
    }

    function test_startup_data() {
        return [
            { tag: "later run", firstRun: false, expected: ["getDefaultCheckUrl()", "getFirstRun(s5)",
                "checkUpdate()", "qmlSleep(2)", "checkIp()", "qmlSleep(2)", "getS5PlanReq()",
                "getConfig()", "qmlSleep(2)", "readAreaList()"] },
            { tag: "first run shows the guide instead", firstRun: true, expected: ["getDefaultCheckUrl()",
                "getFirstRun(s5)", "getConfig()", "qmlSleep(2)", "readAreaList()"] }
        ]
    }
    function test_startup(data) {
        open({ "getFirstRun:s5": data.firstRun })
        // Building the window asks nothing of the service.
        compare(Controller.callsOf(requests), [])
        verify(Controller.callList().indexOf("searchAsn()") >= 0)
        verify(Controller.callList().indexOf("setSelectLang(English)") >= 0)
        Controller.clearCalls()
        Controller.uiFinished()
        compare(Controller.callList(), data.expected)
        compare(win.qmlStatus, 1)
        compare(win.isHelpNotShow, !data.firstRun)
    }

    function test_loaders() {
        open()
        var loader2 = find("loader2"), overlay = find("wholeBlackRect"), card = find("bgRect")
        // Before the start-up sequence has run no dialog opens.
        loader2.source = "qrc:/Tips.qml"
        compare("" + loader2.source, "")
        verify(!overlay.visible)
        startUp()
        win.tips = "first"
        win.loadComponent("qrc:/Tips.qml")
        tryCompare(loader2, "status", Loader.Ready)
        verify(overlay.visible)
        verify(!card.enabled)
        win.loadComponent("qrc:/Login.qml")
        compare("" + loader2.source, "qrc:/Tips.qml")
        loader2.source = "qrc:/Login.qml"
        compare(loader2.item.objectName, "loginDialog")
        // The second loader follows the first one's state.
        find("loader3").source = "qrc:/Update.qml"
        verify(overlay.visible)
        loader2.source = ""
        verify(!overlay.visible)
        verify(card.enabled)
        find("loader3").source = ""
        // A dialog page that does not exist leaves the window usable.
        ignoreWarning(/.*NoSuchDialog.qml.*/)
        loader2.source = "qrc:/NoSuchDialog.qml"
        compare("" + loader2.source, "")
        verify(!overlay.visible)
        verify(card.enabled)
    }

    function test_tips_closing_data() {
        return [
            { tag: "main window", host: "", flag: "", emptied: "loader2" },
            { tag: "renewal", host: "qrc:/RenewOne.qml", flag: "renew", emptied: "loaderRenew" },
            { tag: "feedback", host: "qrc:/Feedback.qml", flag: "feedback", emptied: "loaderFeedback" }
        ]
    }
    function test_tips_closing(data) {
        open()
        startUp()
        win.tips = "<b>bold</b> from the service"
        var loader2 = find("loader2")
        var tipsLoader = loader2
        if (data.host !== "") {
            loader2.source = data.host
            tipsLoader = find(data.emptied)
            var properties = {}
            properties[data.flag] = true
            tipsLoader.setSource("qrc:/Tips.qml", properties)
        } else {
            loader2.source = "qrc:/Tips.qml"
        }
        tryCompare(tipsLoader, "status", Loader.Ready)
        var message = find("tipsMessage")
        compare(message.textFormat, Text.PlainText)
        compare(message.text, "<b>bold</b> from the service")
        clickOn("tipsOk")
        compare("" + find(data.emptied).source, "")
        if (data.host !== "")
            compare("" + loader2.source, data.host)
    }

    // The message dialog over the real window, kept as an artefact in both languages (the
    // offscreen platform draws at 100 % only).
    function test_tips_screenshot_data() {
        return [{ tag: "en", index: 0, title: "Tips", message: "Please log in first!" },
                { tag: "zh", index: 1, title: "提示", message: "請先登入!" }]
    }
    function test_tips_screenshot(data) {
        open()
        startUp()
        var languages = find("selectLangRect")
        languages.comboxIndex = data.index
        languages.currentText = languages.model[data.index]
        win.tips = data.message
        find("loader2").source = "qrc:/Tips.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(find("tipsTitle").text, data.title)
        waitForRendering(win.contentItem)
        var saved = null
        verify(win.contentItem.grabToImage(function(shot) {
            saved = shot.saveToFile(guiArtefacts + "/tips-" + data.tag + "-100.png")
        }))
        tryVerify(function() { return saved !== null }, 5000)
        verify(saved)
        languages.comboxIndex = 0
        qmlLanguage.setLanguage(0)
    }

    function test_tips_escape_closes() {
        open()
        startUp()
        find("loader2").source = "qrc:/Tips.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        keyClick(Qt.Key_Escape)
        compare("" + find("loader2").source, "")
    }

    function test_toast_timing() {
        open()
        var rect = find("tipsRect"), text = find("tipsText")
        compare(rect.opacity, 0)
        win.showToast("first", true)
        compare(rect.opacity, 1)
        compare("" + rect.color, "#ffeaec")
        wait(1500)
        // A second toast during the run keeps the run's timing and shows its own text.
        win.showToast("second", false)
        compare(text.text, "second")
        wait(1300)
        verify(rect.opacity < 1, "the fade of the first run has begun")
        tryCompare(rect, "opacity", 0, 1000)
        // The warning look ends with the run.
        compare("" + rect.color, "#e2fce9")
        compare(("" + text.color).toLowerCase(), "#34d94d")
        compare(text.textFormat, Text.PlainText)
    }

    function test_tab_and_navigation_transitions() {
        open()
        startUp()
        clickOn("todayListBtn")
        compare(checkedOf(entries), ["todayListBtn"])
        verify(win.isToday)
        compare(Controller.callsOf(["searchTodayList"]), ["searchTodayList(,,,,,)"])
        Controller.clearCalls()
        clickOn("soks5ISPlan")
        compare(checkedOf(tabs), ["soks5ISPlan"])
        compare(checkedOf(entries), ["ispProxyListBtn"])
        compare(Controller.callsOf(["setCurrentPage", "getProxyISPServerInfoList", "getISPProxyList",
                                    "getISPUserInfo", "getISPPlanCountryApiReqV2", "getISPBalance"]),
                ["setCurrentPage(isp)", "getProxyISPServerInfoList()", "getISPProxyList(,)",
                 "getISPUserInfo()", "getISPPlanCountryApiReqV2()", "getISPBalance(,,)"])
        verify(find("noDataTipRect").visible)
        compare(find("bottomRect").y, 476)
        // The busy indicator keeps clear of the notice it shows with.
        verify(find("listLoading").visible)
        verify(!overlap("noDataTipRect", "listLoading"))
        // The bar's place in the list area differs by tab; in the window it stays put.
        var barY = windowY("bottomRect")
        Controller.clearCalls()
        clickOn("socks5Plan")
        compare(checkedOf(tabs), ["socks5Plan"])
        compare(checkedOf(entries), ["proxyListBtn"])
        verify(!win.isToday)
        // The empty SOCKS5 list is fetched with the frame's line count.
        compare(Controller.callsOf(["setCurrentPage", "getLineList"]),
                ["setCurrentPage(socks5)", "getLineList(,,,,,,,100)"])
        compare(find("bottomRect").y, 567)
        compare(windowY("bottomRect"), barY)
        clickOn("dcProxyBtn")
        compare(checkedOf(entries), ["dcListBtn"])
        compare(find("bottomRect").y, 519)
        compare(windowY("bottomRect"), barY)
        clickOn("pricingBtn")
        verify(find("pricingView").visible)
        verify(!find("s5InfoBar").visible)
        clickOn("settingBtn")
        verify(!find("pricingView").visible)
        verify(find("settingBtnLeft").visible)
        clickOn("settingBtnLeft")
        verify(!find("settingBtnLeft").checked)
        compare(checkedOf(entries), ["dcListBtn"])
    }

    function test_bottom_bar_guards_data() {
        return [
            { tag: "refresh signed out", button: "refreshBtn", login: false, start: false,
              dialog: "qrc:/Login.qml", toast: "Please log in first!", call: "" },
            { tag: "refresh signed in", button: "refreshBtn", login: true, start: false,
              dialog: "", toast: "", call: "getLineList(,,,,,,,100)" },
            { tag: "port list signed out", button: "portForwardBtn", login: false, start: true,
              dialog: "qrc:/Login.qml", toast: "Please log in first!", call: "" },
            { tag: "port list engine stopped", button: "portForwardBtn", login: true, start: false,
              dialog: "", toast: "Please start the proxy first!", call: "" },
            { tag: "port list engine started", button: "portForwardBtn", login: true, start: true,
              dialog: "qrc:/PortForwordListV2.qml", toast: "", call: "" }
        ]
    }
    function test_bottom_bar_guards(data) {
        open({ getIsLogin: data.login, getIsStart: data.start })
        startUp()
        clickOn(data.button)
        compare("" + find("loader2").source, data.dialog)
        compare(find("tipsText").text, data.toast)
        compare(Controller.callsOf(["getLineList"]), data.call === "" ? [] : [data.call])
    }

    function test_language_change_resets_static_ip_choices() {
        open()
        startUp()
        clickOn("soks5ISPlan")
        clickOn("ispListBtn")
        win.selectISPRegion = "US"
        win.selectDCRegion = "DE"
        Controller.clearCalls()
        Controller.langChanged()
        compare(win.selectISPRegion, "")
        compare(win.selectDCRegion, "")
        compare(Controller.callsOf(["getISPUserInfo", "getISPPlanCountryApiReqV2", "getISPTypeList",
                                    "getISPOrderList", "getDCPlanCountryApiReq"]),
                ["getISPUserInfo()", "getISPPlanCountryApiReqV2()", "getISPTypeList()", "getISPOrderList()"])
    }

    function test_engine_report_becomes_a_system_notification() {
        open()
        Controller.s5ApiBindMsgStatus("S5-API Extraction Notification", "<i>2</i> lines")
        compare(find("toastByWinRT").sent, [["S5-API Extraction Notification", "<i>2</i> lines"]])
    }

    function test_close_goes_to_the_tray_or_ends_the_client() {
        open({ getIsDriverRun: true, checkDriverStatus: true })
        var tray = find("systemTray")
        // The close button hides the window into the tray; a tray click brings it back.
        clickOn("closeBtn")
        verify(!win.visible)
        tray.triggered()
        verify(win.visible)
        compare(Controller.callsOf(["saveConfigToFile", "stopProxy"]), [])
        // Without a tray nothing could bring a hidden window back: the close button ends the
        // client as "Exit" does (here waiting for the driver, which the stub keeps running).
        tray.available = false
        clickOn("closeBtn")
        verify(win.visible)
        compare(Controller.callsOf(["saveConfigToFile", "stopProxy", "stopProgramProxy"]),
                ["saveConfigToFile()", "stopProxy()", "stopProgramProxy()"])
        verify(find("exitTimer").running)
        find("exitTimer").stop()
    }

    // Warnings and refusals draw the warning look; it ends with the toast.
    function test_please_log_in_is_a_warning() {
        open({ getIsLogin: false })
        startUp()
        clickOn("portForwardBtn")
        compare(find("tipsText").text, "Please log in first!")
        compare("" + find("tipsRect").color, "#ffeaec")
        verify(("" + find("tipsText").parent.children[0].source).indexOf("icon_xiaotishi") >= 0)
    }

    // Escape closes what stands on top, whether or not it holds the focus; the row menu closes
    // when its page goes.
    function test_escape_and_page_changes_close_what_stands_on_top_data() {
        return [
            { tag: "feedback", url: "qrc:/Feedback.qml" },
            { tag: "update", url: "qrc:/Update.qml", loader: "loader3" },
            { tag: "port forward list", url: "qrc:/PortForwordListV2.qml" },
            { tag: "browser failed", url: "qrc:/BrowserFailed.qml" }
        ]
    }
    function test_escape_and_page_changes_close_what_stands_on_top(data) {
        open()
        startUp()
        var loader = find(data.loader || "loader2")
        loader.source = data.url
        tryCompare(loader, "status", Loader.Ready)
        // The focus elsewhere: on the window's content.
        win.contentItem.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare("" + loader.source, "")
        verify(!find("wholeBlackRect").visible)
    }
    function test_row_menu_closes_with_its_page_and_on_escape() {
        open()
        startUp()
        var menu = find("rowMenu")
        menu.open("line", { qOnLine: true }, 100, 100)
        verify(menu.visible)
        clickOn("todayListBtn")
        verify(!menu.visible)
        menu.open("today", { qOnLine: true }, 100, 100)
        clickOn("soks5ISPlan")
        verify(!menu.visible)
        clickOn("socks5Plan")
        menu.open("line", { qOnLine: true }, 100, 100)
        keyClick(Qt.Key_Escape)
        verify(!menu.visible)
    }

    function test_browser_failure_shows_the_address_to_copy() {
        open()
        startUp()
        Controller.browserOpenFailed("https://www.example.test/pricing?x=1")
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare("" + find("loader2").source, "qrc:/BrowserFailed.qml")
        compare(find("browserFailedAddress").text, "https://www.example.test/pricing?x=1")
        clickOn("browserFailedCopy")
        compare(Controller.callsOf(["Clipboard.setText"]), ["Clipboard.setText(https://www.example.test/pricing?x=1)"])
        clickOn("browserFailedOk")
        compare("" + find("loader2").source, "")
    }
}
