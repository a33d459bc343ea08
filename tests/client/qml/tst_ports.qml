import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The port chooser and the port-forward list in the real main window, against the stub.
PageCase {
    name: "Ports"

    readonly property var bindCalls: ["setPortSession", "setPortSessionResid", "setPortSessionS5U", "bindISPOneIp",
        "setPortISP", "setPortDC", "checkPortSession", "prependCheckUrlHistoryList", "checkUrlChange"]

    function select() {
        win.selectSessionId = "sid"
        win.selectIp = "1.2.3.4"
        win.selectServer = "srv"
        win.selectSn = "sn"
        win.selectArea = "US-random-random"
        win.selectRegion = "na"
        win.selectISPRegion = "na"
        win.selectPoolTag = "pool"
        win.selectDayType = "30"
        win.selectCountry = "US"
        win.selectState = "CA"
        win.selectCity = "LA"
        win.selectIspType = "0"
        win.selectDuration = 30
        win.selectExpire = 1700000000
    }
    function openChooser(entries) {
        var chooser = find("portChooser")
        chooser.model = entries
        chooser.openAt(300, 60)
        waitForRendering(win.contentItem)
        return chooser
    }

    function test_row_texts() {
        open({ getPortForProgrameProxy: 50003 })
        openChooser([{ qPort: 50000, qUsed: true, qUsable: false }, { qPort: 50001, qUsed: false, qUsable: false },
                     { qPort: 50002, qUsed: false, qUsable: true }, { qPort: 50003, qUsed: false, qUsable: true }])
        compare(find("portRow_50000").label, "50000(used)")
        compare(find("portRow_50001").label, "50001(unusable)")
        compare(find("portRow_50002").label, "50002(free)")
        compare(find("portRow_50003").label, "")
    }

    function test_click_by_tab_and_list_data() {
        var args = "sid,1.2.3.4,50001,srv,sn,"
        var tail = ",US-random-random,na,"
        return [
            { tag: "socks5 today line, charged", plan: "socks5", today: true, recharge: true, usable: true,
              calls: ["setPortSession(" + args + "0" + tail + "true,true)"], reload: "getProxyServerInfo" },
            { tag: "socks5 today line, no charge: the port is the re-bind port", plan: "socks5", today: true,
              recharge: false, usable: true, calls: ["setPortSession(" + args + "50001" + tail + "false,true)"],
              reload: "getProxyServerInfo" },
            { tag: "socks5 line list, check off, unusable port passed on", plan: "socks5", today: false,
              recharge: false, usable: false, calls: ["setPortSession(" + args + "0" + tail + "true,false)"],
              reload: "getProxyServerInfo" },
            { tag: "socks5 line list, check on", plan: "socks5", today: false, check: 1, url: "https://x.test",
              usable: true, calls: ["prependCheckUrlHistoryList(https://x.test)",
                "checkPortSession(sid,1.2.3.4,50001,srv,sn,US-random-random,na,true,https://x.test)",
                "checkUrlChange(https://x.test)"], dialog: "qrc:/CheckIpProxyStateList.qml",
              reload: "getProxyServerInfo" },
            { tag: "socks5 today line ignores the check", plan: "socks5", today: true, recharge: true, check: 1,
              url: "https://x.test", usable: true, calls: ["setPortSession(" + args + "0" + tail + "true,true)"],
              reload: "getProxyServerInfo" },
            { tag: "residential today line, no charge", plan: "resid", today: true, recharge: false, usable: true,
              calls: ["setPortSessionResid(" + args + "50001" + tail + "false,true)"],
              reload: "getTodayS5ResidProxyServerInfo" },
            { tag: "unlimited line list", plan: "unlimit", today: false, check: 1, url: "https://x.test",
              usable: true, calls: ["setPortSessionS5U(" + args + "0" + tail + "true,true)"],
              reload: "getProxyServerUnlimitInfoList" },
            { tag: "ISP proxy list", plan: "isp", usable: true,
              calls: ["bindISPOneIp(na,pool,1.2.3.4,30,US,CA,LA,50001,0)"], reload: "" },
            { tag: "ISP proxy list, unusable port refused here", plan: "isp", usable: false, calls: [],
              dialog: "qrc:/Tips.qml", tips: "The selected port is unusable, please select another port.",
              reload: "" },
            { tag: "ISP list", plan: "isp", entry: "ispListBtn", usable: false,
              calls: ["setPortISP(sid,1.2.3.4,50001,30,1700000000,false,na)"], reload: "" },
            { tag: "DC list", plan: "dc", usable: true,
              calls: ["setPortDC(sid,1.2.3.4,50001,30,1700000000,true,na)"], reload: "" }
        ]
    }
    function test_click_by_tab_and_list(data) {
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
        var finished = 0
        var chooser = openChooser([{ qPort: 50001, qUsed: false, qUsable: data.usable }])
        chooser.finished.connect(function() { ++finished })
        Controller.clearCalls()
        clickOn("portRow_50001")
        compare(Controller.callsOf(bindCalls), data.calls)
        verify(!chooser.visible)
        compare(finished, 1)
        // A dialog disables the whole card; without one the row takes clicks again.
        if (!data.dialog)
            verify(find("portRow_50001").enabled)
        compare(Controller.callsOf([data.reload]).length, data.reload === "" ? 0 : 1)
        compare(dialog(), data.dialog || "")
        if (data.tips)
            compare(win.tips, data.tips)
        if (data.plan === "socks5" && data.check && !data.today)
            compare(win.checkUrlHistory, ["https://x.test"])
        // A bind waits for its answer under the busy indicator; a check or a refusal does not.
        compare(win.listLoadingVisible, data.calls.length > 0 && !data.dialog)
    }

    function test_check_without_address_binds_nothing() {
        open({ getCheckSwitch: 1 })
        select()
        win.checkUrlText = ""
        var chooser = openChooser([{ qPort: 50001, qUsed: false, qUsable: true }])
        clickOn("portRow_50001")
        compare(Controller.callsOf(bindCalls), [])
        compare(dialog(), "qrc:/Tips.qml")
        compare(win.tips, "The proxy detection function has been enabled,\nPlease enter the website to be detected.")
        verify(!chooser.visible)
        verify(!win.listLoadingVisible)
    }

    readonly property var forwardRows: [
        { qPort: 50002, qUsed: true, qUsable: true, qPlanType: "SOCKS5", qBindType: "manual",
          qLineInfo: { qIp: "9.9.9.9", qCity: "Paris" } },
        { qPort: 60000, qUsed: true, qUsable: true, qPlanType: "ISP", qBindType: "manual",
          qLineInfo: { qIp: "8.8.8.8", qCity: "Tokyo" } },
        { qPort: 50000, qUsed: false, qUsable: true, qPlanType: "", qBindType: "", qLineInfo: null },
        { qPort: 50001, qUsed: false, qUsable: true, qPlanType: "SOCKS5", qBindType: "x",
          qLineInfo: { qIp: "7.7.7.7", qCity: "Rome" } },
        { qPort: 50003, qUsed: true, qUsable: true, qPlanType: "", qBindType: "", qLineInfo: null }
    ]
    function cells(port) {
        var texts = []
        for (var i = 0; i < 7; ++i)
            texts.push(findChild(find("forwardRow_" + port), "forwardCell_" + i).text)
        return texts
    }
    function openForwardList() {
        open({ getIsLogin: true, getIsStart: true, getPortForProgrameProxy: 50003, getLocalIp: "192.168.1.5",
               getPortForwordListV2: forwardRows, getCopyAllInfo: "192.168.1.5:50002\n192.168.1.5:60000\n" })
        clickOn("portForwardBtn")
        tryCompare(find("loader2"), "status", Loader.Ready)
        waitForRendering(win.contentItem)
    }

    function test_forward_list_rows() {
        openForwardList()
        compare(Controller.callsOf(["makePortForwordList", "getPortForwordListV2"]),
                ["makePortForwordList()", "getPortForwordListV2()"])
        compare(cells(50002), ["192.168.1.5", "50002", "Used", "SOCKS5", "manual", "9.9.9.9", "Paris"])
        // A port bound outside the range is listed like any other.
        compare(cells(60000), ["192.168.1.5", "60000", "Used", "ISP", "manual", "8.8.8.8", "Tokyo"])
        compare(cells(50000), ["192.168.1.5", "50000", "Free", "", "", "", ""])
        // A free record's leftover line is not shown.
        compare(cells(50001), ["192.168.1.5", "50001", "Free", "", "", "", ""])
        verify(!find("forwardRow_50003").visible)
        verify(find("freeBtn_50002").visible && find("copyBtn_50002").visible)
        verify(!find("freeBtn_50000").visible && !find("copyBtn_50000").visible)
    }

    function test_forward_list_buttons_data() {
        return [
            { tag: "Free", button: "freeBtn_50002", calls: ["freeOneProxyPort(50002)"], tip: "" },
            { tag: "Copy", button: "copyBtn_60000", calls: ["Clipboard.setText(192.168.1.5:60000)"],
              tip: "Copy Success!" },
            { tag: "Free All", button: "freeAllBtn", calls: ["freeProxyPort()"], tip: "" },
            { tag: "Copy All", button: "copyAllBtn",
              calls: ["getCopyAllInfo()", "Clipboard.setText(192.168.1.5:50002\n192.168.1.5:60000\n)"],
              tip: "Copy All Success!" }
        ]
    }
    function test_forward_list_buttons(data) {
        openForwardList()
        Controller.clearCalls()
        clickOn(data.button)
        compare(Controller.callsOf(["freeOneProxyPort", "freeProxyPort", "getCopyAllInfo", "Clipboard.setText"]),
                data.calls)
        // A copy's tip reports the click at once and fades out; a free waits for the engine.
        compare(find("portForwordTipText").text, data.tip)
        if (data.tip !== "") {
            compare(find("portForwordTip").opacity, 1)
            tryCompare(find("portForwordTip"), "opacity", 0, 4000)
        }
        compare(dialog(), "qrc:/PortForwordListV2.qml")
    }

    function test_forward_list_free_answers_data() {
        // The favourites page reloads its own list on both answers.
        var reloads = ["getPortForwordListV2()", "getProxyServerInfo()", "getTodayProxyServerInfo()"]
        return [
            { tag: "one port freed", answer: "one", status: true, port: 50002, tip: "Free Success!",
              reloads: reloads, programIp: "203.0.113.7" },
            { tag: "the program port freed", answer: "one", status: true, port: 50003, tip: "Free Success!",
              reloads: reloads, programIp: "" },
            { tag: "one port refused", answer: "one", status: false, port: 50003, message: "__PARAMETER_ERROR",
              tip: "free one port fail!:__PARAMETER_ERROR", reloads: [], programIp: "203.0.113.7" },
            { tag: "all freed", answer: "all", status: true, tip: "Free Success!", reloads: reloads,
              programIp: "203.0.113.7" },
            { tag: "all refused", answer: "all", status: false, message: "busy", tip: "Free fail:busy", reloads: [],
              programIp: "203.0.113.7" },
            { tag: "one port timed out", answer: "one timeout", tip: "Free timeout, please try again.", reloads: [],
              programIp: "203.0.113.7" },
            { tag: "all timed out", answer: "all timeout", tip: "Free timeout, please try again.", reloads: [],
              programIp: "203.0.113.7" }
        ]
    }
    // What the engine answered is what the page says, after the click has said nothing.
    function test_forward_list_free_answers(data) {
        openForwardList()
        Controller.bindPortForProgramProxyStatus(true, "203.0.113.7")
        clickOn(data.answer.indexOf("all") === 0 ? "freeAllBtn" : "freeBtn_50002")
        compare(find("portForwordTipText").text, "")
        Controller.clearCalls()
        if (data.answer === "one")
            Controller.freeOnePortStatus(data.status, data.message || "", data.port)
        else if (data.answer === "all")
            Controller.freePortStatus(data.status, data.message || "")
        else if (data.answer === "one timeout")
            Controller.freeOnePortTimeout()
        else
            Controller.freePortTimeout()
        compare(find("portForwordTipText").text, data.tip)
        compare(find("portForwordTip").opacity, 1)
        compare(Controller.callsOf(["getPortForwordListV2", "getProxyServerInfo", "getTodayProxyServerInfo"]),
                data.reloads)
        compare(find("processesPage").programIp, data.programIp)
        compare(dialog(), "qrc:/PortForwordListV2.qml")
    }

    function test_forward_list_closes_data() {
        return [{ tag: "Escape", escape: true }, { tag: "close button", escape: false }]
    }
    function test_forward_list_closes(data) {
        openForwardList()
        if (data.escape)
            keyClick(Qt.Key_Escape)
        else
            clickOn("portForwordClose")
        compare(dialog(), "")
    }

    // The two port pages as drawn, in both languages, kept beside the desktop tests' pictures.
    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        open({ getPortForProgrameProxy: 50003, getLocalIp: "192.168.1.5", getIsLogin: true, getIsStart: true,
               getPortForwordListV2: forwardRows })
        chooseLanguage(data.index)
        openChooser([{ qPort: 50000, qUsed: true, qUsable: true }, { qPort: 50001, qUsed: false, qUsable: false },
                     { qPort: 50002, qUsed: false, qUsable: true }, { qPort: 50003, qUsed: false, qUsable: true }])
        picture("pages-" + data.tag + "-port-chooser.png")
        find("portChooser").close()
        clickOn("portForwardBtn")
        tryCompare(find("loader2"), "status", Loader.Ready)
        clickOn("copyBtn_50002")
        waitForRendering(win.contentItem)
        picture("pages-" + data.tag + "-port-forward-list.png")
        qmlLanguage.setLanguage(0)
    }
}
