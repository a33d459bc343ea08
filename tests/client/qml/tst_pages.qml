import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.UpdateInfo 1.0

// The account, message, update, feedback and first-run guide pages in the real main window,
// against the controller stub.
TestCase {
    id: testCase
    name: "Pages"

    property var win: null
    property var switchEvents: []

    function open(returns) {
        Controller.reset()
        Controller.script(returns || {})
        var component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
        switchEvents = []
        win.localProxySwitch.connect(function(on) { switchEvents = switchEvents.concat([on]) })
        quickTool.setRootObjet(win)
    }
    function startUp() {
        Controller.uiFinished()
        Controller.clearCalls()
    }
    function cleanup() {
        quickTool.setRootObjet(null)
        if (win)
            win.destroy()
        win = null
        UserInfo.reset()
        UpdateInfo.reset()
        wait(0)
    }
    // Delegates have no object parent: the search goes down the items first.
    function find(name, from) {
        var item = findChild(from || win.contentItem, name) || (from ? null : findChild(win, name))
        verify(item !== null, "no object named " + name)
        return item
    }
    function clickOn(name, from) {
        wait(20)
        var item = find(name, from)
        mouseClick(item, item.width / 2, item.height / 2)
    }
    function dialog() { return "" + find("loader2").source }
    Component {
        id: messageComponent
        QtObject {
            property int qId
            property string qTitle
            property bool qRead
            property int qCreateTime
            property string qContent
        }
    }
    function message(id, title, read, created, content) {
        return messageComponent.createObject(testCase, { qId: id, qTitle: title, qRead: read, qCreateTime: created,
                                                         qContent: content || "" })
    }

    // ---- account ----

    function test_account_handlers_data() {
        return [
            { tag: "signed in, check passed", signal: "loginStatus", args: [true, ""], check: true, login: true,
              dialog: "", tips: "", name: "demo", ipNums: "100", switched: [true], signedIn: true },
            { tag: "signed in, no check", signal: "loginStatus", args: [true, ""], check: undefined,
              dialog: "", tips: "", name: "demo", ipNums: "100", switched: [], signedIn: true },
            { tag: "sign-in refused", signal: "loginStatus", args: [false, "bad password"],
              dialog: "qrc:/Tips.qml", tips: "login fail:bad password", name: "--", switched: [] },
            { tag: "token refresh refused while signed in", signal: "loginStatus", args: [false, "expired"], login: true,
              dialog: "qrc:/Login.qml", tips: "login fail:expired", name: "--", switched: [] },
            { tag: "sign-in timeout", signal: "loginTimeout", args: [],
              dialog: "qrc:/Tips.qml", tips: "login timeout,please retry login", name: "--", switched: [] },
            { tag: "signed out", signal: "loginOutStatus", args: [true, ""], signedInBefore: true,
              dialog: "qrc:/Login.qml", tips: "", name: "--", ipNums: "--", switched: [false], emptied: true },
            { tag: "sign-out refused", signal: "loginOutStatus", args: [false, "busy"], login: true,
              dialog: "qrc:/Tips.qml", tips: "log out fail:busy", name: "--", switched: [] },
            { tag: "ip count refused on its tab", signal: "getUserIpNumsStatus", args: [false, "no"], tab: "socks5",
              dialog: "qrc:/Tips.qml", tips: "get user ip nums fail:no", name: "--", switched: [] },
            { tag: "ip count refused on another tab", signal: "getUserIpNumsStatus", args: [false, "no"], tab: "isp",
              dialog: "qrc:/Login.qml", tips: "", name: "--", switched: [] },
            { tag: "expiry refused on its tab", signal: "getUserExpTimeStatus", args: [false, "no"], tab: "unlimit",
              dialog: "qrc:/Tips.qml", tips: "get user expire time fail:no", name: "--", switched: [] },
            { tag: "expiry refused on another tab", signal: "getUserExpTimeStatus", args: [false, "no"], tab: "socks5",
              dialog: "qrc:/Login.qml", tips: "", name: "--", switched: [] },
            { tag: "traffic refused on its tab", signal: "getUserFlowStatus", args: [false, "no"], tab: "resid",
              dialog: "qrc:/Tips.qml", tips: "get user flow fail:no", name: "--", switched: [] }
        ]
    }
    // The SOCKS5 balance reads "******" until the first sign-in and "--" after a sign-out.
    function test_balance_before_the_first_sign_in() {
        open()
        startUp()
        compare(find("balanceText").text, "******")
        UserInfo.userName = "demo"
        UserInfo.ipNums = 100
        Controller.loginStatus(true, "")
        compare(find("balanceText").text, "100")
        Controller.loginOutStatus(true, "")
        compare(find("balanceText").text, "--")
    }

    function test_account_handlers(data) {
        open({ getIsLogin: !!data.login })
        startUp()
        UserInfo.userName = "demo"
        UserInfo.email = "demo@example.test"
        UserInfo.ipNums = 100
        UserInfo.ispTotal = 4
        win.isCheck = data.check
        if (data.tab)
            win.planPage = data.tab
        if (data.signedInBefore) {
            Controller.loginStatus(true, "")
            win.todayListModel = [1]
            win.favouriteListModel = [1]
            win.ispListModel = [1]
            win.allowListModel = [1]
            switchEvents = []
        }
        find("loader2").source = "qrc:/Login.qml"
        Controller[data.signal].apply(null, data.args)
        compare(dialog(), data.dialog)
        compare(win.tips, data.tips)
        compare(win.accountName, data.name)
        if (data.ipNums !== undefined)
            compare(win.accountIpNums, data.ipNums)
        compare(switchEvents, data.switched)
        compare(find("loginBtn").visible, !data.signedIn)
        compare(find("accountBtn").visible, !!data.signedIn)
        if (data.emptied)
            compare([win.todayListModel, win.favouriteListModel, win.ispListModel, win.allowListModel], [[], [], [], []])
    }

    function test_expiry_sets_the_unlimited_validity_data() {
        return [
            { tag: "no expiry", expire: "*************", valid: false },
            { tag: "an expiry", expire: "2027-01-01 10:00", valid: true }
        ]
    }
    function test_expiry_sets_the_unlimited_validity(data) {
        open()
        startUp()
        UserInfo.expireStr = data.expire
        Controller.loginStatus(true, "")
        compare(win.isS5UnlimitValid, data.valid)
        compare(win.accountExpire, data.expire)
        win.isS5UnlimitValid = !data.valid
        Controller.getUserExpTimeStatus(true, "Please recharge")
        compare(win.isS5UnlimitValid, data.valid)
        compare(dialog(), "")
    }

    function test_login_dialog_data() {
        return [
            { tag: "both fields", name: "demo", password: "pw", calls: ["login(demo,pw)"] },
            { tag: "empty password", name: "demo", password: "", calls: [] },
            { tag: "empty name", name: "", password: "pw", calls: [] }
        ]
    }
    function test_login_dialog(data) {
        open()
        startUp()
        UserInfo.userName = "stored"
        UserInfo.password = "secret"
        find("loader2").source = "qrc:/Login.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        var name = find("loginName"), password = find("loginPassword")
        // The dialog opens with the stored account.
        compare([name.text, password.text], ["stored", "secret"])
        compare(password.echoMode, TextInput.Password)
        name.text = data.name
        password.text = data.password
        clickOn("loginSubmit")
        keyClick(Qt.Key_Return)
        var expected = data.calls.length ? data.calls.concat(data.calls) : []
        compare(Controller.callsOf(["login"]), expected)
        compare(dialog(), "qrc:/Login.qml")
        clickOn("loginSignUp")
        compare(Controller.callsOf(["jumpUrl"]), ["jumpUrl(https://www.example.test/reg,false)"])
        keyClick(Qt.Key_Escape)
        compare(dialog(), "")
    }

    function test_log_in_and_out_buttons_data() {
        return [
            { tag: "header signed out", signedIn: false, button: "loginBtn", dialog: "qrc:/Login.qml", calls: [] },
            { tag: "popup signed in", signedIn: true, button: "popupLogOut", dialog: "", calls: ["loginOut()"] },
            { tag: "popup after the account went", signedIn: true, login: false, button: "popupLogOut",
              dialog: "qrc:/Login.qml", calls: [] }
        ]
    }
    function test_log_in_and_out_buttons(data) {
        open({ getIsLogin: data.login !== undefined ? data.login : data.signedIn })
        startUp()
        if (data.signedIn) {
            Controller.loginStatus(true, "")
            clickOn("accountBtn")
            tryCompare(find("accountPopup"), "opened", true)
        }
        clickOn(data.button)
        compare(dialog(), data.dialog)
        compare(Controller.callsOf(["loginOut"]), data.calls)
        if (data.signedIn)
            compare(find("accountPopup").visible, false)
    }

    function test_popup_recharge_links() {
        open({ getIsLogin: true })
        startUp()
        UserInfo.userName = "demo"
        Controller.loginStatus(true, "")
        clickOn("accountBtn")
        tryCompare(find("accountPopup"), "opened", true)
        compare(find("popupUserName").text, "demo")
        compare(find("popupBox_unlimit").visible, false)
        clickOn("popupRecharge_s5")
        clickOn("popupRecharge_isp")
        clickOn("popupRecharge_dc")
        compare(Controller.callsOf(["jumpUrl"]), ["jumpUrl(https://www.example.test/pricing/)",
            "jumpUrl(https://www.example.test/pricing/ISP)", "jumpUrl(https://www.example.test/pricing/DC)"])
    }

    // ---- messages ----

    function test_newest_row_teaser_data() {
        return [
            { tag: "unread, later run", read: false, firstRun: false, shown: true, text: "Sale" },
            { tag: "unread, first run", read: false, firstRun: true, shown: false, text: "Sale" },
            { tag: "read", read: true, firstRun: false, shown: false, text: "Read last news" }
        ]
    }
    function test_newest_row_teaser(data) {
        var list = [message(7, "Sale", data.read, 1700000000), message(6, "Older", false, 1690000000)]
        open({ getPublishMsgInfo: list, isFirstRunVer: data.firstRun })
        var teaser = find("publishInfoRect")
        tryCompare(teaser, "visible", data.shown)
        wait(50)
        compare(teaser.visible, data.shown)
        compare(find("publishNewestText").text, data.text)
    }

    function test_teaser_buttons_data() {
        return [
            { tag: "got it", button: "gotItLink", login: true, calls: ["setPublishShowTips(false)"], page: false, dialog: "" },
            { tag: "details signed in", button: "viewDetailsBtn", login: true, calls: ["getPublishMsgApiReq()"], page: true, dialog: "" },
            { tag: "details signed out", button: "viewDetailsBtn", login: false, calls: [], page: false, dialog: "qrc:/Login.qml" }
        ]
    }
    function test_teaser_buttons(data) {
        open({ getIsLogin: data.login, getPublishShowTips: true })
        startUp()
        Controller.publishMsgStatus(true, "")
        var teaser = find("publishInfoRect")
        tryCompare(teaser, "opened", true)
        clickOn(data.button)
        compare(Controller.callsOf(["setPublishShowTips", "getPublishMsgApiReq"]), data.calls)
        compare(find("publishView").visible, data.page)
        compare(dialog(), data.dialog)
        if (data.login)
            tryCompare(teaser, "visible", false)
    }

    function test_bulletin_page() {
        var notices = [message(3, "Notice", false, 1700000000, "<b>bold</b> <a href='https://www.example.test/pricing'>buy</a>")]
        var system = [message(9, "S5-API Extraction Notification", false, 1700003600, "2 lines")]
        open({ getPublishMsgInfo: notices, getSystemNotifyInfo: system, getIsLogin: true })
        startUp()
        clickOn("notifyRect")
        var page = find("publishView")
        verify(page.visible)
        clickOn("bulletinRow_0")
        compare(find("publishTime").text, Qt.formatDateTime(new Date(1700000000 * 1000), "yyyy-MM-dd hh:mm:ss"))
        compare(find("contentArea").textFormat, TextEdit.RichText)
        verify(find("contentArea").text.indexOf("bold") >= 0)
        compare(Controller.callsOf(["setPublishReaded", "setSystemNotifyReaded"]), ["setPublishReaded(3)"])
        page.openLink("https://www.example.test/pricing?from=notice")
        page.openLink("https://blog.example.test/news")
        compare(Controller.callsOf(["jumpUrl"]), ["jumpUrl(https://www.example.test/pricing/)",
                                                  "jumpUrl(https://blog.example.test/news,false)"])
        // A system notice while the bulletins show tells of itself and leaves the list alone.
        Controller.s5ApiBindMsgStatus("S5-API Extraction Notification", "2 lines")
        compare(find("bulletinListView").count, 1)
        compare(find("publishNewestText").text, "S5-API Extraction Notification")
        tryCompare(find("publishInfoRect"), "opened", true)
        // The teaser sits over the page's top right until it is closed.
        keyClick(Qt.Key_Escape)
        tryCompare(find("publishInfoRect"), "visible", false)
        Controller.clearCalls()
        clickOn("systemBtn")
        compare(find("contentArea").length, 0)
        // The unread newest notice, now the first row, opens the teaser again.
        tryCompare(find("publishInfoRect"), "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(find("publishInfoRect"), "visible", false)
        clickOn("bulletinRow_0")
        clickOn("oneClickReadBtn")
        compare(Controller.callsOf(["setPublishReaded", "setSystemNotifyReaded", "setSystemNotifyReadedAll",
                                    "setPublishReadedAll"]), ["setSystemNotifyReaded(9)", "setSystemNotifyReadedAll()"])
        Controller.publishMsgStatus(false, "deal PublishMsg fail:down")
        compare(win.tips, "deal PublishMsg fail:down")
        compare(dialog(), "qrc:/Tips.qml")
        clickOn("tipsOk")
        clickOn("publishClose")
        verify(!page.visible)
    }

    function test_notification_area() {
        open()
        var area = find("notifyArea")
        verify(!area.visible)
        Controller.notifyMsgStatus(true, "")
        verify(!area.visible)
        Controller.notifyMsgStatus(true, "saved")
        verify(area.visible)
        compare(find("notifyText").text, "saved")
        // Inside the window, at its bottom right.
        compare([area.x + area.width, area.y + area.height], [find("bgRect").width - 10, find("bgRect").height - 10])
        clickOn("notifyArea")
        compare(find("notifyText").text, "")
        verify(!area.visible)
    }

    // ---- update ----

    function test_update_dialog_layouts_data() {
        return [
            { tag: "forced", need: true, force: true, update: true, cancel: false, text: "notes" },
            { tag: "optional", need: true, force: false, update: true, cancel: true, text: "notes" },
            { tag: "current", need: false, force: false, update: false, cancel: true,
              text: "The ORVANET you are currently using is the lastest version" }
        ]
    }
    function test_update_dialog_layouts(data) {
        open()
        startUp()
        UpdateInfo.isNeedUpdate = data.need
        UpdateInfo.forceUpdate = data.force
        UpdateInfo.desc = "notes"
        win.isCheckByUser = true
        Controller.updateStatus(data.need, "")
        var loader3 = find("loader3")
        compare("" + loader3.source, "qrc:/Update.qml")
        tryCompare(loader3, "status", Loader.Ready)
        compare(find("updateBtn").visible, data.update)
        compare(find("updateCancel").visible, data.cancel)
        compare(find("updateText").text, data.text)
        compare(win.updateMarkVisible, data.need)
        compare(switchEvents, data.need ? [false] : [])
        // The visible buttons sit centred.
        var row = find("updateBtn").parent
        compare(row.x + row.width / 2, row.parent.width / 2)
    }

    function test_update_check_at_start_opens_nothing() {
        open()
        startUp()
        Controller.updateStatus(false, "")
        compare("" + find("loader3").source, "")
        compare(win.updateMarkVisible, false)
    }

    function test_update_download() {
        open({ runProgrameByName: false })
        startUp()
        UpdateInfo.isNeedUpdate = true
        UpdateInfo.downUrl = "https://res.example.test/orv.deb"
        find("loader3").source = "qrc:/Update.qml"
        tryCompare(find("loader3"), "status", Loader.Ready)
        clickOn("updateBtn")
        compare(Controller.callsOf(["stopProxy", "downloadUpdateFile"]),
                ["stopProxy()", "downloadUpdateFile(https://res.example.test/orv.deb)"])
        verify(!find("updateBtn").visible && !find("updateCancel").visible)
        verify(find("updateProgress").visible)
        var reports = [[1, 3, "33%"], [2, 3, "67%"], [5, 0, "67%"], [5, -1, "67%"], [3, 3, "100%"]]
        for (var i = 0; i < reports.length; ++i) {
            Controller.sendDownloadUpdatePraProgress(reports[i][0], reports[i][1])
            compare(find("updatePercent").text, reports[i][2], "report " + i)
        }
        // A package that is not handed over leaves the client up and the dialog closable.
        Controller.sendDownloadFileSuccess()
        compare(Controller.callsOf(["runProgrameByName"]), ["runProgrameByName(ORV_S5_Proxy_temp.deb)"])
        compare(find("updateText").text, "The update package could not be handed to the installer.")
        verify(find("updateCancel").visible && !find("updateBtn").visible)
        Controller.sendDownloadFileFail("The downloaded update does not verify; it is not used.")
        compare(find("updateText").text, "The downloaded update does not verify; it is not used.")
        // The controller's English text, shown in the chosen language.
        var language = find("selectLangRect")
        language.comboxIndex = 1
        Controller.sendDownloadFileFail("The update download failed.")
        compare(find("updateText").text, "更新下載失敗。")
        language.comboxIndex = 0
        qmlLanguage.setLanguage(0)
        compare(find("updateText").text, "The update download failed.")
        clickOn("updateCancel")
        compare("" + find("loader3").source, "")
    }

    // A forced update cannot be refused: whatever ends its download, the dialog keeps the
    // progress bar and offers no button.
    function test_forced_update_failures_data() {
        return [
            { tag: "download fails", end: function() { Controller.sendDownloadFileFail("The update download failed.") },
              text: "The update download failed." },
            { tag: "installer refuses the package", end: function() { Controller.sendDownloadFileSuccess() },
              text: "The update package could not be handed to the installer." }
        ]
    }
    function test_forced_update_failures(data) {
        open({ runProgrameByName: false })
        startUp()
        UpdateInfo.isNeedUpdate = true
        UpdateInfo.forceUpdate = true
        find("loader3").source = "qrc:/Update.qml"
        tryCompare(find("loader3"), "status", Loader.Ready)
        verify(!find("updateCancel").visible)
        clickOn("updateBtn")
        Controller.sendDownloadUpdatePraProgress(1, 3)
        data.end()
        compare(find("updateText").text, data.text)
        verify(find("updateProgress").visible)
        compare(find("updatePercent").text, "33%")
        verify(!find("updateBtn").visible && !find("updateCancel").visible)
        compare("" + find("loader3").source, "qrc:/Update.qml")
    }

    // ---- feedback ----

    function openFeedback(returns) {
        open(returns)
        startUp()
        find("loader2").source = "qrc:/Feedback.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        return find("feedbackDialog")
    }
    function test_feedback_pictures_data() {
        return [
            { tag: "four at once", held: [], chosen: ["a", "b", "c", "d"], pictures: [],
              tips: "You have uploaded more than 3 pictures." },
            { tag: "two held, two more", held: ["a", "b"], chosen: ["c", "d"], pictures: ["a", "b"],
              tips: "You have uploaded more than 3 pictures." },
            { tag: "first too large", held: [], chosen: ["big", "a", "b"], pictures: ["a", "b"],
              tips: "If the image size exceeds 1MB, please re-select the image." },
            { tag: "exactly 1 MiB", held: [], chosen: ["edge"], pictures: ["edge"], tips: "" },
            { tag: "one byte more", held: [], chosen: ["over"], pictures: [], tips: "If the image size exceeds 1MB, please re-select the image." }
        ]
    }
    function test_feedback_pictures(data) {
        // Pictures that exist, so that the slots show them.
        var files = { a: "avatar", b: "bell", c: "logo", d: "mini", big: "close", edge: "nodata", over: "closeDefault" }
        function url(n) { return "qrc:/image/" + files[n] + ".png" }
        var sizes = { a: 2000, b: 3000, c: 4000, d: 5000, big: 2000000, edge: 1048576, over: 1048577 }
        var returns = {}
        for (var n in sizes)
            returns["getFileSize:" + url(n)] = sizes[n]
        var page = openFeedback(returns)
        page.pictures = data.held.map(url)
        page.addPictures(data.chosen.map(url))
        compare(page.pictures, data.pictures.map(url))
        var inner = find("loaderFeedback")
        compare("" + inner.source, data.tips === "" ? "" : "qrc:/Tips.qml")
        compare(win.tips, data.tips)
        // Its messages stay inside the feedback dialog.
        compare(dialog(), "qrc:/Feedback.qml")
        for (var slot = 0; slot < 3; ++slot)
            compare(find("feedbackRemove_" + slot).visible, slot < data.pictures.length)
    }

    function test_feedback_removing_slot_one() {
        var page = openFeedback()
        page.pictures = ["qrc:/image/avatar.png", "qrc:/image/bell.png", "qrc:/image/logo.png"]
        clickOn("feedbackRemove_0")
        compare(page.pictures, ["qrc:/image/bell.png", "qrc:/image/logo.png"])
        compare(find("feedbackSlot_0").picture, "qrc:/image/bell.png")
        verify(!find("feedbackRemove_2").visible)
    }

    function test_feedback_submit_data() {
        return [
            { tag: "signed out", login: false, category: true, email: "a@b.cd", problem: "slow",
              dialog: "qrc:/Login.qml", inner: "", toast: "Please log in first!", calls: [] },
            { tag: "no category yet", login: true, category: false, email: "a@b.cd", problem: "slow",
              dialog: "qrc:/Feedback.qml", inner: "qrc:/Tips.qml", toast: "", calls: [] },
            { tag: "no problem", login: true, category: true, email: "a@b.cd", problem: "",
              dialog: "qrc:/Feedback.qml", inner: "qrc:/Tips.qml", toast: "", calls: [] },
            { tag: "address without a dot", login: true, category: true, email: "a@bcd", problem: "slow",
              dialog: "qrc:/Feedback.qml", inner: "qrc:/Tips.qml", toast: "", calls: [] },
            { tag: "complete", login: true, category: true, email: "first.last+x@mail.example.com", problem: "slow",
              dialog: "qrc:/Feedback.qml", inner: "", toast: "",
              calls: ["getSuggestionBoxReq(first.last+x@mail.example.com,5,slow,qrc:/image/avatar.png)"] }
        ]
    }
    function test_feedback_submit(data) {
        var returns = { getIsLogin: data.login }
        if (data.category) {
            returns["getSuggestTypeList"] = ["Bug", "Idea"]
            returns["getSuggestTypeId"] = 5
        }
        var page = openFeedback(returns)
        compare(page.categoryId, data.category ? 5 : 0)
        compare(Controller.callsOf(["getSuggestionTypeReq"]), ["getSuggestionTypeReq()"])
        find("feedbackEmail").text = data.email
        find("feedbackProblem").text = data.problem
        page.pictures = ["qrc:/image/avatar.png"]
        clickOn("feedbackSubmit")
        compare(dialog(), data.dialog)
        if (data.dialog === "qrc:/Feedback.qml")
            compare("" + find("loaderFeedback").source, data.inner)
        compare(find("tipsText").text, data.toast)
        compare(Controller.callsOf(["getSuggestionBoxReq"]), data.calls)
    }

    function test_feedback_email_pattern_data() {
        return [
            { tag: "dotted name", text: "first.last@example.com", acceptable: true, red: false },
            { tag: "plus", text: "me+tag@mail.example.org", acceptable: true, red: false },
            { tag: "no dot in the domain", text: "me@example", acceptable: false, red: true },
            { tag: "no at", text: "me.example.com", acceptable: false, red: true }
        ]
    }
    function test_feedback_email_pattern(data) {
        openFeedback()
        var field = find("feedbackEmail")
        field.text = data.text
        var input = null
        for (var i = 0; i < field.children.length; ++i)
            if (field.children[i].acceptableInput !== undefined)
                input = field.children[i]
        compare(input.acceptableInput, data.acceptable)
        compare(Qt.colorEqual(field.color, "#ff5764"), data.red)
    }

    function test_feedback_answers() {
        openFeedback({ getIsLogin: true, getSuggestTypeList: ["Bug"] })
        clickOn("feedbackCopy")
        compare(Controller.callsOf(["Clipboard.setText"]), ["Clipboard.setText(support@example.test)"])
        Controller.getSuggestBoxStatus(true, "")
        compare(dialog(), "")
        compare(find("tipsText").text, "feedback success!")
        find("loader2").source = "qrc:/Feedback.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        Controller.getSuggestTypeStatus(false, "types down")
        compare(dialog(), "qrc:/Tips.qml")
        compare(win.tips, "types down")
    }

    // A token renewal is a full sign-in in the background: its answer closes the sign-in dialog
    // only, never a dialog the user is typing in.
    function test_feedback_stays_open_across_a_token_renewal() {
        var page = openFeedback({ getIsLogin: true, getSuggestTypeList: ["Bug"] })
        find("feedbackEmail").text = "me@example.com"
        find("feedbackProblem").text = "The list is slow since noon."
        Controller.loginStatus(true, "")
        wait(50)
        compare(dialog(), "qrc:/Feedback.qml")
        compare(find("feedbackDialog"), page)
        compare(find("feedbackEmail").text, "me@example.com")
        compare(find("feedbackProblem").text, "The list is slow since noon.")
        find("loader2").source = "qrc:/Login.qml"
        tryCompare(find("loader2"), "status", Loader.Ready)
        Controller.loginStatus(true, "")
        compare(dialog(), "")
    }

    // ---- first-run guide ----

    function test_guide_steps_data() {
        return [
            { tag: "s5", steps: [
                ["topSwitchRect", 420, 157, "up", 6], ["s5walletRect", 420, 157, "up", 14],
                ["selectLangRect", 398, 157, "up", 14], ["notifyRect", 398, 157, "up", 14],
                ["loginRect", 372, 157, "up", 14], ["searchRect", 398, 157, "up", 14],
                ["bottomRect", 626, 203, "down", 14], ["leftOperRect", 520, 182, "left", 14],
                ["updateRect", 308, 112, "left", 4]] },
            { tag: "isp", steps: [["ispOperRect", 552, 140, "up", 14], ["allowIpRect", 460, 132, "up", 14],
                                  ["ispListBtnRect", 318, 140, "left", 14]] },
            { tag: "dc", steps: [["allowIpRect", 460, 132, "up", 14]] }
        ]
    }
    function test_guide_steps(data) {
        open()
        startUp()
        win.showGuide(data.tag)
        var guide = find("userGuide")
        compare(guide.page, data.tag)
        compare(guide.count, data.steps.length)
        for (var i = 0; i < data.steps.length; ++i) {
            var step = find("guideStep_" + i, guide)
            var s = data.steps[i]
            compare([step.targetObjectName, step.desWidth, step.desHeight, step.arrowType, step.dashGap], s)
            compare(step.visible, i === 0)
        }
        compare(find("guideText", find("guideStep_0", guide)).text.length > 10, true)
    }

    function test_guide_step_frames_its_target() {
        open()
        startUp()
        win.showGuide("s5")
        var guide = find("userGuide")
        var lang = find("selectLangRect")
        var at = lang.mapToItem(null, 0, 0)
        var step = find("guideStep_2", guide)
        compare([step.target.x, step.target.y, step.target.width, step.target.height], [at.x, at.y, lang.width, lang.height])
        var frame = find("guideFrame", step)
        compare([frame.x, frame.y, frame.width, frame.height], [at.x - 14, at.y - 14, lang.width + 28, lang.height + 28])
        var callout = find("guideCallout", step)
        compare(callout.y, at.y + lang.height + 14 + 10)
        // The SOCKS5 bar's balance.
        var wallet = find("balanceBox")
        var w = wallet.mapToItem(null, 0, 0)
        var walletStep = find("guideStep_1", guide)
        compare([walletStep.target.x, walletStep.target.y, walletStep.target.width], [w.x, w.y, wallet.width])
    }

    function test_guide_finishing_data() {
        return [
            { tag: "skip at step 1 signed out", nexts: 0, login: false, signIn: true },
            { tag: "all nine steps signed in", nexts: 9, login: true, signIn: false }
        ]
    }
    function test_guide_finishing(data) {
        open({ "getFirstRun:s5": true, getIsLogin: data.login })
        Controller.uiFinished()
        compare(win.isHelpNotShow, false)
        var guide = find("userGuide")
        Controller.clearCalls()
        for (var i = 0; i < data.nexts; ++i) {
            if (i < data.nexts - 1)
                compare(guide.currentIndex, i)
            clickOn("guideNext", find("guideStep_" + i, guide))
        }
        if (data.nexts === 0)
            clickOn("guideSkip", find("guideStep_0", guide))
        tryCompare(win, "helpTotal", 1)
        // The start-up checks the guide stood in for run first, with their two waits.
        compare(Controller.callsOf(["setFirstRun", "qmlSleep"]),
                data.signIn ? ["setFirstRun(s5)", "qmlSleep(2)", "qmlSleep(2)", "qmlSleep(2)"]
                            : ["setFirstRun(s5)", "qmlSleep(2)", "qmlSleep(2)"])
        compare(dialog(), data.signIn ? "qrc:/Login.qml" : "")
        compare(find("tipsText").text, data.signIn ? "Please log in first!" : "")
        wait(0)
        compare(findChild(win, "userGuide"), null)
    }

    // The guide stood in for the start-up's checks: its end runs them, with their waits, before
    // the sign-in dialog, so that the environment check's pass lets the sign-in start the proxy.
    function test_guide_end_runs_the_start_checks_once_data() {
        return [{ tag: "skipped", nexts: 0 }, { tag: "finished", nexts: 9 },
                { tag: "skipped while the start-up still runs", nexts: 0, starting: true },
                { tag: "skipped while the start-up still runs, signed in meanwhile", nexts: 0, starting: true,
                  signedIn: true }]
    }
    function test_guide_end_runs_the_start_checks_once(data) {
        open({ "getFirstRun:s5": true, getIsLogin: false })
        Controller.uiFinished()
        // A loaded machine: the guide ends inside the start-up sequence's own waits.
        if (data.starting)
            win.qmlStatus = 0
        var guide = find("userGuide")
        var checks = ["checkUpdate", "checkIp", "getS5PlanReq", "qmlSleep", "setFirstRun"]
        compare(Controller.callsOf(["checkUpdate", "checkIp", "getS5PlanReq"]), [])
        Controller.clearCalls()
        for (var i = 0; i < data.nexts; ++i)
            clickOn("guideNext", find("guideStep_" + i, guide))
        if (data.nexts === 0)
            clickOn("guideSkip", find("guideStep_0", guide))
        tryCompare(win, "helpTotal", 1)
        compare(Controller.callsOf(checks), ["setFirstRun(s5)", "checkUpdate()", "qmlSleep(2)", "checkIp()",
                                             "qmlSleep(2)", "getS5PlanReq()", "qmlSleep(2)"])
        if (data.starting) {
            compare(dialog(), "")
            if (data.signedIn)
                Controller.script({ getIsLogin: true })
            win.qmlStatus = 1
        }
        compare(dialog(), data.signedIn ? "" : "qrc:/Login.qml")
        // A later guide (the ISP tab's) stood in for nothing.
        Controller.clearCalls()
        wait(0)
        win.showGuide("isp")
        clickOn("guideSkip", find("guideStep_0", find("userGuide")))
        tryCompare(win, "helpTotal", 2)
        compare(Controller.callsOf(["checkUpdate", "checkIp", "getS5PlanReq"]), [])
    }

    function test_guide_done_after_three() {
        open({ getIsLogin: true })
        startUp()
        var names = ["s5", "isp", "dc"]
        for (var i = 0; i < names.length; ++i) {
            win.showGuide(names[i])
            clickOn("guideSkip", find("guideStep_0", find("userGuide")))
            wait(0)
        }
        compare(Controller.callsOf(["setFirstRun"]),
                ["setFirstRun(s5)", "setFirstRun(isp)", "setFirstRun(dc)", "setFirstRun(GuideDone)"])
    }

    function test_update_timeout_shows_a_due_guide() {
        open({ "getFirstRun:s5": true })
        win.qmlStatus = 1
        Controller.updateTimeout()
        verify(findChild(win, "userGuide") !== null)
        compare(win.isHelpNotShow, false)
    }
}
