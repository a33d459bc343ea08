import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "../controls"

// The static-IP lists under the header bars: the ISP IPs on offer (masked), and in one shared
// view the account's own ISP IPs or datacenter IPs, with the sortable columns. A click on a row
// selects it for the row menu and the port chooser; the controller's status signals refill it.
Item {
    id: root
    objectName: "staticIpList"

    readonly property bool onIspTab: soks5ISPlan.checked
    readonly property bool offerList: onIspTab && ispProxyListBtnId.checked
    readonly property bool ownIsp: onIspTab && ispListBtnId.checked
    readonly property bool ownDc: dcProxyBtnId.checked && dcListBtnId.checked
    readonly property var rows: offerList ? mainWindow.ispProxyListModel
                                : ownIsp ? mainWindow.ispListModel
                                : ownDc ? mainWindow.dcListModel : []
    // The sort headers' states: 0 both arrows, 1 ascending, 2 descending.
    property var sortStates: ({ country: 0, city: 0, expire: 0 })
    property alias currentIndex: listId.currentIndex

    // ---- columns ----
    readonly property var offerColumns: [
        { title: QT_TR_NOOP("ProxyIP"), width: 220, cell: "hideIp" },
        { title: QT_TR_NOOP("IP Type"), width: 200, cell: "ispType" },
        { title: QT_TR_NOOP("Ping"), width: 140, cell: "ping" },
        { title: QT_TR_NOOP("Country"), width: 240, cell: "country" },
        { title: QT_TR_NOOP("State/City"), width: 296, cell: "city" }
    ]
    readonly property var ownColumns: [
        { title: QT_TR_NOOP("ProxyIP"), width: 140, cell: "ip" },
        { title: QT_TR_NOOP("IP Type"), width: 110, cell: "ispType", ispOnly: true },
        { title: QT_TR_NOOP("Ping"), width: 60, cell: "ping" },
        { title: QT_TR_NOOP("Country"), width: 110, cell: "country", sort: "country" },
        { title: QT_TR_NOOP("State/City"), width: 120, cell: "city", sort: "city" },
        { title: QT_TR_NOOP("Expiration time"), width: 170, cell: "expire", sort: "expire" },
        { title: QT_TR_NOOP("BindPort"), width: 90, cell: "bindPort" },
        { title: QT_TR_NOOP("BindTime"), width: 110, cell: "bindTime" },
        { title: QT_TR_NOOP("Renew"), width: 80, cell: "renew", ispOnly: true }
    ]
    readonly property var columns: (offerList ? offerColumns : ownColumns).filter(function(c) {
        return !c.ispOnly || ownIsp
    })

    function expiryText(seconds) {
        return seconds > 0 ? Qt.formatDateTime(new Date(seconds * 1000), "yyyy-MM-dd HH:mm") : ""
    }
    function bindTimeText(seconds) {
        return seconds > 0 ? Qt.formatDateTime(new Date(seconds * 1000), "MM-dd HH:mm") : ""
    }
    function cellText(line, cell) {
        switch (cell) {
        case "hideIp": return line.qHideIp
        case "ip": return line.qIp
        case "ispType": return line.qIspType
        case "ping": return "" + line.qPing
        case "country": return line.qCountry
        case "city": return line.qCity
        case "expire": return expiryText(line.qExpireTime)
        case "bindPort": return line.qBindPort > 0 ? "" + line.qBindPort : ""
        case "bindTime": return bindTimeText(line.qBindTime)
        }
        return ""
    }

    function select(index, line) {
        listId.currentIndex = index
        mainWindow.selectIndex = index
        mainWindow.selectIp = line.qIp
        mainWindow.selectServer = line.qProxyIp
        mainWindow.selectSn = line.qSn
        mainWindow.selectSessionId = line.qSessionId
        mainWindow.selectRegion = line.qRegion
        mainWindow.selectPoolTag = line.qPoolTag
        mainWindow.selectCountry = line.qCountry
        mainWindow.selectState = line.qState
        mainWindow.selectCity = line.qCity
        mainWindow.selectDuration = line.qDuration
        mainWindow.selectExpire = line.qExpireTime
        mainWindow.selectArea = rowMenuId.areaText(line)
    }
    function warn(textOf) {
        mainWindow.showToast("", true)
        mainWindow.toastBound(textOf)
    }
    // Any button selects the row; only the right one opens the row menu.
    function rowClicked(index, line, button, windowX, windowY) {
        select(index, line)
        if (!Controller.getIsLogin()) {
            warn(function() { return qsTr("Please login first!") })
            return
        }
        if (!Controller.getIsStart()) {
            warn(function() { return qsTr("Please start the proxy first!") })
            return
        }
        if (button !== Qt.RightButton)
            return
        if (offerList && (mainWindow.selectISPRegion === "" || mainWindow.selectDayType === ""
                          || mainWindow.selectIspType === "")) {
            warn(function() { return qsTr("Please select region and duration and ip_type") })
            return
        }
        // The one row menu of every list, without its favourite entries.
        var at = rowMenuId.parent.mapFromItem(null, windowX, windowY)
        rowMenuId.open("line", line, at.x, at.y)
    }
    function renew(line) {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        Controller.oneISPRenew(line.qIp)
        loader2Id.setSource("qrc:/RenewOne.qml", { oneIp: 1 })
    }
    function sortClicked(key) {
        var states = sortStates
        states[key] = states[key] === 1 ? 2 : 1
        sortStates = states
        var ascending = states[key] === 1
        if (ownIsp) {
            mainWindow.ispListModel = key === "country" ? Controller.sortTodayISPProxyServerInfoByCountry(ascending)
                                    : key === "city" ? Controller.sortTodayISPProxyServerInfoByCity(ascending)
                                    : Controller.sortTodayISPProxyServerInfoByExpiretime(ascending)
        } else if (ownDc) {
            mainWindow.dcListModel = key === "country" ? Controller.sortTodayDCProxyServerInfoByCountry(ascending)
                                   : key === "city" ? Controller.sortTodayDCProxyServerInfoByCity(ascending)
                                   : Controller.sortTodayDCProxyServerInfoByExpiretime(ascending)
        }
    }
    Connections {
        target: Controller
        function onGetISPProxyListStatus(status, message) {
            if (status)
                mainWindow.ispProxyListModel = Controller.getProxyISPServerInfoList()
            listLoadingId.visible = false
            if (root.offerList)
                noDataTipRectId.visible = mainWindow.ispProxyListModel.length === 0
        }
        function onGetISPUserStatus(status, message) {
            if (status)
                mainWindow.accountIspNums = "" + Controller.getIspTotalBalance()
        }
        function onGetTodayISPListStatus(status, message) {
            listLoadingId.visible = false
            if (!root.ownIsp)
                return
            mainWindow.ispListModel = Controller.getTodayISPProxyServerInfo(mainWindow.selectISPRegion,
                                                                            mainWindow.selectIspType)
            noDataTipRectId.visible = mainWindow.ispListModel.length === 0
            // The controller's own words in the page's language, the service's as they came.
            mainWindow.toastBound(function() { return qsTranslate("Controller", message) })
        }
        function onGetTodayDCListStatus(status, message) {
            listLoadingId.visible = false
            if (!root.ownDc)
                return
            mainWindow.dcListModel = Controller.getDCTodayProxyList(mainWindow.selectDCRegion, mainWindow.selectDayTypeDC)
            noDataTipRectId.visible = mainWindow.dcListModel.length === 0
            mainWindow.dcCount = mainWindow.dcListModel.length
            mainWindow.accountDcNums = "" + Controller.getDCTodayProxyListNum()
            // The controller's own words in the page's language, the service's as they came.
            mainWindow.toastBound(function() { return qsTranslate("Controller", message) })
        }
        function onGetIspProxylistTimeout() { listLoadingId.visible = false }
        function onGetIspTodaylistTimeout() { listLoadingId.visible = false }
        function onGetDcTodaylistTimeout() { listLoadingId.visible = false }
    }
    Connections {
        target: mainWindow
        function onIspProxyListModelChanged() { Qt.callLater(mainWindow.translateNewItems) }
        function onIspListModelChanged() { Qt.callLater(mainWindow.translateNewItems) }
        function onDcListModelChanged() { Qt.callLater(mainWindow.translateNewItems) }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }

    // ---- header ----
    Row {
        id: headerId
        x: 10; y: 0
        height: 44
        Repeater {
            model: root.columns
            delegate: Item {
                objectName: "header_" + modelData.cell
                width: modelData.width
                height: 44
                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(modelData.title) + qmlLanguage.emptyString
                        font.pixelSize: 13
                        font.bold: true
                        color: "#7A858E"
                    }
                    Column {
                        visible: modelData.sort !== undefined
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Item {
                            objectName: "sortUp_" + modelData.cell
                            width: 8; height: 5
                            visible: modelData.sort !== undefined && root.sortStates[modelData.sort] !== 2
                            Triangle { direction: 1; fillColor: "#97ACC8"; triangleColor: "#97ACC8" }
                        }
                        Item {
                            objectName: "sortDown_" + modelData.cell
                            width: 8; height: 5
                            visible: modelData.sort !== undefined && root.sortStates[modelData.sort] !== 1
                            Triangle { direction: 2; fillColor: "#97ACC8"; triangleColor: "#97ACC8" }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: modelData.sort !== undefined
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: root.sortClicked(modelData.sort)
                }
            }
        }
    }

    // ---- rows ----
    ListView {
        id: listId
        objectName: "staticRows"
        x: 10
        y: headerId.height
        width: parent.width - 20
        height: parent.height - y - 8
        clip: true
        model: root.rows
        currentIndex: -1
        // A new list has no current row until one is clicked (the view would make its first one
        // current, which draws it highlighted).
        onModelChanged: currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: rowId
            objectName: "staticRow_" + index
            readonly property var line: modelData
            width: listId.width
            height: 40
            color: rowArea.containsMouse || ListView.isCurrentItem ? "#E7EFFD" : (index % 2 === 0 ? "#FFFFFF" : "#F9FBFD")
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    var point = mapToItem(null, mouse.x, mouse.y)
                    root.rowClicked(index, rowId.line, mouse.button, point.x, point.y)
                }
            }
            Row {
                height: parent.height
                Repeater {
                    model: root.columns
                    delegate: Item {
                        width: modelData.width
                        height: rowId.height
                        Text {
                            id: cellTextId
                            objectName: "cell_" + modelData.cell
                            x: 10
                            width: parent.width - 14
                            anchors.verticalCenter: parent.verticalCenter
                            visible: modelData.cell !== "renew"
                            text: root.cellText(rowId.line, modelData.cell)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: modelData.cell === "ping" ? "#34D94D" : "#222636"
                            MouseArea {
                                id: cityHover
                                anchors.fill: parent
                                enabled: modelData.cell === "city"
                                hoverEnabled: enabled
                                acceptedButtons: Qt.NoButton
                            }
                            ToolTip {
                                visible: modelData.cell === "city" && !root.offerList && cityHover.containsMouse
                                         && Controller.getStringLength(cellTextId.text) > 8
                                text: cellTextId.text
                                contentItem: Text {
                                    text: cellTextId.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: "#222636"
                                }
                            }
                        }
                        Text {
                            objectName: modelData.cell === "renew" ? "renewLink" : ""
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: modelData.cell === "renew"
                            text: qsTr("renew") + qmlLanguage.emptyString
                            font.pixelSize: 13
                            font.underline: true
                            color: "#166EFF"
                            MouseArea {
                                anchors.fill: parent
                                enabled: parent.visible
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.renew(rowId.line)
                            }
                        }
                    }
                }
            }
        }
    }
}
