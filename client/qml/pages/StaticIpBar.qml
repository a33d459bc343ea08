import QtQuick 2.15
import Qt.Controller 1.0
import "../controls"

// The header bar of the ISP tab (isp: true) or the datacenter tab: the choosers that filter the
// static-IP lists and feed the binds, the IPs still available for the choice, the local proxy
// address, the public IP with its allow-list and check buttons, and a copy of the local-proxy
// switch. The choices are display texts; the controller turns them into the service's keys.
Item {
    id: root
    objectName: isp ? "ispBar" : "dcBar"
    width: 1096
    height: isp ? 200 : 156

    property bool isp: true
    // The ISP bar's choices of each of its two sub-tabs, put back on switching.
    property var remembered: ({ proxyList: { region: "", duration: "", type: "" },
                                ispList: { region: "", duration: "", type: "" } })
    // The last texts searched for, so that the same text (ignoring case) is not searched again.
    property string regionSearched: ""
    property string durationSearched: ""
    property bool refreshing: false
    // What the environment check found (the window keeps it for every bar).
    readonly property string publicIp: isp ? mainWindow.currentIpText : mainWindow.dcCurrentIpText
    readonly property color publicIpColor: isp ? mainWindow.currentIpColor : mainWindow.dcCurrentIpColor
    readonly property bool onIspList: isp && ispListBtnId.checked
    readonly property string subTab: onIspList ? "ispList" : "proxyList"
    readonly property alias regionText: regionComboxId.currentText
    readonly property alias durationText: durationComboxId.currentText
    readonly property alias typeText: typeComboxId.currentText

    function signedIn() {
        if (Controller.getIsLogin())
            return true
        mainWindow.pleaseLogIn()
        return false
    }
    function setChoosers(region, duration, type) {
        regionComboxId.isSelecting = true
        durationComboxId.isSelecting = true
        typeComboxId.isSelecting = true
        regionComboxId.currentText = region
        durationComboxId.currentText = duration
        typeComboxId.currentText = type
        regionComboxId.isSelecting = false
        durationComboxId.isSelecting = false
        typeComboxId.isSelecting = false
    }
    function loadEntries() {
        regionSearched = ""
        durationSearched = ""
        if (isp) {
            regionComboxId.model = Controller.getISPRegionList()
            durationComboxId.model = Controller.getISPDurationList()
            typeComboxId.model = Controller.getISPTypeList()
        } else {
            regionComboxId.model = Controller.getDCRegionList()
            durationComboxId.model = Controller.getDCDurationList()
        }
    }
    // The remembered choices of the sub-tab into the choosers and the page's choice properties.
    function restore(view) {
        if (isp) {
            var memory = remembered[view === "ispList" ? "ispList" : "proxyList"]
            setChoosers(memory.region, memory.duration, memory.type)
            mainWindow.selectISPRegion = memory.region
            mainWindow.selectDayType = memory.duration
            mainWindow.selectIspType = memory.type
        } else {
            setChoosers(mainWindow.selectDCRegion, mainWindow.selectDayTypeDC, "")
        }
        regionComboxId.popup.close()
        durationComboxId.popup.close()
        typeComboxId.popup.close()
    }
    function forget(view) {
        var all = remembered
        all[view] = { region: "", duration: "", type: "" }
        remembered = all
    }
    // The account's own IPs of the choice; the no-data picture follows them while they show.
    function showIspList() {
        mainWindow.ispListModel = Controller.getTodayISPProxyServerInfo(regionText, typeText)
        if (onIspList)
            noDataTipRectId.visible = mainWindow.ispListModel.length === 0
    }
    function showDcList() {
        mainWindow.dcListModel = Controller.getDCTodayProxyList(mainWindow.selectDCRegion, mainWindow.selectDayTypeDC)
        noDataTipRectId.visible = mainWindow.dcListModel.length === 0
        mainWindow.dcCount = mainWindow.dcListModel.length
        mainWindow.dcCountAll = Controller.getDCTodayProxyListNum()
    }

    // The region or duration chooser's entries that match text; the text last searched for
    // (ignoring case) is not searched again unless always is set.
    function searchEntries(which, text, always) {
        var region = which === "region"
        var last = region ? regionSearched : durationSearched
        if (!always && text.toLowerCase() === last.toLowerCase())
            return
        if (region) {
            regionSearched = text
            regionComboxId.model = isp ? Controller.searchISPRegionList(text) : Controller.searchDCRegionList(text)
        } else {
            durationSearched = text
            durationComboxId.model = isp ? Controller.searchISPDurationList(text) : Controller.searchDCDurationList(text)
        }
    }
    // Typing searches the chooser's entries; picking fills it, which is no typing.
    function typed(which, text) {
        if (which === "region" || which === "duration")
            searchEntries(which, text, false)
        if (onIspList && text === "" && (which === "region" || which === "type"))
            showIspList()
    }
    // The chooser's whole list back, as an empty search gives it.
    function fullList(which) {
        if (which === "region" || which === "duration")
            searchEntries(which, "", true)
    }
    function picked(which) {
        fullList(which)
        if (!isp) {
            if (which === "region")
                mainWindow.selectDCRegion = regionText
            else
                mainWindow.selectDayTypeDC = durationText
            if (dcListBtnId.checked)
                showDcList()
            return
        }
        var all = remembered
        all[subTab] = { region: regionText, duration: durationText, type: typeText }
        remembered = all
        showIspList()
        mainWindow.selectISPRegion = regionText
        mainWindow.selectDayType = durationText
        if (which === "type")
            mainWindow.selectIspType = typeText
        if (regionText !== "" && durationText !== "" && typeText !== "") {
            mainWindow.ispBalanceText = "" + Controller.getISPBalance(regionText, durationText, typeText)
            if (!onIspList) {
                listLoadingId.visible = true
                Controller.getISPProxyList(regionText, typeText)
            }
        }
    }
    function refresh() {
        if (!signedIn())
            return
        if (isp) {
            Controller.getISPUserInfo()
            mainWindow.ispBalanceText = "" + Controller.getISPBalance(regionText, durationText, typeText)
        } else {
            Controller.getDCTodayList()
            mainWindow.dcCount = Controller.getDCTodayProxyListNum(regionText, durationText)
        }
        refreshing = true
    }
    function clear() {
        setChoosers("", "", "")
        if (isp) {
            mainWindow.selectISPRegion = ""
            mainWindow.selectDayType = ""
            mainWindow.selectIspType = ""
            forget(subTab)
            if (onIspList) {
                mainWindow.ispListModel = Controller.getTodayISPProxyServerInfo()
                noDataTipRectId.visible = mainWindow.ispListModel.length === 0
            } else {
                mainWindow.ispProxyListModel = Controller.getProxyISPServerInfoList()
                noDataTipRectId.visible = mainWindow.ispProxyListModel.length === 0
            }
        } else {
            mainWindow.selectDCRegion = ""
            mainWindow.selectDayTypeDC = ""
        }
        if (!Controller.getIsLogin())
            return
        if (isp) {
            mainWindow.ispBalanceText = "" + Controller.getISPBalance("", "", "")
            Controller.getISPProxyList()
        } else {
            Controller.getDCTodayList()
            mainWindow.dcCount = Controller.getDCTodayProxyListNum("", "")
        }
        refreshing = true
    }
    function addToAllowList() {
        allowListPageId.addLocalIp(publicIp)
    }
    // The copy of the local-proxy switch: the window moves every copy together, and only after
    // a passed environment check.
    function switchClicked() {
        mainWindow.$ip_port = Controller.getLocalIp() + ":" + Controller.getLocalPort()
        mainWindow.clickLocalProxy()
    }

    Connections {
        target: mainWindow
        function onRestoreFilters(view) {
            if (root.isp && (view === "isp" || view === "ispProxyList" || view === "ispList"))
                root.restore(view === "isp" ? "proxyList" : view)
            else if (!root.isp && view === "dc")
                root.restore(view)
            if ((root.isp && view === "isp") || (!root.isp && view === "dc"))
                root.loadEntries()
        }
        function onClearStaticIpSelectors() {
            root.setChoosers("", "", "")
            root.forget("proxyList")
            root.forget("ispList")
        }
        function onIspBalanceAnimation() {
            if (root.isp)
                root.refreshing = true
        }
    }
    Connections {
        target: Controller
        function onGetISPUserStatus(status, message) {
            if (!root.isp)
                return
            root.refreshing = false
            if (status && soks5ISPlan.checked)
                mainWindow.ispBalanceText = "" + Controller.getISPBalance(root.regionText, root.durationText, root.typeText)
        }
        function onGetUserISPIpNumsStatus(ispNum) {
            if (root.isp)
                root.refreshing = false
        }
        function onGetTodayDCListStatus(status, message) {
            if (!root.isp)
                root.refreshing = false
        }
        function onGetDcTodaylistTimeout() {
            if (!root.isp)
                root.refreshing = false
        }
        function onPricingRespStatus(type, status, msg) {
            if (root.isp && type === "ISPPlanCountry") {
                durationComboxId.model = Controller.getISPDurationList()
                if (status)
                    regionComboxId.model = Controller.getISPRegionList()
            } else if (!root.isp && type === "DCPlanCountry") {
                durationComboxId.model = Controller.getDCDurationList()
                if (status)
                    regionComboxId.model = Controller.getDCRegionList()
            }
        }
    }

    // ---- left card: the choosers ----
    Rectangle {
        id: leftCardId
        width: 520
        height: root.height
        radius: 10
        color: "white"
        // The ISP guide frames the choosers by this name.
        Item { objectName: root.isp ? "ispOperRect" : "dcOperRect"; anchors.fill: parent }

        Column {
            x: 20; y: 16
            spacing: 14
            Repeater {
                model: root.isp ? ["region", "duration", "type"] : ["region", "duration"]
                delegate: Row {
                    spacing: 8
                    height: 30
                    visible: !(modelData === "duration" && root.onIspList)
                    Text {
                        width: 86
                        anchors.verticalCenter: parent.verticalCenter
                        text: (modelData === "region" ? qsTr("Region:") : modelData === "duration" ? qsTr("Duration:")
                              : qsTr("Ip type:")) + qmlLanguage.emptyString
                        font.pixelSize: 14
                        color: "#222636"
                        Text {
                            anchors.right: parent.left
                            anchors.rightMargin: 2
                            text: "*"
                            color: "#FF5764"
                            font.pixelSize: 14
                        }
                    }
                    Item { width: 220; height: 30 }
                }
            }
        }
        DTCombox3 {
            id: regionComboxId
            objectName: root.isp ? "ispRegionCombox" : "dcRegionCombox"
            x: 114; y: 16
            width: 220; height: 30
            z: 3
            placeholderText: qsTr("Please select") + qmlLanguage.emptyString
            popupHeight: 200
            onComboxTextChanged: if (!isSelecting) root.typed("region", text)
            onSelected: root.picked("region")
        }
        DTCombox3 {
            id: durationComboxId
            objectName: root.isp ? "ispDurationCombox" : "dcDurationCombox"
            x: 114; y: 60
            width: 220; height: 30
            z: 2
            visible: !root.onIspList
            placeholderText: qsTr("Please select") + qmlLanguage.emptyString
            popupHeight: 200
            onComboxTextChanged: if (!isSelecting) root.typed("duration", text)
            onSelected: root.picked("duration")
        }
        DTCombox3 {
            id: typeComboxId
            objectName: "ispTypeCombox"
            x: 114; y: root.onIspList ? 60 : 104
            width: 220; height: 30
            z: 1
            visible: root.isp
            editEnbale: false
            placeholderText: qsTr("Please select") + qmlLanguage.emptyString
            popupHeight: 100
            onComboxTextChanged: if (!isSelecting && root.onIspList && text === "") root.showIspList()
            onSelected: root.picked("type")
        }

        Row {
            x: 356; y: 16
            spacing: 6
            visible: !root.onIspList
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (root.isp ? qsTr("Still Have:") : qsTr("Available:")) + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#7A858E"
            }
            Text {
                objectName: root.isp ? "ispCount" : "dcCount"
                anchors.verticalCenter: parent.verticalCenter
                text: root.isp ? mainWindow.ispBalanceText : "" + mainWindow.dcCount
                font.pixelSize: 18
                font.bold: true
                color: "#166EFF"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("IPs") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#7A858E"
            }
            Image {
                id: refreshIconId
                objectName: root.isp ? "ispRefreshIcon" : "dcRefreshIcon"
                width: 16; height: 16
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/image/icon_refresh.png"
                RotationAnimation on rotation {
                    running: root.refreshing
                    from: 0; to: 360
                    duration: 900
                    loops: Animation.Infinite
                    onRunningChanged: if (!running) refreshIconId.rotation = 0
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.refresh()
                }
            }
        }
        Image {
            objectName: root.isp ? "ispClearIcon" : "dcClearIcon"
            x: 356; y: root.height - 44
            width: 16; height: 16
            source: "qrc:/image/icon_clear.png"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: root.clear()
            }
        }
        DTNorButton {
            objectName: root.isp ? "ispRechargeBtn" : "dcRechargeBtn"
            x: 416; y: root.height - 52
            width: 90; height: 32
            radius: 6
            color: "#FFB331"; buttonColor: "#FFB331"; borderColor: "transparent"
            btText: qsTr("Recharge") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 13
            onClicked: Controller.jumpUrl(Controller.getRechargeUrl(root.isp ? "ISP" : "DC"))
        }
    }

    // ---- middle card: the local proxy and the public IP ----
    Rectangle {
        x: 532
        width: 564
        height: root.height
        radius: 10
        color: "white"

        Column {
            x: 20; y: 18
            spacing: 14
            Row {
                spacing: 10
                Text {
                    text: qsTr("Local Proxy") + qmlLanguage.emptyString
                    font.pixelSize: 14
                    color: "#7A858E"
                }
                Text {
                    objectName: root.isp ? "ispLocalProxy" : "dcLocalProxy"
                    text: Controller.getLocalIp() + ":random"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: "#222636"
                }
            }
            Row {
                spacing: 10
                Text {
                    text: qsTr("Local IP") + qmlLanguage.emptyString
                    font.pixelSize: 14
                    color: "#7A858E"
                }
                Text {
                    objectName: root.isp ? "ispPublicIp" : "dcPublicIp"
                    text: root.publicIp
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: root.publicIpColor
                }
            }
            Row {
                spacing: 10
                DTNorButton {
                    objectName: root.isp ? "ispAllowlistBtn" : "dcAllowlistBtn"
                    width: 170; height: 32
                    radius: 6
                    enabled: allowListPageId.linkEnabled
                    opacity: enabled ? 1 : 0.5
                    color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                    btText: qsTr("Add to IP Allowlist") + qmlLanguage.emptyString
                    textColor: "#166eff"; bold: true; pixelSize: 13
                    onClicked: if (enabled) root.addToAllowList()
                    // The first-run guides of both plans frame the link by this name; the two
                    // bars share their place.
                    Item { objectName: "allowIpRect"; anchors.fill: parent }
                }
                DTNorButton {
                    objectName: root.isp ? "ispCheckBtn" : "dcCheckBtn"
                    width: 80; height: 32
                    radius: 6
                    color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                    btText: qsTr("Check") + qmlLanguage.emptyString
                    textColor: "white"; bold: true; pixelSize: 13
                    onClicked: mainWindow.checkEnvironment()
                }
            }
        }
    }

    // The copy of the local-proxy switch, at the middle card's right.
    Text {
        x: 532 + 564 - 20 - 120; y: 18
        width: 120
        horizontalAlignment: Text.AlignRight
        text: qsTr("Proxy Switch") + qmlLanguage.emptyString
        font.pixelSize: 14
        color: "#7A858E"
    }
    Item {
        id: switchId
        objectName: root.isp ? "ispProxySwitch" : "dcProxySwitch"
        readonly property bool on: mainWindow.localProxyOn
        x: 532 + 564 - 20 - width; y: 44
        width: 51; height: 24
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: switchId.on ? "#3C7FFF" : "#D7E1F0"
            Rectangle {
                width: 16; height: 16
                radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: switchId.on ? "white" : "#97ACC8"
                x: switchId.on ? parent.width - width - 4 : 4
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.switchClicked()
        }
    }
}
