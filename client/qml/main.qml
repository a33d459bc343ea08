import QtQuick 2.15
import QtQuick.Window 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.UpdateInfo 1.0
import Qt.ToastByWinRT 1.0
import QM.utility 1.0
import "controls"
import "pages"

// The main window: the frame every feature page runs in. The feature pages reach it through the
// ids and shared properties below; the lists, bars and dialogs themselves belong to the features.
Window {
    id: mainWindow
    objectName: "mainWindow"
    visible: true
    title: qsTr("Orvanet Proxy") + qmlLanguage.emptyString
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    // The main routine places it on its screen (centred on the available area).
    width: 1408
    height: 870
    color: "transparent"

    // ---- shared selection and state, read and written by the feature pages ----
    property string tips: ""
    property string selectSn: "0"
    property string selectServer: "0"
    property string selectArea: "0"
    property string selectIp: "0"
    property string selectSessionId: "0"
    property string selectRegion: "0"
    property int selectIndex: 0
    property string selectCountry: ""
    property string selectState: ""
    property string selectCity: ""
    property string selectPoolTag: ""
    property int selectDuration: 0
    property int selectExpire: 0
    property string selectISPRegion: ""
    property string selectDayType: ""
    property string selectIspType: ""
    property string selectDCRegion: ""
    property string selectDayTypeDC: ""
    property bool isToday: false
    property bool isRecharge: false
    property int getLineNum: 100
    property string $ip_port: Controller.getLocalIp() + ":" + Controller.getLocalPort()
    property string text_NoBalance: qsTr("check balance error") + qmlLanguage.emptyString
    property string text_Replace: qsTr("Replace") + qmlLanguage.emptyString
    property int qmlStatus: 0
    property bool isHelpNotShow: true
    property bool isHelpIspNotShow: true
    property bool isHelpDcNotShow: true
    property int helpTotal: 0
    property bool isCheckByUser: false
    property var isCheck
    property bool isS5UnlimitValid: false

    // ---- what the frame hands to the feature bars and lists, and reads back from them ----
    // The plan page on show: "socks5", "unlimit", "resid", "isp", "dc", "price", "setting".
    property string planPage: "socks5"
    // The filter bars write their values here; the frame fetches with them.
    property var s5Filter: ({ country: "", state: "", city: "", postal: "", isp: "", startIp: "", endIp: "" })
    property var todayFilter: ({ country: "", state: "", city: "", bindType: "", startIp: "", endIp: "" })
    property string checkUrlText: ""
    property var asnEntries: []
    property var proxyListModel: []
    property var todayListModel: []
    property var favouriteListModel: []
    property var ispProxyListModel: []
    property var ispListModel: []
    property var dcListModel: []
    property var allowListModel: []
    property var programListModel: []
    property var ispRegionEntries: []
    property var ispDurationEntries: []
    property var ispTypeEntries: []
    // "--" until the ISP bar first sets it.
    property string ispBalanceText: "--"
    property var dcRegionEntries: []
    property var dcDurationEntries: []
    // The DC bar's count: "--" until first set, then the rows shown.
    property var dcCount: "--"
    property int dcCountAll: 0
    property bool updateMarkVisible: false

    // ---- the account as the header, its popup and the information bars show it ("--" while
    //      signed out); the bars run their refresh pictures while these flags are set ----
    property string accountName: "--"
    property string accountEmail: "--"
    // "******" until the first sign-in, "--" after a sign-out.
    property string accountIpNums: "******"
    property string accountIspNums: "--"
    property string accountDcNums: "--"
    property string accountExpire: "--"
    property string flowExpire: "--"
    property string flowBalance: "--"
    property bool ipNumsRefreshing: false
    property bool expireRefreshing: false
    property bool flowRefreshing: false
    property bool ispNumsRefreshing: false
    // The SOCKS5, ISP and datacenter pages' local-proxy switches follow this.
    signal localProxySwitch(bool on)
    // The state the three switch copies draw: each binds its checked to it and calls
    // clickLocalProxy() on a click. Only a change while isCheck is true acts on the engine.
    property bool localProxyOn: false
    onLocalProxySwitch: localProxyOn = on
    onLocalProxyOnChanged: if (isCheck === true) localProxyChanged()
    function clickLocalProxy() {
        if (isCheck === true)
            localProxyOn = !localProxyOn
    }
    function localProxyChanged() {
        if (localProxyOn && Controller.getIsLogin()) {
            noDataTipRectId.visible = false
            // The engine first: the lists asked for are answered into the lists its start reads
            // back from their files, never into the emptied ones of before the start.
            if (startProxyInt === 1)
                Controller.startProxyV2()
            else
                Controller.startProxy()
            Controller.getFavouriteList()
            Controller.getTodayList("0")
            Controller.getISPOrderList()
            Controller.getDCTodayList()
            Controller.getWhiteListReq()
        } else if (localProxyOn) {
            loader2Id.source = "qrc:/Login.qml"
            // Runs this function again, switched off.
            localProxyOn = false
            toastWarningBound(function() { return qsTr("Please log in first!") })
        } else {
            stopEngine()
            clearProgramIp()
            showPlanLists()
        }
    }
    function stopEngine() {
        if (startProxyInt === 1)
            Controller.stopProxyV2()
        else
            Controller.stopProxy()
    }
    // The SOCKS5 pages show the lists as the controller holds them now: the engine's stop empties
    // them and releases their lines, a freed port leaves its lines unbound.
    function showPlanLists() {
        proxyListModel = planLineList(planPage)
        todayListModel = planTodayList(planPage)
        favouriteListModel = planFavouriteList(planPage)
        if (!isSocks5PlanPage(planPage))
            return
        showNoDataForSocks5Entry()
    }
    // The lists of a SOCKS5 plan's page as the controller holds them now (the SOCKS5 ones for
    // any other page).
    function sameNames(shown, names) {
        if (!shown || shown.length !== names.length)
            return false
        for (var i = 0; i < names.length; ++i)
            if (shown[i] !== names[i])
                return false
        return true
    }
    function isSocks5PlanPage(page) { return ["socks5", "resid", "unlimit"].indexOf(page) >= 0 }
    function planLineList(page) {
        return page === "unlimit" ? Controller.getProxyServerUnlimitInfoList()
             : page === "resid" ? Controller.getTodayS5ResidProxyServerInfo() : Controller.getProxyServerInfo()
    }
    function planTodayList(page) {
        return page === "unlimit" ? Controller.getTodayS5UnlimitProxyServerInfo()
             : page === "resid" ? Controller.getTodayS5ResidProxyServerInfo() : Controller.getTodayProxyServerInfo()
    }
    function planFavouriteList(page) {
        return page === "unlimit" ? Controller.getFavouriteUnlimitInfo()
             : page === "resid" ? Controller.getFavouriteResidInfo() : Controller.getFavouriteInfo()
    }
    // After a bind from a row: the page's line list and favourites read again.
    function reloadPlanLists(page) {
        if (!isSocks5PlanPage(page))
            return
        proxyListModel = planLineList(page)
        favouriteListModel = planFavouriteList(page)
        // A bind takes its line out of the line list: the last one leaves the list empty.
        if (page === planPage)
            showNoDataForSocks5Entry()
    }
    function showNoDataForSocks5Entry() {
        if (proxyListBtnId.checked)
            showNoDataWhenEmpty(proxyListModel)
        else if (todayListBtnId.checked)
            showNoDataWhenEmpty(todayListModel)
        else if (favouriteBtnId.checked)
            showNoDataWhenEmpty(favouriteListModel)
    }
    property alias listLoadingVisible: listLoadingId.visible
    // The row menu's range entry shows it; the settings page sets it after a range change.
    property string rowMenuRangeText: ""
    // The check-URL bar's history; the port chooser reloads it after a bind with proxy check.
    property var checkUrlHistory: []
    // The public IP the environment check found, as the SOCKS5 and ISP bars show it (red after a
    // failed check), and the datacenter bar's copy; the bars' Check buttons call checkEnvironment.
    property string currentIpText: "---.---.---.---"
    property color currentIpColor: "#242634"
    property string dcCurrentIpText: "---.---.---.---"
    property color dcCurrentIpColor: "#242634"
    property bool checkIpLoading: false
    function checkEnvironment() {
        checkIpLoading = true
        isCheckByUser = true
        Controller.checkIp()
    }
    // The search bar and the check-URL bar above the SOCKS5 lists; the lists start below them.
    readonly property int proxyListTop: searchBarId.height + 10 + checkUrlBarId.height + 10
    readonly property int todayListTop: searchBarId.height + 10

    // The filter bars restore their remembered values and close their popups on these.
    signal restoreFilters(string view)
    // The ISP bar starts its balance animation; the static-IP bars empty their selectors.
    signal ispBalanceAnimation()
    signal clearStaticIpSelectors()

    // ---- dialogs ----
    // The frame opens no dialog while the start-up sequence runs; one asked for then (a guide
    // skipped early, the start-up's own check) opens once the sequence has run, the sign-in
    // only if no sign-in came meanwhile.
    property string dialogAfterStart: ""
    function openDialogAfterStart(url) {
        if (qmlStatus === 0)
            dialogAfterStart = url
        else
            loader2Id.source = url
    }
    onQmlStatusChanged: {
        if (qmlStatus === 0 || dialogAfterStart === "")
            return
        var url = dialogAfterStart
        dialogAfterStart = ""
        if (url !== "qrc:/Login.qml" || !Controller.getIsLogin())
            loader2Id.source = url
    }
    function loadComponent(url) {
        if (loader2Id.status !== Loader.Ready && loader2Id.item === null) {
            loader2Id.source = url
        } else {
            console.log("loadComponent: a dialog is open, not loading", url)
        }
    }
    function applyOverlay(dialogSource) {
        var open = ("" + dialogSource) !== ""
        wholeBlackRectId.visible = open || advertisingShown
        bgRectId.enabled = !open
    }
    // The start-up advertisement is shown from its first picture until it is clicked or closed.
    property bool advertisingShown: false
    onAdvertisingShownChanged: applyOverlay(loader2Id.source)
    // A shown picture's link, through the one way to the browser; a position with no picture
    // opens nothing.
    function openAdvertisement(kind, index) {
        var link = Controller.searchClientSourceImgUrl(kind, index)
        if (link !== "")
            Controller.jumpUrl(link)
    }

    // ---- the toast ----
    function showToast(text, warning) {
        tipsTextId.text = text
        if (warning) {
            tipsTextId.color = "#ff5764"
            tipsImgId.source = "qrc:/image/icon_xiaotishi.png"
            tipsRectId.color = "#FFEAEC"
        }
        opacityAnimatorId.start()
    }
    // A toast or a message whose text follows the language: textOf returns the page's qsTr text.
    function toastBound(textOf) {
        tipsTextId.text = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        opacityAnimatorId.start()
    }
    function showTipsBound(textOf) {
        tips = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
        loader2Id.source = "qrc:/Tips.qml"
    }
    // The toast's warning look, for a refusal; it returns to the success look when the toast ends.
    function toastWarningBound(textOf) {
        tipsTextId.color = "#ff5764"
        tipsImgId.source = "qrc:/image/icon_xiaotishi.png"
        tipsRectId.color = "#FFEAEC"
        toastBound(textOf)
    }
    function pleaseLogIn() {
        openDialogAfterStart("qrc:/Login.qml")
        toastWarningBound(function() { return qsTr("Please log in first!") })
    }

    // ---- the first-run guide ----
    function showGuide(page) {
        var component = Qt.createComponent("qrc:/UserGuide.qml")
        if (component.status !== Component.Ready) {
            console.log("first-run guide not available for", page, component.errorString())
            return
        }
        var guide = component.createObject(mainWindow.contentItem, { page: page })
        guide.wizardFinished.connect(function() { guideFinished(guide) })
    }
    // The update check, the environment check and the plan request of the start-up, with its
    // waits. The environment check's pass is what lets a sign-in switch the proxy on.
    function runStartChecks() {
        startChecksPending = false
        Controller.checkUpdate()
        Controller.qmlSleep(2)
        Controller.checkIp()
        Controller.qmlSleep(2)
        Controller.getS5PlanReq()
    }
    // The first-run guide stood in for them at start: they run once when it ends.
    property bool startChecksPending: false
    function guideFinished(guide) {
        var name = guide.page
        guide.destroy()
        console.log("guide finished:", name)
        Controller.setFirstRun(name)
        helpTotal += 1
        if (startChecksPending)
            runStartChecks()
        if (!Controller.getIsLogin()) {
            Controller.qmlSleep(2)
            pleaseLogIn()
        }
        if (helpTotal === 3)
            Controller.setFirstRun("GuideDone")
    }

    // ---- tabs and navigation ----
    function staticEntryChosen() {
        return ipAllowlistBtnId.checked || ispListBtnId.checked || ispProxyListBtnId.checked || dcListBtnId.checked
    }
    // Choosing an entry runs its action, also when it is chosen already.
    function chooseNav(entry) {
        if (entry.checked)
            navAction(entry)
        else
            entry.checked = true
    }
    function fetchS5Lines(planType) {
        listLoadingId.visible = true
        if (planType === undefined)
            Controller.getLineList(s5Filter.country, s5Filter.state, s5Filter.city, s5Filter.postal,
                                   s5Filter.isp, s5Filter.startIp, s5Filter.endIp, getLineNum)
        else
            Controller.getLineList(s5Filter.country, s5Filter.state, s5Filter.city, s5Filter.postal,
                                   s5Filter.isp, s5Filter.startIp, s5Filter.endIp, getLineNum, planType)
    }
    // Rows and headers that views make for new models are evaluated with no translation
    // installed: the language is applied again so that in Chinese they show it (in English the
    // switch finds nothing to change and evaluates nothing).
    function translateNewItems() { qmlLanguage.setLanguage(langComboxId.comboxIndex) }
    // The notice stands in place of an empty list: a list with rows never shows under it, even
    // when the entry left before had none.
    function showNoDataWhenEmpty(list) {
        noDataTipRectId.visible = !list || list.length === 0
    }
    function socks5Like(unlimit) {
        Controller.setCurrentPage(unlimit ? "unlimit" : "socks5")
        todayListModel = unlimit ? Controller.getTodayS5UnlimitProxyServerInfo() : Controller.getTodayProxyServerInfo()
        favouriteListModel = unlimit ? Controller.getFavouriteUnlimitInfo() : Controller.getFavouriteInfo()
        noDataTipRectId.visible = false
        if (proxyListBtnId.checked)
            loadProxyList(unlimit)
        if (staticEntryChosen())
            chooseNav(proxyListBtnId)
        if ((todayListBtnId.checked && todayListModel.length === 0)
                || (favouriteBtnId.checked && favouriteListModel.length === 0))
            noDataTipRectId.visible = true
    }
    function loadProxyList(unlimit) {
        proxyListModel = unlimit ? Controller.getProxyServerUnlimitInfoList() : Controller.getProxyServerInfo()
        if (proxyListModel.length === 0) {
            if (unlimit) {
                listLoadingId.visible = true
                Controller.getUnlimitLineList(getLineNum)
            } else {
                fetchS5Lines()
            }
        }
    }
    function planAction(tab) {
        // A row menu acts on the row it was opened on: it never outlives its page.
        rowMenuId.close()
        if (tab === socks5Plan) {
            planPage = "socks5"
            socks5Like(false)
        } else if (tab === soks5UnlimitPlan) {
            planPage = "unlimit"
            socks5Like(true)
        } else if (tab === residPlanBtnId) {
            planPage = "resid"
        } else if (tab === soks5ISPlan) {
            planPage = "isp"
            if (Controller.getFirstRun("isp") && isHelpIspNotShow) {
                showGuide("isp")
                isHelpIspNotShow = false
            }
            Controller.setCurrentPage("isp")
            chooseNav(ispProxyListBtnId)
            Controller.getISPUserInfo()
            Controller.getISPPlanCountryApiReqV2()
            ispBalanceAnimation()
            restoreFilters("isp")
            ispRegionEntries = Controller.getISPRegionList()
            ispDurationEntries = Controller.getISPDurationList()
            ispTypeEntries = Controller.getISPTypeList()
            ispBalanceText = "" + Controller.getISPBalance(selectISPRegion, selectDayType, selectIspType)
        } else if (tab === dcProxyBtnId) {
            planPage = "dc"
            if (Controller.getFirstRun("dc") && isHelpDcNotShow) {
                showGuide("dc")
                isHelpDcNotShow = false
            }
            Controller.setCurrentPage("dc")
            chooseNav(dcListBtnId)
            Controller.getDCPlanCountryApiReq()
            dcListModel = Controller.getDCTodayProxyList(selectDCRegion, selectDayTypeDC)
            noDataTipRectId.visible = false
            if (dcListModel.length === 0)
                Controller.getDCTodayList()
            restoreFilters("dc")
            dcRegionEntries = Controller.getDCRegionList()
            dcDurationEntries = Controller.getDCDurationList()
            dcCount = Controller.getDCTodayProxyListNum(selectDCRegion, selectDayTypeDC)
            dcCountAll = Controller.getDCTodayProxyListNum()
        } else if (tab === pricingBtnId) {
            planPage = "price"
            Controller.setCurrentPage("price")
        } else if (tab === settingBtnId) {
            planPage = "setting"
            Controller.setCurrentPage("setting")
        }
        // Texts that follow the page (the balance box's caption) were evaluated again just now,
        // with no translation installed.
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }
    function navAction(entry) {
        rowMenuId.close()
        if (entry === proxyListBtnId) {
            isToday = false
            if (planPage === "socks5") {
                restoreFilters("proxyList")
                loadProxyList(false)
            } else if (planPage === "unlimit") {
                loadProxyList(true)
            } else if (planPage === "resid") {
                proxyListModel = Controller.getTodayS5ResidProxyServerInfo()
                if (proxyListModel.length === 0)
                    fetchS5Lines("flow")
            }
        } else if (entry === todayListBtnId) {
            proxyListBtnId.checked = false
            isToday = true
            if (planPage === "socks5") {
                restoreFilters("todayList")
                todayListModel = Controller.searchTodayList(todayFilter.country, todayFilter.state, todayFilter.city,
                                                            todayFilter.bindType, todayFilter.startIp, todayFilter.endIp)
            } else if (planPage === "resid") {
                todayListModel = Controller.getTodayS5ResidProxyServerInfo()
            } else if (planPage === "unlimit") {
                todayListModel = Controller.getTodayS5UnlimitProxyServerInfo()
            }
            showNoDataWhenEmpty(todayListModel)
        } else if (entry === ispProxyListBtnId) {
            isToday = false
            restoreFilters("ispProxyList")
            ispProxyListModel = Controller.getProxyISPServerInfoList()
            if (ispProxyListModel.length === 0) {
                noDataTipRectId.visible = true
                listLoadingId.visible = true
                Controller.getISPProxyList(selectISPRegion, selectIspType)
            }
        } else if (entry === ispListBtnId) {
            isToday = true
            restoreFilters("ispList")
            ispListModel = Controller.getTodayISPProxyServerInfo(selectISPRegion, selectIspType)
            showNoDataWhenEmpty(ispListModel)
        } else if (entry === dcListBtnId) {
            isToday = true
            dcListModel = Controller.getDCTodayProxyList(selectDCRegion, selectDayTypeDC)
            showNoDataWhenEmpty(dcListModel)
        } else if (entry === ipAllowlistBtnId) {
            if (planPage === "isp") {
                allowListModel = Controller.getWhiteIpListInfo()
                clearStaticIpSelectors()
            }
        } else if (entry === favouriteBtnId) {
            isToday = true
            favouriteListModel = planPage === "resid" ? Controller.getFavouriteResidInfo()
                               : planPage === "unlimit" ? Controller.getFavouriteUnlimitInfo()
                               : Controller.getFavouriteInfo()
            showNoDataWhenEmpty(favouriteListModel)
        } else if (entry === apiProxyBtnId) {
            $ip_port = Controller.getLocalIp() + ":" + Controller.getLocalPort()
        } else if (entry === programeProxyBtnId) {
            programListModel = Controller.getProcessInfoList()
        }
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    // ---- bottom bar ----
    function refreshList() {
        if (!Controller.getIsLogin()) {
            pleaseLogIn()
            return
        }
        noDataTipRectId.visible = false
        if (planPage === "socks5") {
            fetchS5Lines()
        } else if (planPage === "resid") {
            fetchS5Lines("flow")
        } else if (planPage === "unlimit") {
            listLoadingId.visible = true
            Controller.getUnlimitLineList(getLineNum)
        } else if (planPage === "isp") {
            if (ipAllowlistBtnId.checked)
                allowListPageId.loading = true
            else
                listLoadingId.visible = true
            if (ispListBtnId.checked)
                Controller.getISPOrderList()
            else if (ipAllowlistBtnId.checked)
                Controller.getWhiteListReq()
            else if (ispProxyListBtnId.checked)
                Controller.getISPProxyList(selectISPRegion, selectIspType)
        } else if (planPage === "dc") {
            if (ipAllowlistBtnId.checked)
                allowListPageId.loading = true
            else
                listLoadingId.visible = true
            if (dcListBtnId.checked)
                Controller.getDCTodayList()
            else if (ipAllowlistBtnId.checked)
                Controller.getWhiteListReq()
        }
    }
    function openPortForwardList() {
        if (!Controller.getIsLogin()) {
            pleaseLogIn()
        } else if (Controller.getIsStart()) {
            loader2Id.source = "qrc:/PortForwordListV2.qml"
        } else {
            toastWarningBound(function() { return qsTr("Please start the proxy first!") })
        }
    }

    // ---- tray and exit ----
    property bool trayShowState: false
    function toggleFromTray() {
        trayShowState = !trayShowState
        if (trayShowState) {
            mainWindow.raise()
            mainWindow.requestActivate()
            mainWindow.show()
        } else {
            mainWindow.hide()
        }
    }
    function exitClient() {
        Controller.saveConfigToFile()
        stopEngine()
        if (Controller.getIsDriverRun()) {
            Controller.stopProgramProxy()
            checkProgramTimerId.waited = 0
            checkProgramTimerId.start()
        } else {
            Qt.quit()
        }
    }
    // With a tray the window hides into it; without one (asked at each close: a panel may come
    // and go) nothing could bring a hidden window back, so closing ends the client as "Exit" does.
    function closeToTray() {
        if (systemTray.isAvailable()) {
            mainWindow.hide()
            trayShowState = false
        } else {
            exitClient()
        }
    }
    onClosing: {
        close.accepted = false
        closeToTray()
    }

    // ---- start-up ----
    Component.onCompleted: {
        startupLoadingId.visible = false
        versionTextId.text = "V" + Controller.getShowVersion()
        asnEntries = Controller.searchAsn("")
    }
    Connections {
        target: Controller
        function onUiFinished() {
            checkUrlText = Controller.getDefaultCheckUrl()
            if (Controller.getFirstRun("s5") && isHelpNotShow) {
                showGuide("s5")
                isHelpNotShow = false
                startChecksPending = true
            } else {
                runStartChecks()
            }
            Controller.getConfig()
            Controller.qmlSleep(2)
            Controller.readAreaList()
            qmlStatus = 1
        }
        // A new area list fills the country, state and city boxes of the search bar and of the
        // API page whole; a box whose popup the user has open keeps what it offers. A refused
        // list changes nothing. The area turn brings the same list every five minutes: a box
        // keeps an equal model, since a new one rebuilds its rows and leaves the old list to the
        // script engine's collector, turn after turn.
        function onGetAreaListStatus(status, message) {
            if (!status) {
                console.log("area list not taken:", message)
                return
            }
            var names = [Controller.getCountryNameList(), Controller.searchStateNameList("", ""),
                         Controller.searchCityNameList("", "", "")]
            var pages = [searchBarId, apiPageId]
            for (var p = 0; p < pages.length; ++p)
                for (var b = 0; b < names.length; ++b) {
                    var box = pages[p].areaBoxes[b]
                    if (!box.popupVisible && !sameNames(box.model, names[b]))
                        box.model = names[b]
                }
        }
        function onGetAreaListTimeout() { console.log("area list timed out") }
        function onLangChanged() {
            clearStaticIpSelectors()
            selectISPRegion = ""
            selectDayType = ""
            selectIspType = ""
            selectDCRegion = ""
            selectDayTypeDC = ""
            ispBalanceText = "0"
            if (dcProxyBtnId.checked)
                Controller.getDCPlanCountryApiReq()
            if (soks5ISPlan.checked) {
                Controller.getISPUserInfo()
                Controller.getISPPlanCountryApiReqV2()
                ispTypeEntries = Controller.getISPTypeList()
                if (ipAllowlistBtnId.checked)
                    allowListPageId.loading = true
                else
                    listLoadingId.visible = true
                if (ispListBtnId.checked)
                    Controller.getISPOrderList()
                else if (ipAllowlistBtnId.checked)
                    Controller.getWhiteListReq()
                else if (ispProxyListBtnId.checked)
                    Controller.getISPProxyList(selectISPRegion, selectIspType)
            }
        }
        function onS5ApiBindMsgStatus(title, message) {
            toastByWinRTId.sendToast(title, message)
            accountIpNums = "" + UserInfo.getIpNums()
        }
        function onUpdateStatus(status, message) {
            updateMarkVisible = status
            if (status) {
                loader3Id.source = "qrc:/Update.qml"
                localProxySwitch(false)
            } else if (isCheckByUser) {
                loader3Id.source = "qrc:/Update.qml"
            } else {
                console.log("not update version")
            }
        }
        function onUpdateTimeout() {
            if (Controller.getFirstRun("s5") && isHelpNotShow) {
                showGuide("s5")
                isHelpNotShow = false
            } else {
                console.log("updateTimeout")
            }
        }
    }

    // The engine's start outcome and the application proxy's bound line.
    Connections {
        target: Controller
        function onProxyClientMessage(status, msg) {
            // An engine that did not start, or ended by itself, leaves the switches off.
            if (!status)
                localProxySwitch(false)
            tipsTextId.text = status
                    ? Qt.binding(function() { return qsTr("proxy start success!") + qmlLanguage.emptyString })
                    : Qt.binding(function() { return qsTr("proxy start fail!") + qmlLanguage.emptyString })
            qmlLanguage.setLanguage(langComboxId.comboxIndex)
            opacityAnimatorId.start()
        }
        function onSendLocalPort(port) {}
        function onBrowserOpenFailed(address) {
            // Over any dialog but another one of its kind: the address is what the user needs now.
            loader2Id.setSource("qrc:/BrowserFailed.qml", { address: address })
        }
        function onSaveFileFailed(message) {
            tipsTextId.text = qsTr("Could not save ") + message
            opacityAnimatorId.start()
        }
        function onSendServerStatus(status, message) {
            if (status) {
                console.log("local proxy start succ")
                Controller.getLineList(s5Filter.country, s5Filter.state, s5Filter.city, s5Filter.postal,
                                       s5Filter.isp, s5Filter.startIp, s5Filter.endIp, getLineNum)
            } else {
                console.log("local proxy start fail!")
            }
        }
        // A bind that finds no IPs, or no valid time, left on the plan offers the recharge page.
        function onUserNoIpNums(planType) {
            console.log("User has no IPs")
            loader2Id.setSource("qrc:/TipsBuy.qml", { planType: planType })
        }
        function onUserNoValidTime() {
            console.log("User has no valid time")
            isS5UnlimitValid = false
            loader2Id.setSource("qrc:/TipsBuy.qml", { planType: "unlimit" })
        }
        function onBindPortForProgramProxyStatus(status, message) {
            if (processesPageId.item)
                processesPageId.item.programIp = message
        }
    }
    // The local-proxy switch empties the page's IP field when it is switched off.
    function clearProgramIp() {
        if (processesPageId.item)
            processesPageId.item.programIp = ""
    }

    ToastByWinRT {
        id: toastByWinRTId
        objectName: "toastByWinRT"
    }

    // ---- the window ----
    WindowDragArea {}

    // The page's shadow: rings of the page's outline, fading outwards over the window's margin.
    // A blurred shadow (an effect) cost a quarter of the first frame without a graphics card.
    Repeater {
        model: [0.125, 0.11, 0.085, 0.055, 0.025]
        delegate: Rectangle {
            anchors.centerIn: bgRectId
            width: bgRectId.width + 2 * (index + 1)
            height: bgRectId.height + 2 * (index + 1)
            radius: bgRectId.radius + index + 1
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, modelData)
        }
    }

    Rectangle {
        id: bgRectId
        objectName: "bgRect"
        width: 1398
        height: 860
        anchors.centerIn: parent
        color: "white"
        radius: 10

        // ---- header ----
        Rectangle {
            id: headerRectId
            width: parent.width
            height: 65
            color: "white"
            radius: 14

            Image {
                id: logoId
                x: 59
                y: 21
                width: 155
                height: 27
                source: "qrc:/image/logo.png"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Controller.jumpUrl(Controller.getOfficalWebSit(), false)
                }
            }

            DTExclusiveGroup { id: exclusiveGroupIdPlan }
            Row {
                id: planTabsRowId
                x: 257
                y: 14
                DTExclusiveTab {
                    id: socks5Plan
                    objectName: "socks5Plan"
                    width: 108; height: 51
                    text: qsTr("SOCKS5") + qmlLanguage.emptyString
                    checked: true
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(socks5Plan)
                }
                DTExclusiveTab {
                    id: soks5UnlimitPlan
                    objectName: "soks5UnlimitPlan"
                    visible: false
                    width: 138; height: 51
                    text: qsTr("S5Unlimited") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(soks5UnlimitPlan)
                }
                DTExclusiveTab {
                    id: residPlanBtnId
                    objectName: "residPlanBtn"
                    visible: false
                    width: 140; height: 51
                    text: qsTr("Residential") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(residPlanBtnId)
                }
                DTExclusiveTab {
                    id: soks5ISPlan
                    objectName: "soks5ISPlan"
                    width: 85; height: 51
                    text: qsTr("ISP ") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(soks5ISPlan)
                }
                DTExclusiveTab {
                    id: dcProxyBtnId
                    objectName: "dcProxyBtn"
                    width: 134; height: 51
                    text: qsTr("DC Proxies") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(dcProxyBtnId)
                }
                DTExclusiveTab {
                    id: pricingBtnId
                    objectName: "pricingBtn"
                    width: 94; height: 51
                    text: qsTr("Pricing") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(pricingBtnId)
                }
                DTExclusiveTab {
                    id: settingBtnId
                    objectName: "settingBtn"
                    width: 104; height: 51
                    text: qsTr("Settings") + qmlLanguage.emptyString
                    exclusiveGroup: exclusiveGroupIdPlan
                    fontSize: 18; topLineClick: true; backColor: "#F6F6F6"
                    textColor: checked ? "#166EFF" : "#272931"
                    onCheckedChanged: if (checked) mainWindow.planAction(settingBtnId)
                }
            }
            Rectangle {
                objectName: "topSwitchRect"
                x: planTabsRowId.x
                y: planTabsRowId.y
                width: settingBtnId.x + settingBtnId.width
                height: 51
                color: "transparent"
            }

            // The environment notices; the environment check shows one of them.
            Rectangle {
                id: notChinaTipRectId
                objectName: "notChinaTipRect"
                visible: false
                x: 474; y: 19
                width: 300; height: 24
                radius: 12
                color: "#FFEAEC"
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Image { source: "qrc:/image/icon_xiaotishi.png"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: qsTr("Please use in non Chinese Mainland environment") + qmlLanguage.emptyString
                        color: "#ff5764"; font.pixelSize: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Rectangle {
                id: networkTipRectId
                objectName: "networkTipRect"
                visible: false
                x: 474; y: 19
                width: 240; height: 24
                radius: 12
                color: "#FFEAEC"
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Image { source: "qrc:/image/icon_xiaotishi.png"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: qsTr("Please check your network environment") + qmlLanguage.emptyString
                        color: "#ff5764"; font.pixelSize: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            DTCombox3 {
                id: langComboxId
                objectName: "selectLangRect"
                x: 1040
                y: 33
                width: 86
                height: 16
                fillColor: "white"
                selectFillColor: "white"
                borderColor: "#EFF2F5"
                textSize: 12
                editEnbale: false
                editClick: true
                placeholderText: ""
                model: Controller.getLangList()
                popupHeight: 40 * count
                Component.onCompleted: {
                    comboxIndex = qmlLanguage.getLocalLanguage()
                    qmlLanguage.setLanguage(comboxIndex)
                    currentText = model[comboxIndex]
                    Controller.setSelectLang(currentText)
                }
                onSelected: {
                    qmlLanguage.setLanguage(comboxIndex)
                    Controller.setSelectLang(text)
                }
            }

            MessageBell {
                id: publishBtnId
                x: 1146; y: 18
            }
            AccountHeader {
                id: accountHeaderId
                x: 1188; y: 15
            }

            DTNorButton {
                id: miniBtnId
                objectName: "miniBtn"
                x: 1294; y: 24
                width: 25; height: 25
                btIcon: "qrc:/image/mini.png"
                borderColor: "transparent"
                onClicked: mainWindow.showMinimized()
            }
            DTNorButton {
                id: closeBtnId
                objectName: "closeBtn"
                x: 1335; y: 24
                width: 25; height: 25
                btIcon: "qrc:/image/closeDefault.png"
                pressedIcon: "qrc:/image/close.png"
                borderColor: "transparent"
                onClicked: mainWindow.closeToTray()
            }
        }

        // ---- operation area ----
        Rectangle {
            x: 20; y: 65
            width: 1358; height: 780
            color: "#F6F6F6"
            radius: 10
        }
        // The SOCKS5 information bar of the list pages goes here.
        Item {
            id: s5InfoBarId
            objectName: "s5InfoBar"
            x: 262; y: 78
            width: 1096; height: 110
            visible: !pricingBtnId.checked

            S5InfoBar {
                id: s5BarId
                visible: !soks5ISPlan.checked && !dcProxyBtnId.checked
            }
        }
        StaticIpBar {
            id: ispBarId
            isp: true
            x: 262; y: 78
            z: 5
            visible: soks5ISPlan.checked
        }
        StaticIpBar {
            id: dcBarId
            isp: false
            x: 262; y: 78
            z: 5
            visible: dcProxyBtnId.checked
        }
        Item {
            id: ipsOperRectId
            x: 20; y: 65
            width: 1358; height: 780
            visible: !pricingBtnId.checked

            DTExclusiveGroup { id: exclusiveGroupIdLeft }
            Column {
                id: leftOperRect
                objectName: "leftOperRect"
                x: 20; y: 13
                width: 202
                spacing: 16

                DTExclusiveButton {
                    id: settingBtnLeftId
                    objectName: "settingBtnLeft"
                    width: 202; height: 40
                    visible: settingBtnId.checked
                    text: qsTr("Settings") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_settings_n.png"
                    leftLineClick: true
                    // A heading only: it never stays chosen and never unchecks the others.
                    onCheckedChanged: if (checked) checked = false
                }
                DTExclusiveButton {
                    id: proxyListBtnId
                    objectName: "proxyListBtn"
                    width: 202; height: 40
                    visible: !settingBtnId.checked && !soks5ISPlan.checked && !dcProxyBtnId.checked
                    checked: true
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("ProxyList") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_list_n.png"; checkIcon: "qrc:/image/icon_list_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(proxyListBtnId)
                }
                DTExclusiveButton {
                    id: todayListBtnId
                    objectName: "todayListBtn"
                    width: 202; height: 40
                    visible: proxyListBtnId.visible
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("TodayList") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_today_n.png"; checkIcon: "qrc:/image/icon_today_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(todayListBtnId)
                }
                DTExclusiveButton {
                    id: ispProxyListBtnId
                    objectName: "ispProxyListBtn"
                    width: 202; height: 40
                    visible: soks5ISPlan.checked
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("ProxyList") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_list_n.png"; checkIcon: "qrc:/image/icon_list_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(ispProxyListBtnId)
                }
                DTExclusiveButton {
                    id: ispListBtnId
                    objectName: "ispListBtn"
                    width: 202; height: 40
                    visible: soks5ISPlan.checked
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("ISP List") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_today_n.png"; checkIcon: "qrc:/image/icon_today_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(ispListBtnId)
                }
                DTExclusiveButton {
                    id: dcListBtnId
                    objectName: "dcListBtn"
                    width: 202; height: 40
                    visible: dcProxyBtnId.checked
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("DC List") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_today_n.png"; checkIcon: "qrc:/image/icon_today_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(dcListBtnId)
                }
                DTExclusiveButton {
                    id: ipAllowlistBtnId
                    objectName: "ipAllowlistBtn"
                    width: 202; height: 40
                    visible: soks5ISPlan.checked || dcProxyBtnId.checked
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("IP Allowlist") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_allowlist_n.png"; checkIcon: "qrc:/image/icon_allowlist_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(ipAllowlistBtnId)
                }
                DTExclusiveButton {
                    id: favouriteBtnId
                    objectName: "favouriteBtn"
                    width: 202; height: 40
                    visible: proxyListBtnId.visible
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("Favorites") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_favorite_n.png"; checkIcon: "qrc:/image/icon_favorite_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(favouriteBtnId)
                }
                DTExclusiveButton {
                    id: apiProxyBtnId
                    objectName: "apiProxyBtn"
                    width: 202; height: 40
                    visible: proxyListBtnId.visible
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("API") + qmlLanguage.emptyString
                    icon: "qrc:/image/icon_api_n.png"; checkIcon: "qrc:/image/icon_api_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(apiProxyBtnId)
                }
                DTExclusiveButton {
                    id: programeProxyBtnId
                    objectName: "programeProxyBtn"
                    width: 202; height: 40
                    visible: false
                    exclusiveGroup: exclusiveGroupIdLeft
                    text: qsTr("Processes") + qmlLanguage.emptyString
                    icon: "qrc:/image/btn_program_n.png"; checkIcon: "qrc:/image/btn_program_s.png"
                    leftLineClick: true
                    onCheckedChanged: if (checked) mainWindow.navAction(programeProxyBtnId)
                }
            }
            Rectangle {
                objectName: "ispListBtnRect"
                x: leftOperRect.x
                y: leftOperRect.y + 56
                width: 202
                height: 96
                color: "transparent"
            }

            // ---- list area: the feature pages' lists go into it ----
            Item {
                id: listAreaId
                objectName: "listArea"
                // The ISP and DC bars are taller than the SOCKS5 bar: the list area starts lower
                // by the difference and ends where it always does, with the bottom bar.
                readonly property int bottomBarY: soks5ISPlan.checked ? 476 : (dcProxyBtnId.checked ? 519 : 567)
                x: 242; y: 136 + 567 - bottomBarY
                width: 1096; height: 624 - (567 - bottomBarY)

                SettingsPage {
                    id: settingsPageId
                    // Above the lists' busy indicator and no-data notice, which are not theirs.
                    z: 20
                    anchors.fill: parent
                    visible: settingBtnId.checked
                }
                ApiPage {
                    id: apiPageId
                    z: 20
                    anchors.fill: parent
                    visible: apiProxyBtnId.checked && !settingBtnId.checked
                             && (socks5Plan.checked || residPlanBtnId.checked)
                }
                ApiUnlimitPage {
                    id: apiUnlimitPageId
                    z: 20
                    anchors.fill: parent
                    visible: apiProxyBtnId.checked && !settingBtnId.checked && soks5UnlimitPlan.checked
                }
                StaticIpList {
                    id: staticIpListId
                    width: parent.width
                    height: bottomRectId.y
                    visible: offerList || ownIsp || ownDc
                }
                AllowListPage {
                    id: allowListPageId
                    z: 20
                    width: parent.width
                    height: bottomRectId.y
                    visible: ipAllowlistBtnId.checked && (soks5ISPlan.checked || dcProxyBtnId.checked)
                }

                SearchBar {
                    id: searchBarId
                    todayTab: todayListBtnId.checked
                    visible: (proxyListBtnId.checked || todayListBtnId.checked)
                             && (planPage === "socks5" || planPage === "resid")
                }
                CheckUrlBar {
                    id: checkUrlBarId
                    y: searchBarId.height + 10
                    visible: proxyListBtnId.checked && (planPage === "socks5" || planPage === "resid")
                }
                FavouritePages {
                    id: favouritePagesId
                    width: parent.width
                    height: bottomRectId.y
                    shown: favouriteBtnId.checked && (planPage === "socks5" || planPage === "resid" || planPage === "unlimit")
                }
                EnvCheck {}

                Item {
                    id: noDataTipRectId
                    objectName: "noDataTipRect"
                    visible: false
                    width: 240; height: 140
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -40
                    // The pages that are no list of this area (settings, API, processes, the
                    // allow-list with its own) cover the area, but not wholly: between their
                    // panels the notice of the list left before must not show.
                    NoDataTip {
                        visible: !settingBtnId.checked && !apiProxyBtnId.checked && !programeProxyBtnId.checked
                                 && !ipAllowlistBtnId.checked && !pricingBtnId.checked
                    }
                }
                Loading {
                    id: listLoadingId
                    objectName: "listLoading"
                    visible: false
                    anchors.centerIn: parent
                    // Under the no-data notice while both show, so the dots never cover its text.
                    anchors.verticalCenterOffset: noDataTipRectId.visible ? 80 : 0
                    z: 10
                }

                // The lists of lines of the SOCKS5 plans, below the search bar (and the check-URL
                // bar over the line list).
                LineList {
                    id: lineListId
                    y: mainWindow.proxyListTop
                    width: parent.width
                    height: listAreaId.bottomBarY - y
                    visible: proxyListBtnId.checked && (planPage === "socks5" || planPage === "resid")
                }
                LineList {
                    id: unlimitLineListId
                    unlimit: true
                    y: mainWindow.proxyListTop
                    width: parent.width
                    height: listAreaId.bottomBarY - y
                    visible: proxyListBtnId.checked && planPage === "unlimit"
                }
                TodayList {
                    id: listviewTodayId
                    y: mainWindow.todayListTop
                    width: parent.width
                    height: listAreaId.bottomBarY - y
                    visible: todayListBtnId.checked && (planPage === "socks5" || planPage === "resid")
                }
                TodayList {
                    id: listviewTodayUnlimitId
                    unlimit: true
                    y: mainWindow.todayListTop
                    width: parent.width
                    height: listAreaId.bottomBarY - y
                    visible: todayListBtnId.checked && planPage === "unlimit"
                }

                // The one row menu of every list; the lists open it on a right click.
                RowMenu {
                    id: rowMenuId
                    chooser: portChooserId
                }

                // The Processes page, whose tab is hidden; the handlers below fill its IP field.
                Loader {
                    id: processesPageId
                    objectName: "processesPageLoader"
                    width: parent.width; height: 567
                    visible: programeProxyBtnId.checked
                    source: "qrc:/Processes.qml"
                }

                Item {
                    id: bottomRectId
                    objectName: "bottomRect"
                    width: parent.width
                    height: 76
                    y: listAreaId.bottomBarY

                    DTNorButton {
                        objectName: "countryCodeBtn"
                        visible: !settingBtnId.checked
                        x: 20; y: 20
                        width: 150; height: 36
                        radius: 6
                        color: "#FFB331"; buttonColor: "#FFB331"; borderColor: "transparent"
                        btText: qsTr("Country Code  →") + qmlLanguage.emptyString
                        textColor: "white"; bold: true; pixelSize: 14
                        onClicked: Controller.jumpUrl(Controller.getCountryCodeUrl())
                    }
                    DTNorButton {
                        objectName: "refreshBtn"
                        visible: proxyListBtnId.checked || soks5ISPlan.checked || dcProxyBtnId.checked
                        x: 787; y: 20
                        width: 113; height: 36
                        radius: 6
                        color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                        btText: qsTr("Refresh") + qmlLanguage.emptyString
                        textColor: "#166eff"; bold: true; pixelSize: 14
                        onClicked: mainWindow.refreshList()
                    }
                    DTNorButton {
                        objectName: "portForwardBtn"
                        visible: !settingBtnId.checked
                        x: 920; y: 20
                        width: 158; height: 36
                        radius: 6
                        color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                        btText: qsTr("Port Forward List") + qmlLanguage.emptyString
                        textColor: "white"; bold: true; pixelSize: 14
                        onClicked: mainWindow.openPortForwardList()
                    }
                }
            }
        }

        // ---- side links ----
        Column {
            id: sideLinksId
            objectName: "sideLinks"
            x: 40; y: 513
            width: 202

            // The side panel: the carousel of the pictures of kind 2. Without a picture it is
            // hidden and its room kept, so that the links below stay where they are.
            Item {
                id: advertisingId
                objectName: "sideAdvertising"
                width: 181; height: 96
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "#E7EFFD"
                    visible: sideAdvertisingId.count > 0
                }
                Advertising {
                    id: sideAdvertisingId
                    anchors.fill: parent
                    imgType: 2
                    switchSize: 10
                    onPictureClicked: mainWindow.openAdvertisement(2, index)
                }
            }
            Item { width: 1; height: 50 }
            Repeater {
                model: [
                    { key: "website", text: QT_TR_NOOP("Official Website"), icon: "icon_website" },
                    { key: "help", text: QT_TR_NOOP("Help"), icon: "icon_help" },
                    { key: "feedback", text: QT_TR_NOOP("Feedback"), icon: "icon_feedback" },
                    { key: "telegram", text: QT_TR_NOOP("Telegram"), icon: "icon_telegram" }
                ]
                delegate: Item {
                    objectName: "sideLink_" + modelData.key
                    width: 202
                    height: modelData.key === "telegram" ? 0 : 30
                    visible: modelData.key !== "telegram"
                    Image {
                        x: 20; width: 20; height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/image/" + modelData.icon + (linkArea.containsMouse ? "_s.png" : "_n.png")
                    }
                    Text {
                        x: 50
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(modelData.text) + qmlLanguage.emptyString
                        font.pixelSize: 12
                        color: "#222636"
                    }
                    MouseArea {
                        id: linkArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (modelData.key === "website")
                                Controller.jumpUrl(Controller.getOfficalWebSit())
                            else if (modelData.key === "help")
                                Controller.jumpUrl(Controller.getHelpUrl())
                            else if (modelData.key === "feedback")
                                loader2Id.source = "qrc:/Feedback.qml"
                            else
                                Controller.jumpUrl(Controller.getTelegramUrl(), false)
                        }
                    }
                }
            }
            Item {
                objectName: "updateRect"
                width: 202; height: 30
                Row {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        id: versionTextId
                        font.pixelSize: 12
                        color: "#222636"
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Image {
                        id: updateMarkId
                        width: 18; height: 18
                        visible: mainWindow.updateMarkVisible
                        source: "qrc:/image/blueTanhao.png"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        isCheckByUser = true
                        Controller.checkUpdate()
                    }
                }
            }
        }

        // The pricing page (created once with the main page) goes here.
        Item {
            id: pricingViewRect
            objectName: "pricingView"
            x: 20; y: 65
            width: 1358; height: 780
            visible: pricingBtnId.checked
            z: 100
            Pricing {
                id: pricingPageId
                anchors.fill: parent
            }
        }

        // The list pages' row menus open it beside themselves and hide with it.
        PortChooser {
            id: portChooserId
            z: 150
        }

        // ---- toast ----
        Rectangle {
            id: tipsRectId
            objectName: "tipsRect"
            height: 24
            width: 50 + tipsTextId.width
            radius: 12
            anchors.horizontalCenter: parent.horizontalCenter
            y: 700
            z: 201
            opacity: 0
            color: "#E2FCE9"
            Image {
                id: tipsImgId
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/image/success2.png"
            }
            Text {
                id: tipsTextId
                objectName: "tipsText"
                x: 32
                height: 24
                text: ""
                // Toast texts can carry what the service or the engine said: plain text only.
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                color: "#34d94d"
            }
        }
        SequentialAnimation {
            id: opacityAnimatorId
            // Starting it again while it runs changes nothing of its timing.
            function start() {
                if (!running)
                    restart()
            }
            NumberAnimation { target: tipsRectId; property: "opacity"; from: 1; to: 1; duration: 2500 }
            NumberAnimation { target: tipsRectId; property: "opacity"; from: 1; to: 0; duration: 500 }
            onFinished: {
                tipsImgId.source = "qrc:/image/success2.png"
                tipsTextId.color = "#34d94d"
                tipsRectId.color = "#E2FCE9"
            }
        }

        Publish {
            id: publishViewRectId
            z: 150
        }
        Notify {
            id: notifyId
            z: 160
        }

        // ---- the dimming overlay of modal dialogs ----
        Rectangle {
            id: wholeBlackRectId
            objectName: "wholeBlackRect"
            anchors.fill: parent
            radius: 14
            color: "#60000000"
            z: 200
            visible: false
            MouseArea { anchors.fill: parent }
        }
    }

    Loader {
        id: loader3Id
        objectName: "loader3"
        width: 1398; height: 860
        anchors.centerIn: parent
        z: 1001
        onSourceChanged: mainWindow.applyOverlay(loader2Id.source)
        onStatusChanged: if (status === Loader.Error) source = ""
    }
    Loader {
        id: loader2Id
        objectName: "loader2"
        width: 1398; height: 860
        anchors.centerIn: parent
        z: 3001
        onSourceChanged: {
            // No dialog before the start-up sequence has run.
            if (mainWindow.qmlStatus === 0 && ("" + source) !== "")
                source = ""
            mainWindow.applyOverlay(source)
        }
        // A dialog page that cannot be loaded must not leave the window dimmed and disabled.
        onStatusChanged: if (status === Loader.Error) source = ""
    }

    // ---- the start-up advertisement: the pictures of kind 1, above everything but the start-up
    //      indicator, over the dark layer that takes every other click ----
    Item {
        id: startAdvertisingId
        objectName: "startAdvertising"
        width: 440; height: 440
        anchors.centerIn: parent
        z: 5000
        visible: mainWindow.advertisingShown
        Advertising {
            id: startAdvertisingViewId
            anchors.fill: parent
            imgType: 1
            onCountChanged: mainWindow.advertisingShown = count > 0
            onPictureClicked: {
                mainWindow.openAdvertisement(1, index)
                mainWindow.advertisingShown = false
            }
        }
        Rectangle {
            objectName: "startAdvertisingClose"
            width: 28; height: 28
            radius: 14
            x: parent.width - width / 2 - 4; y: -height / 2 + 4
            color: closeAdArea.containsMouse ? "#CC000000" : "#99000000"
            border.color: "white"
            border.width: 2
            Repeater {
                model: [45, -45]
                delegate: Rectangle {
                    anchors.centerIn: parent
                    width: 14; height: 2
                    radius: 1
                    color: "white"
                    rotation: modelData
                }
            }
            MouseArea {
                id: closeAdArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: mainWindow.advertisingShown = false
            }
        }
    }

    // Escape closes what stands on top, as its close or Cancel button would: a dialog (one it
    // holds first), the update dialog, the bulletin board, the start-up advertisement, the row
    // menu. It is taken here, not by the focused control, so a dialog that lost the focus to a
    // field still closes.
    Shortcut {
        sequence: "Esc"
        enabled: loader2Id.item !== null || loader3Id.item !== null || rowMenuId.visible
                 || publishViewRectId.visible || mainWindow.advertisingShown
        onActivated: mainWindow.escapeTop()
    }
    function escapeTop() {
        var dialog = loader2Id.item || loader3Id.item
        if (dialog) {
            if (typeof dialog.closeTop === "function")
                dialog.closeTop()
            else if (typeof dialog.close === "function")
                dialog.close()
        } else if (publishViewRectId.visible) {
            publishViewRectId.visible = false
        } else if (mainWindow.advertisingShown) {
            mainWindow.advertisingShown = false
        } else {
            rowMenuId.close()
        }
    }

    Loading {
        id: startupLoadingId
        anchors.centerIn: parent
        z: 6000
    }

    SystemTrayIcon {
        id: systemTray
        objectName: "systemTray"
        visible: true
        // Drawn from the SVG at the sizes the tray asks for.
        icon: "qrc:/image/appIcon.svg"
        toolTip: qsTr("Orvanet Proxy") + qmlLanguage.emptyString
        menu: trayMenuId
        onTriggered: mainWindow.toggleFromTray()
    }
    MyMenu {
        id: trayMenuId
        MyAction {
            text: qsTr("Show") + qmlLanguage.emptyString
            onTriggered: {
                mainWindow.requestActivate()
                mainWindow.show()
            }
        }
        MyAction {
            text: qsTr("Hide") + qmlLanguage.emptyString
            onTriggered: mainWindow.showMinimized()
        }
        MyAction {
            text: qsTr("Exit") + qmlLanguage.emptyString
            onTriggered: mainWindow.exitClient()
        }
    }

    Timer {
        id: checkProgramTimerId
        objectName: "exitTimer"
        interval: 100
        repeat: true
        property int waited: 0
        onTriggered: {
            if (!Controller.checkDriverStatus()) {
                stop()
                Qt.quit()
                return
            }
            // A driver that never reports its end is ended by its process id after 10 s.
            waited += interval
            if (waited >= 10000) {
                stop()
                Controller.endDriver()
                Qt.quit()
            }
        }
    }
}
