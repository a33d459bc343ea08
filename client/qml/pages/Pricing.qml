import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "../controls"

// The Pricing tab: the SOCKS5 packages, the (hidden) unlimited packages, and the static ISP and
// datacenter regions with a basket of region counts for one duration. Built once with the main
// window and alive while hidden: its price answers also refill the static-IP bars.
Item {
    id: root
    objectName: "pricingPage"

    // "s5", "unlimit", "isp" or "dc": the left column's choice.
    property string tab: "s5"
    property int packageId: 0
    property string selectDCDuration: "week"
    property string selectISPType: ""
    property int selectDCTotalInt: 0
    property real selectDCTotalPrice: 0
    property string searchStr: ""
    property bool popularPlan: true
    property var s5Cards: []
    property var unlimitCards: []
    property var areaList: []
    property var collapsed: ({})
    // Bumped on every change of the basket, so that the cards' count fields follow it.
    property int basketRevision: 0
    readonly property bool staticTab: tab === "isp" || tab === "dc"
    // Asked once per duration, never from a binding a language switch re-runs.
    property int days: 0
    readonly property string popularCaption: qsTr("Popular Plan") + qmlLanguage.emptyString
    readonly property string enterpriseCaption: qsTr("Enterprise Plan") + qmlLanguage.emptyString
    readonly property var durations: tab === "dc"
        ? [{ text: QT_TR_NOOP("WEEKLY"), value: "week" }, { text: QT_TR_NOOP("MONTHLY"), value: "month" },
           { text: QT_TR_NOOP("QUARTERLY"), value: "season" }]
        : [{ text: QT_TR_NOOP("WEEKLY"), value: "week" }, { text: QT_TR_NOOP("TWO-WEEK"), value: "biweekly" },
           { text: QT_TR_NOOP("MONTHLY"), value: "monthly" }, { text: QT_TR_NOOP("TWO-MONTH"), value: "bimonthly" },
           { text: QT_TR_NOOP("QUARTERLY"), value: "quarterly" }, { text: QT_TR_NOOP("SEMIANNUAL"), value: "halfyearly" }]
    property alias basket: basketId
    property alias loading: loadingId.visible

    // {code: region code, region: region name, price: unit price, num: IP count}; one row per code.
    ListModel { id: basketId }

    function signedIn() {
        if (Controller.getIsLogin())
            return true
        mainWindow.pleaseLogIn()
        return false
    }
    function showTips(textOf) { mainWindow.showTipsBound(textOf) }

    // ---- tabs ----
    function chooseTab(name) {
        tab = name
        packageId = 0
        loading = true
        if (name === "s5") {
            s5Cards = Controller.getPricingListInfo("s5")
            Controller.getS5PlanReq()
        } else if (name === "unlimit") {
            unlimitCards = Controller.getPricingListInfo("unlimit")
            Controller.getUnlimitPlanReq()
        } else {
            emptyBasket()
            areaList = []
            searchStr = ""
            searchFieldId.text = ""
            if (name === "isp")
                Controller.getISPPlanCountryApiReqV2()
            else
                Controller.getDCPlanCountryApiReq()
        }
    }
    function chooseSubTab(popular) {
        popularPlan = popular
        s5Cards = Controller.getS5Pricing(popular ? popularCaption : enterpriseCaption)
    }
    onS5CardsChanged: {
        packageId = s5Cards.length > 2 ? s5Cards[2].qId : 0
        Qt.callLater(mainWindow.translateNewItems)
    }
    // Cards made for new lists are English until the language is applied again; one call later
    // serves every page that asked in the same turn.
    onUnlimitCardsChanged: Qt.callLater(mainWindow.translateNewItems)
    onAreaListChanged: Qt.callLater(mainWindow.translateNewItems)
    onCollapsedChanged: Qt.callLater(mainWindow.translateNewItems)
    onSelectDCDurationChanged: Qt.callLater(mainWindow.translateNewItems)
    onSelectISPTypeChanged: Qt.callLater(mainWindow.translateNewItems)

    // ---- SOCKS5 and unlimited packages ----
    // A price per IP in whole cents: 10 dollars for 3 IPs is "3.33", not the quotient's
    // "3.3333333333333335".
    function perIp(card) {
        var count = card.qNum + card.qGiveNum
        return count > 0 ? "" + Math.round(card.qDiscPrice * 100 / count) / 100 : "0"
    }
    function buyPackage(id, kind) {
        packageId = id
        if (!signedIn())
            return
        if (packageId === 0) {
            mainWindow.toastBound(function() { return qsTr("Please choose one plan to buy") })
            return
        }
        Controller.paymentToExplorerByPC("package=" + kind + "&id=" + packageId)
    }

    // ---- static-IP areas ----
    function unfilteredAreas() {
        return tab === "dc" ? Controller.getDCPricingAreaList() : Controller.getISPPricingAreaList("", selectISPType)
    }
    function search() {
        if (!signedIn())
            return
        searchStr = searchFieldId.text.trim()
        areaList = tab === "dc" ? Controller.getDCPricingAreaList(searchStr)
                                : Controller.getISPPricingAreaList(searchStr, selectISPType)
    }
    function chooseIspType(type) {
        selectISPType = type
        emptyBasket()
        searchStr = ""
        if (!signedIn())
            return
        searchStr = searchFieldId.text.trim()
        areaList = Controller.getISPPricingAreaList(searchStr, selectISPType)
    }
    function plansOf(area) {
        return tab === "dc" ? Controller.getDCPlanInfoByArea(area, selectDCDuration, searchStr)
                            : Controller.getISPPlanInfoByArea(area, selectDCDuration, searchStr, selectISPType)
    }
    // The areas the service groups its regions under, in the words of the chosen language; an
    // area the list does not know is shown as the service names it.
    readonly property var areaTexts: [QT_TR_NOOP("America"), QT_TR_NOOP("North America"), QT_TR_NOOP("South America"),
        QT_TR_NOOP("Asia"), QT_TR_NOOP("Europe"), QT_TR_NOOP("Africa"), QT_TR_NOOP("Oceania"), QT_TR_NOOP("Middle East")]
    function regionName(code) {
        return tab === "dc" ? Controller.getDCRegionName(code) : Controller.getISPRegionNameV2(code)
    }
    // The unit price of a region for a duration, from the controller's price tables.
    function unitPrice(duration, code) {
        return tab === "dc" ? Controller.getDCRegionDanJia(duration, code)
                            : Controller.geISPRegionDanJia(duration, code, selectISPType)
    }
    function toggleArea(area) {
        var all = collapsed
        all[area] = !all[area]
        collapsed = all
    }

    // ---- the basket ----
    function rowOf(code) {
        for (var i = 0; i < basketId.count; ++i)
            if (basketId.get(i).code === code)
                return i
        return -1
    }
    function countOf(code) {
        var row = rowOf(code)
        return row < 0 ? 0 : basketId.get(row).num
    }
    // Money in whole thousandths, as the order carries it: 3 x 2.01 is 6.03, not 6.0299...
    function recompute() {
        var count = 0, thousandths = 0
        for (var i = 0; i < basketId.count; ++i) {
            var row = basketId.get(i)
            count += row.num
            thousandths += Math.round(row.price * 1000) * row.num
        }
        selectDCTotalInt = count
        selectDCTotalPrice = thousandths / 1000
        basketRevision += 1
    }
    function emptyBasket() {
        basketId.clear()
        recompute()
    }
    function setCount(entry, num) {
        var row = rowOf(entry.qRegionCode)
        if (num <= 0) {
            if (row >= 0)
                basketId.remove(row)
        } else if (row >= 0) {
            basketId.setProperty(row, "num", num)
        } else {
            basketId.append({ code: entry.qRegionCode, region: regionName(entry.qRegionCode),
                              price: unitPrice(selectDCDuration, entry.qRegionCode), num: num })
        }
        recompute()
    }
    function plus(entry) {
        if (!signedIn())
            return
        setCount(entry, countOf(entry.qRegionCode) + 1)
    }
    function minus(entry) {
        if (!signedIn())
            return
        setCount(entry, Math.max(0, countOf(entry.qRegionCode) - 1))
    }
    // A typed count: capped at the stock; 0 removes the row; an empty field changes nothing.
    function typedCount(entry, text) {
        // The field shows the basket's count again.
        if (!signedIn() || text === "") {
            basketRevision += 1
            return
        }
        setCount(entry, Math.min(parseInt(text, 10), entry.qTotal))
    }
    // A card built for its region brings the region's current price into its row.
    function cardPrice(code, price) {
        var row = rowOf(code)
        if (row >= 0 && basketId.get(row).price !== price) {
            basketId.setProperty(row, "price", price)
            recompute()
        }
    }
    // Every row takes the price of the new duration, built card or not; a region without a
    // price for it leaves the basket.
    function chooseDuration(value) {
        selectDCDuration = value
        days = Controller.getDaysByTimeType(value)
        for (var i = basketId.count - 1; i >= 0; --i) {
            var price = unitPrice(value, basketId.get(i).code)
            if (price > 0)
                basketId.setProperty(i, "price", price)
            else
                basketId.remove(i)
        }
        recompute()
    }
    function restock(code) {
        if (!signedIn())
            return
        Controller.autoUploadSuggest("[autoupload:price]",
                                     (tab === "dc" ? "datacenter plan restocking region:" : "isp plan restocking region:") + code)
        showTips(function() { return qsTr("Replenishment is in progress.") })
    }
    function emptyClicked() {
        if (!signedIn())
            return
        emptyBasket()
        searchStr = ""
        areaList = unfilteredAreas()
    }
    function buy() {
        if (!signedIn())
            return
        Controller.clearDCPayList()
        Controller.clearISPPayList()
        for (var i = 0; i < basketId.count; ++i) {
            var row = basketId.get(i)
            if (tab === "dc")
                Controller.addDCPayList(row.code, row.price, row.num)
            else
                Controller.addISPPayList(row.code, row.price, row.num)
        }
        var time = Controller.getDaysByTimeType(selectDCDuration)
        if (tab === "dc")
            Controller.daterCenterPay(time, selectDCTotalInt, selectDCTotalPrice)
        else
            Controller.ispPay(time, selectDCTotalInt, selectDCTotalPrice, selectISPType)
    }

    Component.onCompleted: {
        s5Cards = Controller.getPricingListInfo("s5")
        unlimitCards = Controller.getPricingListInfo("unlimit")
        selectISPType = "isp"
        days = Controller.getDaysByTimeType(selectDCDuration)
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }
    Connections {
        target: Controller
        function onPricingRespStatus(type, status, msg) {
            if (type === "S5Plan" || type === "UnlimitPlan" || type === "ISPPlanCountry" || type === "DCPlanCountry")
                root.loading = false
            if (!status) {
                root.showTips(function() { return msg })
                return
            }
            if (type === "S5Plan") {
                root.s5Cards = Controller.getS5Pricing(root.popularPlan ? root.popularCaption : root.enterpriseCaption)
            } else if (type === "UnlimitPlan") {
                root.unlimitCards = Controller.getPricingListInfo("unlimit")
            } else if (type === "ISPPlanCountry" || type === "DCPlanCountry") {
                // The answer of the other static tab (the bars ask too) leaves this one's areas.
                if (root.tab === (type === "ISPPlanCountry" ? "isp" : "dc"))
                    root.areaList = root.unfilteredAreas()
                root.chooseDuration("week")
            } else if (type === "PayOrder") {
                Controller.jumpUrl(msg, false)
            }
        }
        function onLangChanged() {
            Controller.getS5PlanReq()
            if (root.tab === "dc")
                Controller.getDCPlanCountryApiReq()
            else if (root.tab === "isp")
                Controller.getISPPlanCountryApiReqV2()
            if (root.staticTab) {
                root.emptyBasket()
                root.areaList = root.unfilteredAreas()
                root.searchStr = ""
            }
        }
    }

    component ChoiceButton: Rectangle {
        property string label: ""
        property bool chosen: false
        signal chosenClicked()
        height: 36
        radius: 8
        color: chosen ? "#166EFF" : "#F0F4FC"
        Text {
            anchors.centerIn: parent
            text: parent.label
            font.pixelSize: 13
            font.bold: true
            color: parent.chosen ? "white" : "#222636"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.chosenClicked()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "#F6F6F6"
    }

    // ---- left column: the products ----
    Column {
        x: 20; y: 13
        width: 202
        spacing: 16
        Repeater {
            model: [{ key: "s5", text: QT_TR_NOOP("S5") }, { key: "unlimit", text: QT_TR_NOOP("S5  Unlimited") },
                    { key: "isp", text: QT_TR_NOOP("ISP") }, { key: "dc", text: QT_TR_NOOP("Datacenter") }]
            delegate: ChoiceButton {
                objectName: "pricingTab_" + modelData.key
                width: 202; height: 40
                visible: modelData.key !== "unlimit"
                label: qsTr(modelData.text) + qmlLanguage.emptyString
                chosen: root.tab === modelData.key
                onChosenClicked: root.chooseTab(modelData.key)
            }
        }
    }

    // ---- SOCKS5 packages ----
    Item {
        id: s5AreaId
        objectName: "s5Area"
        x: 242; y: 13
        width: parent.width - x - 20
        height: parent.height - 26
        visible: root.tab === "s5"
        Column {
            spacing: 6
            Text {
                text: qsTr("S5 Proxies:") + qmlLanguage.emptyString
                font.pixelSize: 20; font.bold: true; color: "#222636"
            }
            Text {
                text: qsTr("Billed by bind times,use in software can bind again if still online. Plan no expire.") + qmlLanguage.emptyString
                font.pixelSize: 13; color: "#7A858E"
            }
        }
        Row {
            y: 64
            spacing: 12
            ChoiceButton {
                objectName: "popularPlanTab"
                width: 160
                label: root.popularCaption
                chosen: root.popularPlan
                onChosenClicked: root.chooseSubTab(true)
            }
            ChoiceButton {
                objectName: "enterprisePlanTab"
                width: 160
                label: root.enterpriseCaption
                chosen: !root.popularPlan
                onChosenClicked: root.chooseSubTab(false)
            }
        }
        Flow {
            y: 120
            width: parent.width
            spacing: 16
            Repeater {
                model: root.s5Cards
                delegate: Rectangle {
                    objectName: "s5Card_" + index
                    width: 250; height: 250
                    radius: 12
                    color: "white"
                    border.width: 2
                    border.color: root.packageId === modelData.qId && modelData.qId !== 0 ? "#166EFF" : "transparent"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.packageId = modelData.qId
                    }
                    Column {
                        x: 20; y: 20
                        spacing: 10
                        Text {
                            objectName: "s5CardCount"
                            text: (modelData.qNum + modelData.qGiveNum) + qsTr("IP") + qmlLanguage.emptyString
                            font.pixelSize: 22; font.bold: true; color: "#222636"
                        }
                        Row {
                            spacing: 8
                            Text {
                                objectName: "s5CardPrice"
                                text: "$" + modelData.qDiscPrice
                                font.pixelSize: 26; font.bold: true; color: "#166EFF"
                            }
                            Text {
                                anchors.bottom: parent.bottom
                                text: "$" + modelData.qPrice
                                font.pixelSize: 14; font.strikeout: true; color: "#97ACC8"
                            }
                        }
                        Text {
                            objectName: "s5CardPerIp"
                            width: 210
                            elide: Text.ElideRight
                            text: "$" + root.perIp(modelData) + qsTr("  /IP") + qmlLanguage.emptyString
                            font.pixelSize: 13; color: "#7A858E"
                        }
                    }
                    DTNorButton {
                        objectName: "s5CardBuy"
                        x: 20; y: parent.height - 56
                        width: 210; height: 38
                        radius: 19
                        color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                        btText: qsTr("Buy Plan") + qmlLanguage.emptyString
                        textColor: "white"; bold: true; pixelSize: 14
                        onClicked: root.buyPackage(modelData.qId, "ips")
                    }
                }
            }
        }
        Column {
            anchors.bottom: parent.bottom
            spacing: 8
            Repeater {
                model: [QT_TR_NOOP("Global Proxies Integrated Proxy Software"), QT_TR_NOOP("Unlimited Bandwidth & Requests"),
                        QT_TR_NOOP("Powerful & User Friendly Interface"), QT_TR_NOOP("100% Real Residential SOCKS5 Proxies")]
                delegate: Text {
                    text: "✓ " + qsTr(modelData) + qmlLanguage.emptyString
                    font.pixelSize: 13; color: "#222636"
                }
            }
        }
    }

    // ---- unlimited packages (the tab is hidden) ----
    Item {
        objectName: "unlimitArea"
        x: 242; y: 13
        width: parent.width - x - 20
        height: parent.height - 26
        visible: root.tab === "unlimit"
        Column {
            spacing: 6
            Text {
                text: qsTr("S5 Unlimited Proxies:") + qmlLanguage.emptyString
                font.pixelSize: 20; font.bold: true; color: "#222636"
            }
            Text {
                text: qsTr("Billed by plan period,Unlimeted IPs & Bind Times & Traffic & Requests.") + qmlLanguage.emptyString
                font.pixelSize: 13; color: "#7A858E"
            }
        }
        Flow {
            y: 70
            width: parent.width
            spacing: 16
            Repeater {
                model: root.unlimitCards
                delegate: Rectangle {
                    id: unlimitCardId
                    width: 250; height: 130
                    radius: 12
                    color: "white"
                    border.width: 2
                    border.color: root.packageId === modelData.qId && modelData.qId !== 0 ? "#166EFF" : "transparent"
                    readonly property int days: Math.floor(modelData.qDuration / 86400)
                    Column {
                        x: 20; y: 20
                        spacing: 10
                        Text {
                            text: modelData.qName
                            textFormat: Text.PlainText
                            font.pixelSize: 16; font.bold: true; color: "#222636"
                        }
                        Text {
                            text: "$" + modelData.qDiscPrice + "/" + unlimitCardId.days + " "
                                  + (unlimitCardId.days === 1 ? qsTr("Day") : qsTr("Days")) + qmlLanguage.emptyString
                            font.pixelSize: 18; color: "#166EFF"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.packageId = modelData.qId
                    }
                }
            }
        }
        DTNorButton {
            anchors.bottom: parent.bottom
            width: 160; height: 40
            radius: 20
            color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
            btText: qsTr("Buy Now >") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.buyPackage(root.packageId, "unlimited_s5")
        }
    }

    // ---- static ISP and datacenter regions ----
    Item {
        objectName: "staticPriceArea"
        x: 242; y: 13
        width: parent.width - x - 20
        height: parent.height - 26
        visible: root.staticTab
        Column {
            spacing: 6
            Text {
                text: (root.tab === "dc" ? qsTr("Dedicated DC Proxies:") : qsTr("ISP Proxies:")) + qmlLanguage.emptyString
                font.pixelSize: 20; font.bold: true; color: "#222636"
            }
            Text {
                text: (root.tab === "dc" ? qsTr("High-speed and stable dedicated data center proxies.")
                       : qsTr("Billed by amount of purchased IPs and plan period,unlimited bandwidth.")) + qmlLanguage.emptyString
                font.pixelSize: 13; color: "#7A858E"
            }
        }

        // The areas and their regions.
        Rectangle {
            id: regionPanelId
            y: 64
            width: 740
            height: parent.height - y
            radius: 10
            color: "white"
            Text {
                x: 20; y: 16
                text: (root.tab === "dc" ? qsTr("IP Region") : qsTr("IP Type")) + qmlLanguage.emptyString
                font.pixelSize: 15; font.bold: true; color: "#222636"
            }
            DTLineEditNormal {
                id: searchFieldId
                objectName: "pricingSearchField"
                x: 420; y: 10
                width: 220; height: 32
                placeholderText: qsTr("country name") + qmlLanguage.emptyString
            }
            DTNorButton {
                objectName: "pricingSearchBtn"
                x: 650; y: 10
                width: 70; height: 32
                radius: 6
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: root.tab === "dc" ? qsTr("Search") + qmlLanguage.emptyString : ""
                btIcon: root.tab === "dc" ? "" : "qrc:/image/icon_search.png"
                textColor: "white"; bold: true; pixelSize: 13
                onClicked: root.search()
            }
            Row {
                x: 20; y: 52
                spacing: 10
                visible: root.tab === "isp"
                Repeater {
                    model: [{ key: "isp", text: QT_TR_NOOP("SINGLE ISP") }, { key: "double_isp", text: QT_TR_NOOP("DUAL ISP") },
                            { key: "native_isp", text: QT_TR_NOOP("LOCAL MAINSTREAM ISP") }]
                    delegate: ChoiceButton {
                        objectName: "ispType_" + modelData.key
                        width: 200; height: 32
                        label: qsTr(modelData.text) + qmlLanguage.emptyString
                        chosen: root.selectISPType === modelData.key
                        onChosenClicked: root.chooseIspType(modelData.key)
                    }
                }
            }
            ListView {
                id: areaListId
                objectName: "pricingAreas"
                x: 10
                y: root.tab === "isp" ? 94 : 54
                width: parent.width - 20
                height: parent.height - y - 10
                clip: true
                spacing: 8
                model: root.areaList
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Column {
                    id: areaId
                    objectName: "area_" + modelData
                    width: areaListId.width
                    readonly property string area: modelData
                    readonly property bool open: !root.collapsed[modelData]
                    Item {
                        objectName: "areaHeader_" + areaId.area
                        width: parent.width
                        height: 32
                        Item {
                            x: 10; y: 11
                            width: 10; height: 10
                            Triangle { direction: areaId.open ? 2 : 4; fillColor: "#7A858E"; triangleColor: "#7A858E" }
                        }
                        Text {
                            x: 28
                            anchors.verticalCenter: parent.verticalCenter
                            text: qmlLanguage.translateValue("Pricing", areaId.area) + qmlLanguage.emptyString
                            textFormat: Text.PlainText
                            font.pixelSize: 14; font.bold: true; color: "#222636"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.toggleArea(areaId.area)
                        }
                    }
                    Grid {
                        columns: 3
                        spacing: 10
                        visible: areaId.open
                        Repeater {
                            model: areaId.open ? root.plansOf(areaId.area) : []
                            delegate: Rectangle {
                                id: cardId
                                objectName: "regionCard_" + modelData.qRegionCode
                                readonly property var entry: modelData
                                readonly property string name: root.regionName(entry.qRegionCode)
                                readonly property real price: root.tab === "dc"
                                    ? Controller.getDCRegionDanJia(entry.qName, entry.qRegionCode)
                                    : Controller.geISPRegionDanJia(root.selectDCDuration, entry.qRegionCode, root.selectISPType)
                                readonly property bool inStock: entry.qTotal > 0
                                width: 226; height: 120
                                radius: 8
                                color: "#F9FBFD"
                                border.width: 1
                                border.color: "#E0E2E8"
                                onPriceChanged: root.cardPrice(entry.qRegionCode, price)
                                Component.onCompleted: root.cardPrice(entry.qRegionCode, price)
                                Text {
                                    id: nameId
                                    x: 12; y: 10
                                    width: parent.width - 24
                                    elide: Text.ElideRight
                                    text: cardId.name
                                    textFormat: Text.PlainText
                                    font.pixelSize: 14; font.bold: true; color: "#222636"
                                    MouseArea {
                                        id: nameHover
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        acceptedButtons: Qt.NoButton
                                    }
                                    ToolTip {
                                        visible: nameHover.containsMouse && Controller.getStringLength(cardId.name) > 18
                                        contentItem: Text { text: cardId.name; textFormat: Text.PlainText; font.pixelSize: 12 }
                                    }
                                }
                                Text {
                                    objectName: "cardPrice"
                                    x: 12; y: 36
                                    text: "$" + cardId.price + "/IP"
                                    font.pixelSize: 16; font.bold: true; color: "#166EFF"
                                }
                                Text {
                                    objectName: "cardStock"
                                    x: 12; y: 62
                                    text: (cardId.inStock ? qsTr("Total: ") + cardId.entry.qTotal : qsTr("Restocking"))
                                          + qmlLanguage.emptyString
                                    font.pixelSize: 12
                                    font.underline: !cardId.inStock
                                    color: cardId.inStock ? "#7A858E" : "#FFB331"
                                    MouseArea {
                                        anchors.fill: parent
                                        enabled: !cardId.inStock
                                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                        onClicked: root.restock(cardId.entry.qRegionCode)
                                    }
                                }
                                Row {
                                    x: 12; y: 86
                                    spacing: 6
                                    enabled: cardId.inStock
                                    opacity: enabled ? 1 : 0.4
                                    ChoiceButton {
                                        objectName: "cardMinus"
                                        width: 28; height: 24
                                        label: "－"
                                        onChosenClicked: if (cardId.inStock) root.minus(cardId.entry)
                                    }
                                    Rectangle {
                                        width: 64; height: 24
                                        radius: 4
                                        border.width: 1
                                        border.color: "#E0E2E8"
                                        TextInput {
                                            id: countFieldId
                                            objectName: "cardCount"
                                            anchors.fill: parent
                                            horizontalAlignment: TextInput.AlignHCenter
                                            verticalAlignment: TextInput.AlignVCenter
                                            font.pixelSize: 13
                                            readOnly: !cardId.inStock
                                            validator: IntValidator { bottom: 0; top: 10000 }
                                            text: root.basketRevision >= 0 ? "" + root.countOf(cardId.entry.qRegionCode) : ""
                                            // The validator holds back the end of an empty edit: it is taken here.
                                            property bool edited: false
                                            function finish() {
                                                if (!edited)
                                                    return
                                                edited = false
                                                var typed = text
                                                text = Qt.binding(function() {
                                                    return root.basketRevision >= 0 ? "" + root.countOf(cardId.entry.qRegionCode) : ""
                                                })
                                                root.typedCount(cardId.entry, typed)
                                            }
                                            onTextEdited: edited = true
                                            Keys.onReturnPressed: finish()
                                            Keys.onEnterPressed: finish()
                                            onActiveFocusChanged: if (!activeFocus) finish()
                                        }
                                    }
                                    ChoiceButton {
                                        objectName: "cardPlus"
                                        width: 28; height: 24
                                        label: "＋"
                                        onChosenClicked: if (cardId.inStock) root.plus(cardId.entry)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Duration, the basket and the totals.
        Rectangle {
            x: regionPanelId.width + 16; y: 64
            width: parent.width - x
            height: parent.height - y
            radius: 10
            color: "white"
            Text {
                x: 20; y: 16
                text: qsTr("Duration") + qmlLanguage.emptyString
                font.pixelSize: 15; font.bold: true; color: "#222636"
            }
            Flow {
                x: 20; y: 44
                width: parent.width - 40
                spacing: 8
                Repeater {
                    model: root.durations
                    delegate: ChoiceButton {
                        objectName: "duration_" + modelData.value
                        width: 104; height: 32
                        label: qsTr(modelData.text) + qmlLanguage.emptyString
                        chosen: root.selectDCDuration === modelData.value
                        onChosenClicked: root.chooseDuration(modelData.value)
                    }
                }
            }
            Text {
                x: 20; y: 180
                text: qsTr("Summary") + qmlLanguage.emptyString
                font.pixelSize: 15; font.bold: true; color: "#222636"
            }
            Text {
                objectName: "basketEmpty"
                anchors.right: parent.right; anchors.rightMargin: 20
                y: 182
                text: qsTr("Empty") + qmlLanguage.emptyString
                font.pixelSize: 13; font.underline: true; color: "#166EFF"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.emptyClicked()
                }
            }
            ListView {
                objectName: "basketRows"
                x: 20; y: 210
                width: parent.width - 40
                height: 200
                clip: true
                model: basketId
                delegate: Item {
                    objectName: "basketRow_" + model.code
                    width: ListView.view.width
                    height: 28
                    Text {
                        width: parent.width * 0.45
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.regionName(model.code)
                        textFormat: Text.PlainText
                        font.pixelSize: 13; color: "#222636"
                    }
                    Text {
                        objectName: "basketRowPrice"
                        x: parent.width * 0.48
                        anchors.verticalCenter: parent.verticalCenter
                        text: "$" + model.price + "/IP"
                        font.pixelSize: 13; color: "#7A858E"
                    }
                    Text {
                        objectName: "basketRowNum"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "" + model.num
                        font.pixelSize: 13; font.bold: true; color: "#222636"
                    }
                }
            }
            Column {
                x: 20; y: 420
                spacing: 10
                Row {
                    spacing: 8
                    Text { text: qsTr("Total:") + qmlLanguage.emptyString; font.pixelSize: 14; color: "#7A858E" }
                    Text { objectName: "basketTotal"; text: "" + root.selectDCTotalInt; font.pixelSize: 14; font.bold: true }
                }
                Row {
                    spacing: 8
                    Text { text: qsTr("Duration:") + qmlLanguage.emptyString; font.pixelSize: 14; color: "#7A858E" }
                    Text {
                        objectName: "basketDays"
                        text: root.days + qsTr(" Days") + qmlLanguage.emptyString
                        font.pixelSize: 14; font.bold: true
                    }
                }
                Row {
                    spacing: 8
                    Text { text: qsTr("Total Price:") + qmlLanguage.emptyString; font.pixelSize: 14; color: "#7A858E" }
                    Text {
                        objectName: "basketTotalPrice"
                        text: "$" + root.selectDCTotalPrice
                        font.pixelSize: 18; font.bold: true; color: "#166EFF"
                    }
                }
            }
            DTNorButton {
                objectName: "basketBuy"
                x: 20
                anchors.bottom: parent.bottom; anchors.bottomMargin: 20
                width: parent.width - 40; height: 40
                radius: 20
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: qsTr("Buy Plan") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: root.buy()
            }
        }
    }

    Loading {
        id: loadingId
        objectName: "pricingLoading"
        visible: false
        anchors.centerIn: parent
        z: 10
    }
}
