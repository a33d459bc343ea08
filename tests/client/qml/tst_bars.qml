import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0

// The environment check's page side, the search bar, the check-URL bar and the two proxy-check
// dialogs in the real main window, against the controller stub.
PageCase {
    id: testCase
    name: "Bars"

    property var switchEvents: []

    function openBars(returns) {
        open(returns)
        switchEvents = []
        win.localProxySwitch.connect(function(on) { switchEvents = switchEvents.concat([on]) })
        UserInfo.userName = "demo"
        UserInfo.password = "pw-Demo-1"
    }
    // The window goes as PageCase's cleanup has it go, in English again.
    function cleanup() {
        if (win) {
            chooseLanguage(0)
            win.destroy()
        }
        win = null
        UserInfo.reset()
        wait(0)
    }
    function loaded(url) {
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(dialog(), url)
        return find("loader2").item
    }
    // What a pick in a box's popup does: the box's own selecting flag around the text, then its
    // selected signal.
    function pick(name, text) {
        var box = find(name)
        box.isSelecting = true
        box.currentText = text
        box.isSelecting = false
        box.selected(text)
    }
    function type(name, text) {
        find(name).currentText = text
    }
    function lookups() {
        return Controller.callsOf(["getCountryNameList", "searchCountryNameList", "getStateNameList", "getCityNameList", "searchStateNameList",
                                   "searchCityNameList", "searchAsn", "getLineList", "searchTodayList"])
    }

    // ---- the environment check ----

    function test_environment_check_data() {
        var rows = [
            { tag: "pass, signed out", signal: "checkIpStatus", args: [true, "1.2.3.4", "ok", 0],
              isCheck: true, login: ["login(demo,pw-Demo-1)"], stop: [], switched: [], dialog: "", colour: "#242634",
              region: false, network: false },
            { tag: "pass asked by the user, signed in", signal: "checkIpStatus", args: [true, "1.2.3.4", "ok", 0],
              byUser: true, signedIn: true, isCheck: true, login: [], stop: [], switched: [true],
              dialog: "qrc:/Tips.qml", tips: ["Check IP Status:The current environment can use ORV Proxy Manager normally.",
                                              "檢測IP狀態:目前環境可以正常使用 ORV Proxy Manager。"],
              colour: "#242634", region: false, network: false },
            { tag: "region refused", signal: "checkIpStatus", args: [false, "5.6.7.8", "not here", -1], before: true,
              isCheck: false, login: [], stop: ["stopProxy()"], switched: [false], dialog: "qrc:/Tips2.qml",
              tips: ["Sorry not supported in current region!", "抱歉，目前地區不支援！"], colour: "#ff0000",
              region: true, network: false },
            { tag: "other refusal", signal: "checkIpStatus", args: [false, "5.6.7.8", " busy", 2], before: true,
              isCheck: false, login: [], stop: ["stopProxy()"], switched: [false], dialog: "qrc:/Tips3.qml",
              tips: ["please check your network environment busy", "請檢查您的網路環境 busy"], colour: "#ff0000",
              region: false, network: true },
            { tag: "time-out after a pass", signal: "checkIpStatusTimeout", args: [], before: true,
              isCheck: true, login: [], stop: [], switched: [false], dialog: "qrc:/Tips3.qml",
              tips: ["please check your network environment", "請檢查您的網路環境"], colour: "#ff0000",
              region: false, network: true }
        ]
        var table = []
        for (var lang = 0; lang < 2; ++lang)
            for (var i = 0; i < rows.length; ++i) {
                var row = Object.assign({}, rows[i])
                row.tag = rows[i].tag + (lang ? " (zh)" : " (en)")
                row.lang = lang
                table.push(row)
            }
        return table
    }
    function test_environment_check(data) {
        openBars({ getIsLogin: !!data.signedIn })
        chooseLanguage(data.lang)
        if (data.before) {
            // An earlier pass: the timeout keeps it, a refusal replaces it.
            Controller.checkIpStatus(true, "9.9.9.9", "ok", 0)
            tryCompare(find("loader2"), "source", "")
            switchEvents = []
        }
        find("networkTipRect").visible = data.region
        find("notChinaTipRect").visible = data.network
        win.isCheckByUser = !!data.byUser
        win.listLoadingVisible = true
        Controller.clearCalls()
        Controller[data.signal].apply(null, data.args)
        compare(win.isCheck, data.isCheck)
        compare(win.listLoadingVisible, false)
        compare(Controller.callsOf(["login"]), data.login)
        compare(Controller.callsOf(["stopProxy", "stopProxyV2"]), data.stop)
        compare(switchEvents, data.switched)
        compare(dialog(), data.dialog)
        if (data.tips)
            compare(win.tips, data.tips[data.lang])
        compare(find("notChinaTipRect").visible, data.region)
        compare(find("networkTipRect").visible, data.network)
        compare("" + win.currentIpColor, data.colour)
        compare("" + win.dcCurrentIpColor, data.colour)
        if (data.args.length > 0) {
            compare(win.currentIpText, data.args[1])
            compare(win.dcCurrentIpText, data.args[1])
        }
    }

    function test_failure_dialogs_data() {
        return [
            { tag: "region, signed out", code: -1, url: "qrc:/Tips2.qml", ok: "tips2Ok", signedIn: false,
              calls: ["login(demo,pw-Demo-1)"] },
            { tag: "region, signed in", code: -1, url: "qrc:/Tips2.qml", ok: "tips2Ok", signedIn: true, calls: [] },
            { tag: "network, signed out", code: 3, url: "qrc:/Tips3.qml", ok: "tips3Ok", signedIn: false,
              calls: ["login(demo,pw-Demo-1)"] }
        ]
    }
    function test_failure_dialogs(data) {
        openBars({ getIsLogin: data.signedIn })
        Controller.checkIpStatus(false, "5.6.7.8", "the service's own words", data.code)
        var dialogItem = loaded(data.url)
        if (data.code === -1) {
            compare(find("tips2Ip").text, "5.6.7.8")
            compare(find("tips2Message").text, "Sorry not supported in current region!")
        } else {
            // The network dialog shows none of the page's text.
            verify(findChild(dialogItem, "tips2Message") === null)
        }
        Controller.clearCalls()
        clickOn(data.ok)
        compare(dialog(), "")
        compare(Controller.callsOf(["login"]), data.calls)
        // The sign-in after a refusal does not switch the proxy on.
        compare(win.isCheck, false)
    }

    function test_start_up_refusal_opens_its_dialog_after_the_sequence() {
        openBars()
        win.qmlStatus = 0
        Controller.checkIpStatus(false, "5.6.7.8", "", -1)
        compare(dialog(), "")
        verify(find("notChinaTipRect").visible)
        win.qmlStatus = 1
        loaded("qrc:/Tips2.qml")
    }

    // ---- the search bar ----

    function test_country_letter_case_alone_looks_nothing_up() {
        openBars()
        type("countryBox", "u")
        type("countryBox", "us")
        compare(lookups(), ["searchCountryNameList(u)", "getStateNameList(u)", "getCityNameList(u,)",
                            "searchCountryNameList(us)", "getStateNameList(us)", "getCityNameList(us,)"])
        Controller.clearCalls()
        type("countryBox", "US")
        type("countryBox", "Us")
        compare(lookups(), [])
        compare(win.s5Filter.country, "Us")
    }

    // The area list's arrival fills the search bar's and the API page's area boxes; a refused
    // list leaves them; the ISP boxes hold the whole ASN list from the start.
    function test_area_boxes_when_the_area_list_arrives() {
        var lists = { "getCountryNameList": ["Germany", "Japan"], "searchStateNameList:": ["Bayern", "Tokyo"],
                      "searchCityNameList:": ["München", "Shinjuku"], "searchAsn:": ["isp-a", "isp-b"],
                      "searchCountryNameList:": ["Germany"] }
        openBars(lists)
        var boxes = ["countryBox", "stateBox", "cityBox", "apiCountry", "apiState", "apiCity"]
        function models() { return boxes.map(function(name) { return find(name).model }) }
        var before = models()
        compare(before, [["Germany"], [], [], ["Germany"], [], []])
        compare([find("ispBox").model, find("apiIsp").model], [["isp-a", "isp-b"], ["isp-a", "isp-b"]])
        Controller.getAreaListStatus(false, "countryItemList num < 100")
        Controller.getAreaListTimeout()
        compare(models(), before)
        compare(lookups(), [])
        Controller.getAreaListStatus(true, "")
        compare(lookups(), ["getCountryNameList()", "searchStateNameList(,)", "searchCityNameList(,,)"])
        var countries = lists.getCountryNameList, states = lists["searchStateNameList:"],
            cities = lists["searchCityNameList:"]
        compare(models(), [countries, states, cities, countries, states, cities])

        // The next turns bring the same list: every box keeps its model (and its rows); a list
        // that changed reaches the boxes again.
        var changes = boxes.map(function() { return 0 })
        boxes.forEach(function(name, i) { find(name).modelChanged.connect(function() { ++changes[i] }) })
        Controller.getAreaListStatus(true, "")
        compare(changes, [0, 0, 0, 0, 0, 0])
        Controller.script(Object.assign({}, lists, { "getCountryNameList": ["Germany", "Japan", "Kenya"] }))
        Controller.getAreaListStatus(true, "")
        compare(changes, [1, 0, 0, 1, 0, 0])
        compare(find("apiCountry").model, ["Germany", "Japan", "Kenya"])
    }

    function test_states_after_a_country_pick() {
        openBars({ "getStateNameList:US": ["Texas", "Ohio"], "getCityNameList:US": ["Dallas", "Austin"],
                   "searchStateNameList:US": ["Texas"] })
        type("stateBox", "Old")
        type("cityBox", "Gone")
        Controller.clearCalls()
        pick("countryBox", "US")
        compare(lookups(), ["getStateNameList(US)", "getCityNameList(US,)", "searchCountryNameList()"])
        compare(find("stateBox").model, ["Texas", "Ohio"])
        compare(find("cityBox").model, ["Dallas", "Austin"])
        compare(find("stateBox").currentText, "")
        compare(find("cityBox").currentText, "")
        compare(win.s5Filter.state, "")
        Controller.clearCalls()
        type("stateBox", "Te")
        compare(lookups(), ["searchStateNameList(US,Te)", "getCityNameList(US,Te)"])
        compare(find("stateBox").model, ["Texas"])
        Controller.clearCalls()
        pick("stateBox", "Texas")
        compare(lookups(), ["searchStateNameList(US,)", "getCityNameList(US,Texas)"])
        Controller.clearCalls()
        type("cityBox", "Da")
        pick("cityBox", "Dallas")
        compare(lookups(), ["searchCityNameList(US,Texas,Da)", "searchCityNameList(US,Texas,)"])
        compare(win.s5Filter.city, "Dallas")
    }

    function test_ip_boxes_data() {
        return [
            { tag: "empty", keys: "", text: "", colour: "#333333" },
            { tag: "one segment", keys: "12", text: "12", colour: "#ff5764" },
            { tag: "two segments", keys: "12.3", text: "12.3", colour: "#333333" },
            { tag: "letters and a fourth dot refused", keys: "1a2.3.4.5.6", text: "12.3.4.56", colour: "#333333" }
        ]
    }
    function test_ip_boxes(data) {
        openBars()
        var names = ["startIpBox", "endIpBox"]
        for (var i = 0; i < names.length; ++i) {
            typeInto(names[i], data.keys)
            compare(fieldText(names[i]), data.text)
            compare("" + find(names[i]).color, data.colour)
        }
        compare(win.s5Filter.startIp, data.text)
        compare(win.s5Filter.endIp, data.text)
    }

    function test_each_tab_keeps_its_texts() {
        openBars()
        type("countryBox", "US")
        typeInto("startIpBox", "1.2")
        clickOn("todayListBtn")
        compare(find("countryBox").currentText, "")
        compare(fieldText("startIpBox"), "")
        type("countryBox", "DE")
        compare(win.todayFilter.country, "DE")
        compare(win.s5Filter.country, "US")
        clickOn("proxyListBtn")
        compare(find("countryBox").currentText, "US")
        compare(fieldText("startIpBox"), "1.2")
        clickOn("todayListBtn")
        compare(find("countryBox").currentText, "DE")
    }

    function test_clear_data() {
        return [
            { tag: "line list", tab: "proxyListBtn", calls: [] },
            { tag: "today list", tab: "todayListBtn", calls: ["getTodayProxyServerInfo()"] }
        ]
    }
    function test_clear(data) {
        openBars({ getTodayProxyServerInfo: ["all today lines"] })
        clickOn(data.tab)
        type("countryBox", "US")
        type("stateBox", "Texas")
        type("cityBox", "Dallas")
        typeInto("startIpBox", "1.2")
        typeInto("endIpBox", "1.3")
        Controller.clearCalls()
        clickOn("clearBtn")
        var names = ["countryBox", "stateBox", "cityBox", "ispBox", "bindTypeBox"]
        for (var i = 0; i < names.length; ++i)
            compare(find(names[i]).currentText, "", names[i])
        compare(fieldText("startIpBox"), "")
        compare(fieldText("endIpBox"), "")
        compare(fieldText("zipBox"), "")
        compare(lookups(), [])
        compare(Controller.callsOf(["getTodayProxyServerInfo"]), data.calls)
        var filter = data.tab === "todayListBtn" ? win.todayFilter : win.s5Filter
        compare([filter.country, filter.state, filter.city, filter.startIp, filter.endIp], ["", "", "", "", ""])
        if (data.calls.length > 0)
            compare(win.todayListModel, ["all today lines"])
    }

    function test_search_data() {
        return [
            { tag: "signed out, line list", tab: "proxyListBtn", signedIn: false, calls: [], dialog: "qrc:/Login.qml",
              toast: "Please log in first!" },
            { tag: "signed out, today list", tab: "todayListBtn", signedIn: false, calls: [], dialog: "qrc:/Login.qml",
              toast: "Please log in first!" },
            { tag: "line list", tab: "proxyListBtn", signedIn: true, dialog: "", loading: true,
              calls: ["getLineList(US,Texas,Dallas,75001,AS7018 AT&T,1.2,1.3,100)"] },
            { tag: "today list", tab: "todayListBtn", signedIn: true, dialog: "", loading: false,
              calls: ["searchTodayList(US,Texas,Dallas,API,1.2,1.3)"] }
        ]
    }
    function test_search(data) {
        openBars({ getIsLogin: data.signedIn, searchTodayList: ["a line"] })
        clickOn(data.tab)
        type("countryBox", "US")
        type("stateBox", "Texas")
        type("cityBox", "Dallas")
        if (data.tab === "proxyListBtn") {
            typeInto("zipBox", "75001")
            type("ispBox", "AS7018 AT&T")
        } else {
            pick("bindTypeBox", "API")
        }
        typeInto("startIpBox", "1.2")
        typeInto("endIpBox", "1.3")
        find("noDataTipRect").visible = true
        Controller.clearCalls()
        // Return in a box searches as the button does.
        keyClick(Qt.Key_Return)
        compare(Controller.callsOf(["getLineList", "searchTodayList"]), data.calls)
        compare(dialog(), data.dialog)
        if (data.toast)
            compare(toast(), data.toast)
        else {
            compare(find("listLoading").visible, data.loading)
            compare(find("noDataTipRect").visible, false)
        }
    }

    // ---- the check-URL bar ----

    function test_check_switch_data() {
        return [{ tag: "off at start", stored: 0, on: false }, { tag: "on at start", stored: 1, on: true }]
    }
    function test_check_switch(data) {
        openBars({ getCheckSwitch: data.stored })
        var toggle = find("checkSwitch")
        compare(toggle.checked, data.on)
        clickOn("checkSwitch")
        compare(Controller.callsOf(["checkSwitchChange"]), ["checkSwitchChange(" + !data.on + ")"])
    }

    function test_check_url_history() {
        openBars()
        compare(find("checkUrlBox").currentText, "https://check.example.test")
        win.checkUrlHistory = ["https://a.test", "https://b.test"]
        compare(find("checkUrlBox").model, ["https://a.test", "https://b.test"])
        type("checkUrlBox", "https://c.test")
        compare(win.checkUrlText, "https://c.test")
        compare(Controller.callsOf(["emptyCheckUrlHistoryList"]), [])
        // "Empty" in the popup clears the box's list: the stored history goes too.
        find("checkUrlBox").model = []
        compare(Controller.callsOf(["emptyCheckUrlHistoryList"]), ["emptyCheckUrlHistoryList()"])
        tryCompare(win, "checkUrlHistory", [])
        // A sign-in reloads it.
        Controller.script({ getCheckUrlHistoryList: ["https://d.test"] })
        Controller.loginStatus(true, "")
        compare(find("checkUrlBox").model, ["https://d.test"])
    }

    function test_check_links() {
        openBars()
        clickOn("checkTutorialLink")
        compare(Controller.callsOf(["jumpUrl"]), ["jumpUrl(https://www.example.test/check-help)"])
        clickOn("checkHistoryLink")
        loaded("qrc:/CheckIpProxyStateHistory.qml")
        keyClick(Qt.Key_Escape)
        compare(dialog(), "")
    }

    // ---- the check dialogs ----

    Component {
        id: entryComponent
        QtObject {
            property string qIp: "203.0.113.7"
            property string qHideIp: "203.0.***.***"
            property int qBindPort: 50001
            property string qCountry: "US"
            property string qCity: "Dallas"
            property int qProxyStatus: 0
            property string qTargetUrl: "https://target.example.test/api/get_line_list"
            property int qBindTime: 1700000000
        }
    }
    function entry(fields) { return entryComponent.createObject(testCase, fields || {}) }

    function test_result_dialog_data() {
        return [
            { tag: "check refused", signal: "checkPortSessionStatus", args: [false, "proxy ip error"], entry: -1,
              result: -1, available: "Available IP:0", retrieve: true, network: false, state: "Fail", colour: "#f35360",
              address: "203.0.***.***:50001" },
            { tag: "network down", signal: "checkPortSessionStatus", args: [false, "network error"], entry: -1,
              result: -1, available: "Available IP:0", retrieve: true, network: true, state: "Fail", colour: "#f35360",
              address: "203.0.***.***:50001" },
            { tag: "check timed out", signal: "checkPortSessionTimeout", args: [], entry: -1,
              result: -1, available: "Available IP:0", retrieve: true, network: false, state: "Fail", colour: "#f35360",
              address: "203.0.***.***:50001" },
            { tag: "bound", signal: "setPortSessionStatus", args: [true, "ok"], entry: 1,
              result: 1, available: "Available IP:1", retrieve: false, network: false, state: "Success", colour: "#30cc6c",
              address: "203.0.113.7:50001" },
            // The bind's own refusal is shown by the dialog, not by a message over it.
            { tag: "bind refused", signal: "setPortSessionStatus", args: [false, "no"], entry: -1,
              result: -1, available: "Available IP:0", retrieve: true, network: false, state: "Fail", colour: "#f35360",
              address: "203.0.***.***:50001" },
            { tag: "bind timed out", signal: "setPortSessionTimeout", args: ["late"], entry: -1,
              result: -1, available: "Available IP:0", retrieve: true, network: false, state: "Fail", colour: "#f35360",
              address: "203.0.***.***:50001" }
        ]
    }
    function test_result_dialog(data) {
        var checked = entry()
        openBars({ getCheckIpInfoFirst: [checked] })
        find("loader2").source = "qrc:/CheckIpProxyStateList.qml"
        var item = loaded("qrc:/CheckIpProxyStateList.qml")
        compare(item.checkResult, 0)
        compare(find("checkRetrieveBtn").enabled, false)
        compare(find("checkStateText").text, "Testing")
        compare(find("checkTargetField").text, "https://target.example.test/api/get_line_list")
        Controller.clearCalls()
        checked.qProxyStatus = data.entry || 0
        Controller[data.signal].apply(null, data.args)
        // Stored first, then the row is read again.
        compare(Controller.callsOf(["saveCheckProxyList", "getCheckIpInfoFirst"]),
                ["saveCheckProxyList()", "getCheckIpInfoFirst()"])
        compare(item.checkResult, data.result)
        compare(find("checkAvailable").text, data.available)
        compare(find("checkRetrieveBtn").enabled, data.retrieve)
        compare("" + find("checkRetrieveBtn").color, data.retrieve ? "#166eff" : "#97acc8")
        compare(find("checkNetworkNote").visible, data.network)
        compare(find("checkStateText").text, data.state)
        compare("" + find("checkStateText").color, data.colour)
        compare(find("checkStateAddress").text, data.address)
        chooseLanguage(1)
        compare(find("checkStateText").text, data.result === 1 ? "成功" : "失敗")
        if (data.network)
            verify(find("checkNetworkNote").visible)
        chooseLanguage(0)

        Controller.clearCalls()
        clickOn("checkRetrieveBtn")
        compare(Controller.callsOf(["retrievePortSession"]), data.retrieve ? ["retrievePortSession()"] : [])
        compare(item.checkResult, data.retrieve ? 0 : data.result)
        compare(find("checkRetrieveBtn").enabled, false)
        compare(find("checkNetworkNote").visible, false)
    }

    function test_result_dialog_port_list_data() {
        return [
            { tag: "engine running", start: true, dialog: "qrc:/PortForwordListV2.qml", toast: "" },
            { tag: "engine stopped", start: false, dialog: "qrc:/CheckIpProxyStateList.qml",
              toast: "Please start the proxy first!" }
        ]
    }
    function test_result_dialog_port_list(data) {
        openBars({ getIsStart: data.start })
        find("loader2").source = "qrc:/CheckIpProxyStateList.qml"
        loaded("qrc:/CheckIpProxyStateList.qml")
        clickOn("checkPortListBtn")
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(dialog(), data.dialog)
        if (data.toast)
            compare(toast(), data.toast)
    }

    function test_history_dialog() {
        var list = [entry({ qProxyStatus: 1, qTargetUrl: "https://a.test/x" }),
                    entry({ qIp: "198.51.100.9", qProxyStatus: -1, qTargetUrl: "short.io", qBindTime: 1700003600 })]
        openBars({ getCheckIpInfo: list })
        find("loader2").source = "qrc:/CheckIpProxyStateHistory.qml"
        loaded("qrc:/CheckIpProxyStateHistory.qml")
        var first = find("checkHistoryRow_0"), second = find("checkHistoryRow_1")
        compare(findVisual(first, "checkHistoryAddress").text, "203.0.113.7:50001")
        compare(findVisual(second, "checkHistoryAddress").text, "198.51.***.***:50001")
        // Local time: the page tests run in Taipei (UTC+8).
        compare(findVisual(first, "checkHistoryTime").text, "2023-11-15 06:13")
        compare(findVisual(second, "checkHistoryTime").text, "2023-11-15 07:13")
        compare(findVisual(first, "checkHistoryUrl").text, "https://a.test/x")
        // The bubble shows a URL above 9 code units whole, not a short one.
        mouseMove(findVisual(first, "checkHistoryUrl"), 5, 5)
        tryCompare(findVisual(first, "checkHistoryUrlBubble"), "visible", true)
        mouseMove(findVisual(second, "checkHistoryUrl"), 5, 5)
        tryCompare(findVisual(first, "checkHistoryUrlBubble"), "visible", false)
        verify(!findVisual(second, "checkHistoryUrlBubble").visible)
    }

    // ---- pictures ----

    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        var list = [entry({ qProxyStatus: 0 }), entry({ qIp: "198.51.100.9", qProxyStatus: -1, qTargetUrl: "short.io" }),
                    entry({ qProxyStatus: 1, qTargetUrl: "https://a.test/x" })]
        openBars({ getCheckIpInfoFirst: [list[0]], getCheckIpInfo: list, getCheckSwitch: 1,
                   getStateNameList: ["Texas", "Ohio"] })
        chooseLanguage(data.index)
        win.checkUrlHistory = ["https://a.test", "https://b.test"]
        typeInto("startIpBox", "12")
        // The placeholder and the switch's knob have moved.
        wait(400)
        picture("bars-" + data.tag + "-line-list.png")
        clickOn("todayListBtn")
        picture("bars-" + data.tag + "-today-list.png")
        clickOn("proxyListBtn")

        Controller.checkIpStatus(false, "5.6.7.8", "", -1)
        loaded("qrc:/Tips2.qml")
        picture("bars-" + data.tag + "-region-refused.png")
        find("loader2").source = ""
        Controller.checkIpStatus(false, "5.6.7.8", " busy", 2)
        loaded("qrc:/Tips3.qml")
        picture("bars-" + data.tag + "-network-refused.png")
        find("loader2").source = ""

        find("loader2").source = "qrc:/CheckIpProxyStateList.qml"
        loaded("qrc:/CheckIpProxyStateList.qml")
        picture("bars-" + data.tag + "-check-testing.png")
        list[0].qProxyStatus = -1
        Controller.checkPortSessionStatus(false, "network error")
        picture("bars-" + data.tag + "-check-network-error.png")
        list[0].qProxyStatus = 1
        Controller.setPortSessionStatus(true, "")
        picture("bars-" + data.tag + "-check-bound.png")
        find("loader2").source = ""

        find("loader2").source = "qrc:/CheckIpProxyStateHistory.qml"
        loaded("qrc:/CheckIpProxyStateHistory.qml")
        picture("bars-" + data.tag + "-check-history.png")
    }
}
