import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0

// The service's line list of the SOCKS5 plan (the residential plan shares it) or, with unlimit
// set, of the unlimited plan. The rows are the controller's own line objects
// (mainWindow.proxyListModel); a click goes through the row menu's rules. The page also holds
// the main page's reactions to the line-list answers of its plan.
Item {
    id: root
    onVisibleChanged: listId.showList()
    Connections {
        target: mainWindow
        function onProxyListModelChanged() { listId.showList() }
    }
    property bool unlimit: false
    objectName: unlimit ? "unlimitLineList" : "lineList"

    readonly property var columns: unlimit
        ? [{ key: "ip", title: QT_TR_NOOP("ProxyIP"), width: 170 }, { key: "ping", title: QT_TR_NOOP("Ping"), width: 80 },
           { key: "country", title: QT_TR_NOOP("Country"), width: 150 }, { key: "state", title: QT_TR_NOOP("State"), width: 170 },
           { key: "city", title: QT_TR_NOOP("City"), width: 170 }, { key: "zip", title: QT_TR_NOOP("ZIP"), width: 96 },
           { key: "isp", title: QT_TR_NOOP("ISP"), width: 220 }]
        : [{ key: "ip", title: QT_TR_NOOP("ProxyIP"), width: 150 }, { key: "ping", title: QT_TR_NOOP("Ping"), width: 70 },
           { key: "country", title: QT_TR_NOOP("Country"), width: 130 }, { key: "state", title: QT_TR_NOOP("State"), width: 150 },
           { key: "city", title: QT_TR_NOOP("City"), width: 150 }, { key: "zip", title: QT_TR_NOOP("ZIP"), width: 90 },
           { key: "isp", title: QT_TR_NOOP("ISP"), width: 220 }, { key: "online", title: QT_TR_NOOP("Online"), width: 96 }]

    function cellText(line, key) {
        if (!line)
            return ""
        switch (key) {
        case "ip": return mainWindow.isToday ? line.qIp : line.qHideIp
        case "ping": return "" + line.qPing
        case "country": return line.qCountry
        case "state": return line.qState
        case "city": return line.qCity
        case "zip": return line.qZip
        case "isp": return line.qIsp
        case "online": return qmlLanguage.translateValue("LineValue", line.qOnLine ? "true" : "false")
        }
        return ""
    }
    function cellColor(line, key) {
        if (key === "ping")
            return "#34D94D"
        if (key === "online" && line && !line.qOnLine)
            return "#FF5764"
        return "#222636"
    }
    function sortByIp() {
        mainWindow.proxyListModel = unlimit ? Controller.sortUnlimitByIp() : Controller.sortByIp()
    }
    function lineListShown() {
        return !mainWindow.isToday && proxyListBtnId.checked
    }

    Rectangle {
        id: headerId
        objectName: root.objectName + "Header"
        x: 20
        width: parent.width - 40
        height: 40
        radius: 8
        color: "#E7EFFD"
        Row {
            anchors.fill: parent
            Repeater {
                model: root.columns
                delegate: Item {
                    objectName: root.objectName + "Head_" + modelData.key
                    width: modelData.width
                    height: headerId.height
                    Text {
                        x: 12
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(modelData.title) + qmlLanguage.emptyString
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: true
                        color: modelData.key === "ip" && ipHeadArea.containsMouse ? "#166EFF" : "#4D5466"
                    }
                    MouseArea {
                        id: ipHeadArea
                        anchors.fill: parent
                        enabled: modelData.key === "ip"
                        hoverEnabled: true
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.sortByIp()
                    }
                }
            }
        }
    }

    ListView {
        id: listId
        objectName: root.objectName + "View"
        x: 20
        y: headerId.height + 4
        width: parent.width - 40
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        // A new list has no current row until one is clicked (the view would make its first one
        // current, which draws it highlighted).
        onModelChanged: currentIndex = -1
        // A hidden view makes no rows: the frame sets a new list whenever a view is shown.
        // Set, not bound: each language switch, toast and dialog evaluates every binding of the
        // pages again, which would hand the view its whole list anew and rebuild its rows.
        function showList() { model = root.visible ? mainWindow.proxyListModel : [] }
        Component.onCompleted: showList()
        ScrollBar.vertical: ScrollBar {}
        // Rows scrolled out are kept for the rows scrolled in rather than made anew.
        reuseItems: true
        delegate: Rectangle {
            id: rowId
            objectName: root.objectName + "Row_" + index
            width: listId.width
            height: 40
            readonly property var line: modelData
            color: ListView.isCurrentItem || rowArea.containsMouse ? "#DCE8FD" : (index % 2 === 0 ? "white" : "#F5F8FD")
            Row {
                anchors.fill: parent
                Repeater {
                    model: root.columns
                    delegate: Item {
                        id: columnId
                        objectName: "column_" + modelData.key
                        width: modelData.width
                        height: rowId.height
                        // A long ISP name shows in full in a hover box.
                        readonly property bool tipShown: modelData.key === "isp" && rowArea.containsMouse
                                                         && rowArea.mouseX >= x && rowArea.mouseX < x + width
                                                         && Controller.getStringLength(cellId.text) > 22
                        Text {
                            id: cellId
                            objectName: "cell_" + modelData.key
                            x: 12
                            width: parent.width - 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.cellText(rowId.line, modelData.key) + qmlLanguage.emptyString
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: root.cellColor(rowId.line, modelData.key)
                        }
                        // Made while shown only: a row is made for every step of a scroll.
                        Loader {
                            anchors.fill: parent
                            active: columnId.tipShown
                            sourceComponent: Item {
                                ToolTip {
                                    visible: true
                                    contentItem: Text { text: cellId.text; textFormat: Text.PlainText; font.pixelSize: 12 }
                                }
                            }
                        }
                    }
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    listId.currentIndex = index
                    var at = rowId.mapToItem(rowMenuId.parent, mouse.x, mouse.y)
                    rowMenuId.clickRow("line", rowId.line, index, mouse.button, at.x, at.y, !root.unlimit)
                }
            }
        }
    }
    Connections {
        target: rowMenuId
        function onClosed() { listId.currentIndex = -1 }
    }

    // ---- the main page's reactions to the SOCKS5 line list ----
    Connections {
        target: Controller
        enabled: !root.unlimit
        function onGetLineListStatus(status, message) {
            mainWindow.listLoadingVisible = false
            var s5 = mainWindow.planPage === "socks5"
            if (status) {
                if (!mainWindow.isToday && s5) {
                    mainWindow.proxyListModel = Controller.getProxyServerInfo()
                    noDataTipRectId.visible = mainWindow.proxyListModel.length === 0
                }
                mainWindow.toastBound(function() { return qsTr(message) })
            } else if (root.lineListShown() && s5) {
                mainWindow.showTipsBound(function() {
                    return qsTr("There are no corresponding resources for this IP segment, please contact customer service.")
                })
            }
        }
        function onGetLineListTimeout() {
            mainWindow.listLoadingVisible = false
            if (root.lineListShown() && mainWindow.planPage === "socks5")
                noDataTipRectId.visible = true
            mainWindow.showTipsBound(function() { return qsTr("get proxy list timeout,please refresh proxy list") })
        }
        function onGetLineOnLineStatus(status) {
            mainWindow.listLoadingVisible = false
            if (status && !mainWindow.isToday && mainWindow.planPage === "socks5") {
                mainWindow.proxyListModel = Controller.getProxyServerInfo()
                noDataTipRectId.visible = mainWindow.proxyListModel.length === 0
            }
        }
        function onCheckSearchIp(status, message) {
            mainWindow.listLoadingVisible = false
            if (!status)
                mainWindow.showTipsBound(function() { return qsTr("IP format filling error!") })
        }
    }
    // ---- and to the unlimited one ----
    Connections {
        target: Controller
        enabled: root.unlimit
        function onGetUnlimitLineListStatus(status, message) {
            mainWindow.listLoadingVisible = false
            var shown = mainWindow.planPage === "unlimit"
            if (status) {
                if (!mainWindow.isToday) {
                    if (shown) {
                        mainWindow.proxyListModel = Controller.getProxyServerUnlimitInfoList()
                        noDataTipRectId.visible = mainWindow.proxyListModel.length === 0
                    }
                    mainWindow.toastBound(function() { return qsTr("Get proxy list success!") })
                }
            } else if (root.lineListShown() && shown) {
                mainWindow.showTipsBound(function() { return qsTr("Please refresh S5Unlimit proxylist.") })
            }
        }
        function onGetUnlimitLineListTimeout() {
            mainWindow.listLoadingVisible = false
            noDataTipRectId.visible = true
            mainWindow.showTipsBound(function() {
                return qsTr("get unlimit proxy list timeout,please refresh unlimit proxy list")
            })
        }
    }
}
