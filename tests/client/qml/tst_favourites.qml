import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The favourite pages in the real main window against the controller stub: cells, row clicks,
// the remark button and tooltip, the remark dialog and the favourite answers.
PageCase {
    id: testCase
    name: "Favourites"

    Component {
        id: lineComponent
        QtObject {
            property string qIp: "203.0.113.7"
            property string qHideIp: "203.0.***.***"
            property string qProxyIp: "srv-enc"
            property string qSn: "sn-enc"
            property string qSessionId: "sess-7"
            property string qRegion: "US"
            property string qCountry: "US"
            property string qState: "Texas"
            property string qCity: "Dallas"
            property int qPing: 42
            property int qBindTime: 1700000000
            property int qBindPort: 50001
            property bool qIsExpired: false
            property bool qIsFromOtherDevice: false
            property bool qOnLine: true
            property string qRemark: ""
        }
    }
    function line(fields) { return lineComponent.createObject(testCase, fields || {}) }

    function openFavourites(lines, returns, unlimit) {
        var scripted = Object.assign({ getFavouriteInfo: lines, getFavouriteUnlimitInfo: lines }, returns || {})
        open(scripted)
        if (unlimit)
            win.planPage = "unlimit"
        clickOn("favouriteBtn")
        waitForRendering(win.contentItem)
    }
    // The window goes as PageCase's cleanup has it go, in English again.
    function cleanup() {
        if (win) {
            chooseLanguage(0)
            win.destroy()
        }
        win = null
        wait(0)
    }
    function row(index, unlimit) { return find((unlimit ? "favouriteUnlimitRow_" : "favouriteRow_") + index) }
    function cell(index, name, unlimit) { return findVisual(row(index, unlimit), name) }

    function test_cells_data() {
        return [
            { tag: "bound", fields: {}, time: "11-15 06:13 ", port: "50001", available: "true", area: "Texas" },
            { tag: "bind time 0", fields: { qBindTime: 0 }, time: "", port: "50001", available: "false", area: "Texas" },
            { tag: "expired with a port", fields: { qIsExpired: true }, time: "11-15 06:13 ", port: "", available: "false",
              area: "Texas" },
            { tag: "no port", fields: { qBindPort: 0 }, time: "11-15 06:13 ", port: "", available: "true", area: "Texas" },
            { tag: "unlimited view shows the city", unlimit: true, fields: {}, time: "11-15 06:13 ", port: "50001",
              area: "Dallas" }
        ]
    }
    function test_cells(data) {
        openFavourites([line(data.fields)], {}, data.unlimit)
        var view = find(data.unlimit ? "listviewFavouriteUnlimitId" : "listviewFavouriteId")
        verify(view.visible)
        // The favourites show the whole IP.
        compare(cell(0, "favouriteIp", data.unlimit).text, "203.0.113.7")
        compare(cell(0, "favouriteBindTime", data.unlimit).text, data.time)
        compare(cell(0, "favouriteBindPort", data.unlimit).text, data.port)
        compare(cell(0, "favouriteArea", data.unlimit).text, data.area)
        compare(cell(0, "favouriteAvailable", data.unlimit).visible, !data.unlimit)
        if (!data.unlimit) {
            compare(cell(0, "favouriteAvailable").text, data.available)
            compare("" + cell(0, "favouriteAvailable").color, data.available === "true" ? "#222636" : "#ff0000")
        }
        compare(find("noDataTipRect").visible, false)
    }

    function test_empty_list_shows_the_no_data_notice() {
        openFavourites([])
        verify(find("noDataTipRect").visible)
    }

    function test_row_clicks_data() {
        return [
            { tag: "signed out, left", login: false, start: true, button: Qt.LeftButton, toast: "Please login first!",
              menu: [] },
            { tag: "signed out, right", login: false, start: true, button: Qt.RightButton, toast: "Please login first!",
              menu: [] },
            { tag: "engine stopped", login: true, start: false, button: Qt.RightButton,
              toast: "Please start the proxy first!", menu: [] },
            { tag: "left click selects only", login: true, start: true, button: Qt.LeftButton, toast: "", menu: [] },
            { tag: "online, right", login: true, start: true, button: Qt.RightButton, toast: "", menu: [160],
              recharge: true },
            { tag: "offline, right", login: true, start: true, button: Qt.RightButton, fields: { qOnLine: false },
              toast: "Line Offline!", menu: [60], recharge: false },
            { tag: "no city or state", login: true, start: true, button: Qt.LeftButton, fields: { qCity: "", qState: "" },
              toast: "", menu: [], area: "US-random-random" }
        ]
    }
    function test_row_clicks(data) {
        var fields = Object.assign({ qIsFromOtherDevice: true }, data.fields || {})
        openFavourites([line(fields)], { getIsLogin: data.login, getIsStart: data.start })
        win.isRecharge = false
        find("tipsText").text = ""
        mouseClick(row(0), 100, 20, data.button)
        compare(win.selectIp, "203.0.113.7")
        compare(win.selectServer, "srv-enc")
        compare(win.selectSn, "sn-enc")
        compare(win.selectSessionId, "sess-7")
        compare(win.selectRegion, "US")
        compare(win.selectArea, data.area || "US-Dallas-Texas")
        compare(toast(), data.toast)
        var menu = find("rowMenu")
        compare(menu.visible ? [menu.menuHeight] : [], data.menu)
        // Only an online line decides whether the next bind is charged.
        compare(win.isRecharge, fields.qOnLine === false ? false : true)
        if (data.menu.length > 0) {
            compare(menu.opener, "favourite")
            // Where the click was, in the list area.
            var at = row(0).mapToItem(find("listArea"), 100, 20)
            compare([menu.menuX, menu.menuY], [at.x, at.y])
        }
    }

    function test_remark_tooltip_data() {
        return [
            { tag: "3 code units", remark: "abc", tip: false },
            { tag: "4 code units", remark: "abcd", tip: true },
            { tag: "3 Chinese letters", remark: "備註文", tip: false }
        ]
    }
    function test_remark_tooltip(data) {
        openFavourites([line({ qRemark: data.remark })])
        mouseMove(cell(0, "favouriteRemark"), 2, 2)
        tryCompare(cell(0, "favouriteRemarkTip"), "visible", data.tip)
        compare(cell(0, "favouriteRemark").text, data.remark)
    }

    function test_remark_button_data() {
        return [
            { tag: "signed out", login: false, dialog: "qrc:/Login.qml", toast: "Please log in first!" },
            { tag: "SOCKS5", login: true, dialog: "qrc:/Remark.qml", planType: "" },
            { tag: "unlimited", login: true, unlimit: true, dialog: "qrc:/Remark.qml", planType: "unlimit" }
        ]
    }
    function test_remark_button(data) {
        openFavourites([line({ qRemark: "old:a|b 備註" })], { getIsLogin: data.login }, data.unlimit)
        mouseClick(cell(0, "favouriteRemarkBtn", data.unlimit), 8, 8)
        tryCompare(find("loader2"), "status", Loader.Ready)
        compare(dialog(), data.dialog)
        if (data.toast) {
            compare(toast(), data.toast)
            return
        }
        var remark = find("loader2").item
        compare(remark.planType, data.planType)
        compare(remark.ip, "203.0.113.7")
        compare(find("remarkInput").text, "old:a|b 備註")
        // An emptied remark is sent as well.
        find("remarkInput").text = ""
        clickOn("remarkSubmit")
        compare(Controller.callsOf(["setFavouriteRemark"]), ["setFavouriteRemark(203.0.113.7," + data.planType + ",)"])
        compare(dialog(), "")
    }

    function test_remark_length_data() {
        return [
            { tag: "latin", letter: "a" },
            { tag: "Chinese", letter: "備" }
        ]
    }
    function test_remark_length(data) {
        openFavourites([line()], { getIsLogin: true })
        find("loader2").setSource("qrc:/Remark.qml", { planType: "", ip: "203.0.113.7", lastText: "" })
        tryCompare(find("loader2"), "status", Loader.Ready)
        var input = find("remarkInput")
        input.text = new Array(100).join(data.letter)
        keyClick(Qt.Key_End)
        input.insert(input.cursorPosition, data.letter)
        compare(input.text.length, 100)
        // The 101st letter is refused wherever it goes; line breaks are not counted.
        input.insert(0, data.letter)
        compare(input.text.length, 100)
        input.insert(50, "\n")
        compare(input.text.length, 101)
        clickOn("remarkSubmit")
        var calls = Controller.callsOf(["setFavouriteRemark"])
        compare(calls.length, 1)
        compare(calls[0].split(",")[2].replace("\n", "").replace(")", "").length, 100)
    }

    function test_remark_of_an_allow_list_entry() {
        openFavourites([line()], { getIsLogin: true })
        find("loader2").setSource("qrc:/Remark.qml", { planType: "whiteIPList", inputId: 9, lastText: "x" })
        tryCompare(find("loader2"), "status", Loader.Ready)
        var submit = find("remarkSubmit")
        var enabledDuringCall = null
        // The request waits for its answer: the button's state meanwhile is what counts.
        Controller.script({ remarkWhiteIpReq: function() { enabledDuringCall = submit.enabled } })
        clickOn("remarkSubmit")
        compare(Controller.callsOf(["remarkWhiteIpReq", "setFavouriteRemark"]), ["remarkWhiteIpReq(9,x)"])
        compare(enabledDuringCall, false)
        compare(dialog(), "")
    }

    function test_answers_data() {
        var rows = [
            { tag: "added", signal: "setFavouriteStatus", args: [true, "success"], toast: ["Favourite Success!", "收藏成功!"] },
            { tag: "added, answered in Chinese", signal: "setFavouriteStatus", args: [true, "成功"],
              toast: ["The IP address already exists", "收藏成功!"] },
            { tag: "already there", signal: "setFavouriteStatus", args: [true, "exist"],
              toast: ["The IP address already exists", "The IP address already exists"] },
            { tag: "add refused", signal: "setFavouriteStatus", args: [false, "error"],
              tips: ["set favour fail:error", "收藏失敗:error"] },
            { tag: "remark", signal: "setFavouriteRemarkStatus", args: [true, "success"],
              toast: ["remark Success!", "備註成功!"] },
            { tag: "remark refused", signal: "setFavouriteRemarkStatus", args: [false, "too long"],
              tips: ["set remark fail:too long", "備註失敗:too long"] },
            { tag: "removed", signal: "setDislikeStatus", args: [true, "success"], toast: ["Remove Success!", "移除成功!"] },
            { tag: "remove refused", signal: "setDislikeStatus", args: [false, "error"],
              tips: ["set dislike fail:error", "移除失敗:error"] },
            { tag: "list refreshed", signal: "getFavouriteListStatus", args: [true, "Refresh favouritelist success"],
              toast: ["Refresh favouritelist success", "Refresh favouritelist success"], reload: "getFavouriteInfo()" },
            { tag: "unlimited list refreshed", signal: "getFavouriteUnlimitListStatus", unlimit: true,
              args: [false, "bad"], toast: ["bad", "bad"], reload: "getFavouriteUnlimitInfo()" }
        ]
        var table = []
        for (var lang = 0; lang < 2; ++lang)
            for (var i = 0; i < rows.length; ++i) {
                var r = Object.assign({}, rows[i])
                r.tag = rows[i].tag + (lang ? " (zh)" : " (en)")
                r.lang = lang
                table.push(r)
            }
        return table
    }
    function test_answers(data) {
        openFavourites([line()], { getIsLogin: true }, data.unlimit)
        chooseLanguage(data.lang)
        find("tipsText").text = ""
        Controller.clearCalls()
        Controller[data.signal].apply(null, data.args)
        if (data.toast)
            compare(toast(), data.toast[data.lang])
        if (data.tips) {
            compare(dialog(), "qrc:/Tips.qml")
            compare(win.tips, data.tips[data.lang])
        }
        if (data.reload)
            compare(Controller.callsOf(["getFavouriteInfo", "getFavouriteUnlimitInfo"]), [data.reload])
    }

    function test_list_answer_on_another_tab_keeps_quiet() {
        openFavourites([], {})
        clickOn("todayListBtn")
        find("noDataTipRect").visible = false
        find("tipsText").text = ""
        Controller.getFavouriteListStatus(true, "Refresh favouritelist success")
        compare(find("noDataTipRect").visible, false)
        compare(toast(), "")
    }

    function test_pictures_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_pictures(data) {
        var lines = [line({ qRemark: "office:a|b 備註 of a long remark" }), line({ qIp: "198.51.100.9", qBindTime: 0, qOnLine: false }),
                     line({ qIp: "192.0.2.1", qIsExpired: true, qCity: "", qState: "" })]
        openFavourites(lines, { getIsLogin: true })
        chooseLanguage(data.index)
        mouseMove(cell(0, "favouriteRemark"), 2, 2)
        tryCompare(cell(0, "favouriteRemarkTip"), "visible", true)
        picture("favourites-" + data.tag + "-socks5.png")
        mouseClick(cell(0, "favouriteRemarkBtn"), 8, 8)
        tryCompare(find("loader2"), "status", Loader.Ready)
        picture("favourites-" + data.tag + "-remark.png")
        find("loader2").source = ""
        win.planPage = "unlimit"
        wait(50)
        picture("favourites-" + data.tag + "-unlimited.png")
    }
}
