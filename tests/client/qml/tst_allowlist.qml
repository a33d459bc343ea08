import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The allow-list view in the real main window, against the stub.
PageCase {
    name: "AllowList"

    readonly property var requests: ["saveWhiteIpReq", "delWhiteIpReq", "remarkWhiteIpReq", "getWhiteListReq"]
    readonly property var entries: [
        { qId: 7, qIp: "1.2.3.4", qBindTime: 0, qRemark: "abc" },
        { qId: 8, qIp: "5.6.7.8", qBindTime: 1700000000, qRemark: "abcd" }
    ]

    function openAllowList(returns, plan) {
        var scripted = returns || {}
        scripted.getWhiteIpListInfo = entries
        open(scripted)
        clickOn(plan || "soks5ISPlan")
        clickOn("ipAllowlistBtn")
        verify(find("allowListPage").visible)
        waitForRendering(win.contentItem)
        Controller.clearCalls()
    }
    function page() { return find("allowListPage") }

    // A new model's rows are made with no translation installed: in Chinese the language is
    // applied again, which evaluates every binding of the window again (the probe's too); in
    // English nothing needs it.
    function test_a_new_model_applies_the_language_only_in_chinese_data() {
        return [
            { tag: "English", language: 0, applied: false, deleteText: "Delete" },
            { tag: "Chinese", language: 1, applied: true, deleteText: "刪除" }
        ]
    }
    function test_a_new_model_applies_the_language_only_in_chinese(data) {
        openAllowList()
        chooseLanguage(data.language)
        var probe = Qt.createQmlObject("import QtQuick 2.15; QtObject { property var seen: ({ n: 0 }); "
                                       + "property int evaluated: { seen.n += 1; return seen.n } }", win)
        var before = probe.seen.n
        win.allowListModel = entries.slice()
        compare(probe.seen.n > before, data.applied)
        waitForRendering(win.contentItem)
        compare(find("allowDelete_0").btText, data.deleteText)
        probe.destroy()
        chooseLanguage(0)
    }

    function test_signed_out_sends_nothing_data() {
        return [
            { tag: "Add", act: function() { clickOn("addToBtn") } },
            { tag: "Delete", act: function() { clickOn("allowDelete_0") } },
            { tag: "edit icon", act: function() { clickOn("allowEdit_1") } },
            { tag: "info bar link", act: function() { page().addLocalIp("9.9.9.9") } },
            { tag: "Refresh", act: function() { clickOn("refreshBtn") } }
        ]
    }
    function test_signed_out_sends_nothing(data) {
        openAllowList({ getIsLogin: false })
        data.act()
        compare(dialog(), "qrc:/Login.qml")
        compare(toast(), "Please log in first!")
        compare(Controller.callsOf(requests), [])
        verify(!page().loading)
    }

    function test_actions_data() {
        return [
            { tag: "Add sends the text unchanged", act: function() { typeInto("ipAllowLineEdit", "10.0."); clickOn("addToBtn") },
              calls: ["saveWhiteIpReq(10.0.)"], loading: true, addEnabled: false, linkEnabled: true },
            { tag: "Delete", act: function() { clickOn("allowDelete_1") }, calls: ["delWhiteIpReq(8)"], loading: true,
              addEnabled: true, linkEnabled: true },
            { tag: "link before the check passed", check: false, act: function() { page().addLocalIp("9.9.9.9") },
              calls: [], toast: "Please check ip first!", loading: false, addEnabled: true, linkEnabled: true },
            { tag: "link", check: true, act: function() { page().addLocalIp("9.9.9.9") },
              calls: ["saveWhiteIpReq(9.9.9.9)"], loading: true, addEnabled: true, linkEnabled: false },
            { tag: "Refresh", act: function() { clickOn("refreshBtn") }, calls: ["getWhiteListReq()"], loading: true,
              addEnabled: true, linkEnabled: true },
            { tag: "edit icon opens the remark dialog", act: function() { clickOn("allowEdit_1") }, calls: [],
              dialog: "qrc:/Remark.qml", loading: false, addEnabled: true, linkEnabled: true }
        ]
    }
    function test_actions(data) {
        openAllowList({ getIsLogin: true })
        win.isCheck = data.check
        data.act()
        compare(Controller.callsOf(requests), data.calls)
        compare(toast(), data.toast || "")
        compare(dialog(), data.dialog || "")
        compare(page().loading, data.loading)
        compare(find("addToBtn").enabled, data.addEnabled)
        compare(page().linkEnabled, data.linkEnabled)
        if (data.dialog) {
            var remark = find("loader2").item
            compare([remark.planType, remark.inputId, remark.lastText], ["whiteIPList", 8, "abcd"])
        }
    }

    function test_address_field_data() {
        return [
            { tag: "address", typed: "192.168.001.255", text: "192.168.001.255" },
            { tag: "a part above 255", typed: "192.256", text: "192.25" },
            { tag: "a fifth part", typed: "1.2.3.4.5", text: "1.2.3.45" },
            { tag: "letters", typed: "1a.2", text: "1.2" }
        ]
    }
    function test_address_field(data) {
        openAllowList({ getIsLogin: true })
        typeInto("ipAllowLineEdit", data.typed)
        compare(fieldText("ipAllowLineEdit"), data.text)
    }

    function test_rows() {
        openAllowList({ getIsLogin: true })
        compare(find("allowAddTime_0").text, "")
        compare(find("allowAddTime_1").text, Qt.formatDateTime(new Date(1700000000 * 1000), "MM-dd hh:mm") + " ")
        verify(/^\d\d-\d\d \d\d:\d\d $/.test(find("allowAddTime_1").text))
        // The bubble shows a remark longer than 3 characters while the pointer is on it.
        mouseMove(find("allowRemark_0"), 5, 5)
        verify(!find("allowBubble_0").visible)
        mouseMove(find("allowRemark_1"), 5, 5)
        tryCompare(find("allowBubble_1"), "visible", true)
        mouseMove(find("addToBtn"), 5, 5)
        tryCompare(find("allowBubble_1"), "visible", false)
    }

    function test_status_handlers_data() {
        return [
            { tag: "list fetched", signal: "getWhiteIPListStatus", status: true, checked: true, toast: "", dialog: false },
            { tag: "list failed, shown", signal: "getWhiteIPListStatus", status: false, checked: true, toast: "", dialog: true },
            { tag: "list failed, elsewhere", signal: "getWhiteIPListStatus", status: false, checked: false, toast: "", dialog: false },
            { tag: "saved, elsewhere too", signal: "saveWhiteIPListStatus", status: true, checked: false,
              toast: "Adding whitelisted IPs was successful!", dialog: false },
            { tag: "save failed, elsewhere too", signal: "saveWhiteIPListStatus", status: false, checked: false, toast: "",
              dialog: true },
            { tag: "deleted", signal: "delWhiteIPListStatus", status: true, checked: true,
              toast: "Deleting whitelisted IPs was successful!", dialog: false },
            { tag: "deleted, elsewhere", signal: "delWhiteIPListStatus", status: true, checked: false, toast: "", dialog: false },
            { tag: "delete failed, elsewhere", signal: "delWhiteIPListStatus", status: false, checked: false, toast: "",
              dialog: false },
            { tag: "remarked", signal: "remarkWhiteIPListStatus", status: true, checked: true,
              toast: "remark WhiteIPList Success!", dialog: false },
            { tag: "remark failed", signal: "remarkWhiteIPListStatus", status: false, checked: true, toast: "", dialog: true }
        ]
    }
    function test_status_handlers(data) {
        openAllowList({ getIsLogin: true })
        win.isCheck = true
        typeInto("ipAllowLineEdit", "1.1.1.1")
        clickOn("addToBtn")
        page().addLocalIp("9.9.9.9")
        if (!data.checked)
            clickOn("ispProxyListBtn")
        Controller.clearCalls()
        Controller[data.signal](data.status, data.status ? "" : "save WhiteIPList timeout,Please try again.")
        verify(!page().loading)
        compare(Controller.callsOf(["getWhiteIpListInfo"]), ["getWhiteIpListInfo()"])
        compare(toast(), data.toast)
        compare(dialog(), data.dialog ? "qrc:/Tips.qml" : "")
        if (data.dialog)
            compare(win.tips, "save WhiteIPList timeout,Please try again.")
        // Only the save answer gives the add controls back.
        var saved = data.signal === "saveWhiteIPListStatus"
        compare(find("addToBtn").enabled, saved)
        compare(page().linkEnabled, saved)
    }

    function test_remark_dialog_data() {
        return [
            { tag: "allow-list entry", planType: "whiteIPList", calls: ["remarkWhiteIpReq(8,abcdX)"] },
            { tag: "favourite", planType: "unlimit", calls: ["setFavouriteRemark(1.2.3.4,unlimit,abcdX)"] }
        ]
    }
    function test_remark_dialog(data) {
        openAllowList({ getIsLogin: true })
        find("loader2").setSource("qrc:/Remark.qml", { planType: data.planType, inputId: 8, lastText: "abcd",
                                                     ip: "1.2.3.4" })
        tryCompare(find("loader2"), "status", Loader.Ready)
        var input = find("remarkInput")
        compare(input.text, "abcd")
        input.cursorPosition = 4
        keyClick("X")
        clickOn("remarkSubmit")
        compare(Controller.callsOf(["remarkWhiteIpReq", "setFavouriteRemark"]), data.calls)
        compare(dialog(), "")
    }

    function test_remark_holds_at_most_100_letters() {
        openAllowList({ getIsLogin: true })
        find("loader2").setSource("qrc:/Remark.qml", { planType: "whiteIPList", inputId: 7, lastText: "" })
        tryCompare(find("loader2"), "status", Loader.Ready)
        var input = find("remarkInput")
        compare(input.placeholderText, "Remark: Max number of letter is 100 !")
        input.text = new Array(101).join("a")
        compare(input.text.length, 100)
        keyClick(Qt.Key_Return)
        // Line breaks do not count.
        compare(input.text.length, 101)
        keyClick("b")
        compare(input.text.length, 101)
        keyClick(Qt.Key_Escape)
        compare(dialog(), "")
        compare(Controller.callsOf(["remarkWhiteIpReq"]), [])
    }

    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        openAllowList({ getIsLogin: true })
        chooseLanguage(data.index)
        mouseMove(find("allowRemark_1"), 5, 5)
        tryCompare(find("allowBubble_1"), "visible", true)
        picture("pages-" + data.tag + "-allowlist-rows.png")
        find("loader2").setSource("qrc:/Remark.qml", { planType: "whiteIPList", inputId: 7, lastText: "" })
        tryCompare(find("loader2"), "status", Loader.Ready)
        picture("pages-" + data.tag + "-remark.png")
        chooseLanguage(0)
    }
}
