import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0

// The lines bound today (mainWindow.todayListModel): the SOCKS5 view, which the residential
// plan shares, or with unlimit set the unlimited view (no bind type, availability or Replace).
// The views never edit their rows: every refresh hands them a new list. The SOCKS5 view also
// holds the main page's reactions to the today-list answers and to the change-of-IP flow that
// its Replace buttons start.
Item {
    id: root
    onVisibleChanged: listId.showList()
    Connections {
        target: mainWindow
        function onTodayListModelChanged() { listId.showList() }
    }
    property bool unlimit: false
    objectName: unlimit ? "listviewTodayUnlimitId" : "listviewTodayId"

    readonly property var columns: {
        var all = [{ key: "ip", title: QT_TR_NOOP("ProxyIP"), width: 130 }, { key: "ping", title: QT_TR_NOOP("Ping"), width: 56 },
                   { key: "country", title: QT_TR_NOOP("Country"), width: 110 }, { key: "city", title: QT_TR_NOOP("City"), width: 110 },
                   { key: "zip", title: QT_TR_NOOP("ZIP"), width: 76 }, { key: "bindType", title: QT_TR_NOOP("BindType"), width: 90 },
                   { key: "bindTime", title: QT_TR_NOOP("BindTime"), width: 110 }, { key: "bindPort", title: QT_TR_NOOP("BindPort"), width: 84 },
                   { key: "available", title: QT_TR_NOOP("Available"), width: 84 }, { key: "online", title: QT_TR_NOOP("Online"), width: 76 },
                   { key: "replace", title: QT_TR_NOOP("Replace"), width: 130 }]
        if (!unlimit)
            return all
        return all.filter(function(c) { return ["bindType", "available", "replace"].indexOf(c.key) < 0 })
    }

    // What the controller reports in English and the page shows translated.
    readonly property var answerTexts: [QT_TR_NOOP("Refresh todaylist success"), QT_TR_NOOP("Bind Success!"),
        QT_TR_NOOP("No more port to bind,Please reset port range."),
        QT_TR_NOOP("The selected port is unusable, please select another port.")]
    // The controller's values that the line views show (bind types, plan types, true and false),
    // translated where the language has them: qmlLanguage.translateValue("LineValue", value).
    readonly property var valueTexts: [QT_TRANSLATE_NOOP("LineValue", "manual"), QT_TRANSLATE_NOOP("LineValue", "API"),
        QT_TRANSLATE_NOOP("LineValue", "true"), QT_TRANSLATE_NOOP("LineValue", "false"),
        QT_TRANSLATE_NOOP("LineValue", "SOCKS5"), QT_TRANSLATE_NOOP("LineValue", "S5Unlimited"),
        QT_TRANSLATE_NOOP("LineValue", "S5Resid"), QT_TRANSLATE_NOOP("LineValue", "ISP"), QT_TRANSLATE_NOOP("LineValue", "DC")]
    function shown(value) { return qmlLanguage.translateValue("LineValue", value) }

    function timeText(seconds) {
        return seconds === 0 ? "" : Qt.formatDateTime(new Date(seconds * 1000), "MM-dd hh:mm")
    }
    function cellText(line, key) {
        if (!line)
            return ""
        switch (key) {
        case "ip": return mainWindow.isToday ? line.qIp : line.qHideIp
        case "ping": return "" + line.qPing
        case "country": return line.qCountry
        case "city": return line.qCity
        case "zip": return line.qZip
        case "bindType": return shown(line.qBindType)
        case "bindTime": return timeText(line.qBindTime)
        case "bindPort": return line.qBindPort !== 0 && !line.qIsExpired ? "" + line.qBindPort : ""
        case "available": return shown(available(line) ? "true" : "false")
        case "online": return shown(line.qOnLine ? "true" : "false")
        }
        return ""
    }
    // A row's line may be released (the engine stopped) before the view gets its new list.
    function available(line) {
        return !!line && !line.qIsExpired && line.qBindTime !== 0
    }
    function cellColor(line, key) {
        if (key === "ping")
            return "#34D94D"
        if ((key === "available" && !available(line)) || (key === "online" && line && !line.qOnLine))
            return "#FF5764"
        return "#222636"
    }
    function searched() {
        var f = mainWindow.todayFilter
        return Controller.searchTodayList(f.country, f.state, f.city, f.bindType, f.startIp, f.endIp)
    }
    function socks5View() {
        return mainWindow.planPage !== "unlimit" && mainWindow.planPage !== "resid"
    }
    // The Replace button: the line's exit is checked first; a faulty one gets candidates.
    function replace(line) {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        if (!Controller.getIsStart()) {
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
            return
        }
        mainWindow.listLoadingVisible = true
        Controller.setChangeIpInfo(line.qSessionId, line.qIp, 0, line.qProxyIp, line.qSn, line.qCountry, line.qState,
                                   line.qCity, line.qRegion)
        Controller.checkProxy(line.qIp, "changeIp")
    }

    Rectangle {
        id: headerId
        x: 20
        width: parent.width - 40
        height: 40
        radius: 8
        color: "#E7EFFD"
        Row {
            anchors.fill: parent
            Repeater {
                model: root.columns
                delegate: Text {
                    width: modelData.width
                    height: headerId.height
                    leftPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr(modelData.title) + qmlLanguage.emptyString
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.bold: true
                    color: "#4D5466"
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
        function showList() { model = root.visible ? mainWindow.todayListModel : [] }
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
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    listId.currentIndex = index
                    var at = rowId.mapToItem(rowMenuId.parent, mouse.x, mouse.y)
                    rowMenuId.clickRow("today", rowId.line, index, mouse.button, at.x, at.y, true)
                }
            }
            Row {
                anchors.fill: parent
                Repeater {
                    model: root.columns
                    delegate: Item {
                        width: modelData.width
                        height: rowId.height
                        Text {
                            objectName: modelData.key === "replace" ? "" : "cell_" + modelData.key
                            visible: modelData.key !== "replace"
                            x: 12
                            width: parent.width - 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.cellText(rowId.line, modelData.key) + qmlLanguage.emptyString
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: root.cellColor(rowId.line, modelData.key)
                        }
                        // The button of the Replace column, made in that column only.
                        Loader {
                            anchors.centerIn: parent
                            active: modelData.key === "replace"
                            sourceComponent: Rectangle {
                                id: replaceId
                                objectName: "replaceBtn"
                                enabled: !!rowId.line && rowId.line.qCanReplace
                                width: 90
                                height: 28
                                radius: 6
                                color: enabled ? "#3C7FFF" : "transparent"
                                border.width: enabled ? 0 : 1
                                border.color: "#8E8C8C"
                                Text {
                                    anchors.centerIn: parent
                                    text: mainWindow.text_Replace
                                    font.pixelSize: 13
                                    color: replaceId.enabled ? "white" : "#8E8C8C"
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.replace(rowId.line)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    Connections {
        target: rowMenuId
        function onClosed() { listId.currentIndex = -1 }
    }
    // The no-data notice lies over the list area: rows that come by any path while this view
    // shows (a bind, a merge, a change of IP) take it away.
    Connections {
        target: mainWindow
        function onTodayListModelChanged() {
            if (root.visible && mainWindow.todayListModel.length > 0)
                noDataTipRectId.visible = false
        }
    }

    // ---- the main page's reactions to the today lists ----
    Connections {
        target: Controller
        enabled: !root.unlimit
        function onGetTodayListStatus(status, message) {
            if (!root.socks5View())
                return
            mainWindow.todayListModel = root.searched()
            if (todayListBtnId.checked) {
                noDataTipRectId.visible = mainWindow.todayListModel.length === 0
                mainWindow.toastBound(function() { return qsTr(message) })
            }
        }
        function onSetPortSessionStatus(status, message) {
            mainWindow.listLoadingVisible = false
            if (root.socks5View())
                mainWindow.todayListModel = root.searched()
            // The proxy-check dialog shows the outcome of its own bind.
            if (("" + loader2Id.source) === "qrc:/CheckIpProxyStateList.qml")
                return
            if (status)
                mainWindow.toastBound(function() { return qsTr(message) })
            else
                mainWindow.showTipsBound(function() { return qsTr(message) })
        }
        // The change-of-IP flow of a Replace button.
        function onCheckProxyIpStatus(status, message) {
            if (!status) {
                Controller.getChangeIpList()
                return
            }
            mainWindow.listLoadingVisible = false
            if (message === "not bind port")
                mainWindow.showTipsBound(function() {
                    return qsTr("The current IP has been manually released and cannot be replaced.")
                })
            else if (message === "network error")
                mainWindow.showTipsBound(function() { return qsTr("Please check your network environment") })
            else
                mainWindow.showTipsBound(function() {
                    return qsTr("The current IP address is available and cannot be replaced. If in doubt, please contact customer service")
                })
        }
        function onGetChangeIpStatus(status, message) {
            mainWindow.listLoadingVisible = false
            if (status)
                loader2Id.source = "qrc:/ReplaceIpList.qml"
            else
                mainWindow.showTipsBound(function() {
                    return qsTr("No other IP resources are detected in the area, please contact customer service to deal with it.")
                })
        }
        function onGetChangeIpListTimeout() {
            mainWindow.listLoadingVisible = false
            mainWindow.showTipsBound(function() {
                return qsTr("Network timeout detected, please check your network settings.")
            })
        }
        function onChangeIpSession(status, message) {
            mainWindow.listLoadingVisible = false
            if (("" + loader2Id.source) === "qrc:/ReplaceIpList.qml")
                loader2Id.source = ""
            if (root.socks5View())
                mainWindow.todayListModel = root.searched()
            if (!status)
                mainWindow.showTipsBound(function() {
                    return qsTr("IP replacement failed, please contact customer service to deal with it.")
                })
        }
        function onChangePortSessionTimeout() {
            mainWindow.listLoadingVisible = false
            mainWindow.showTipsBound(function() { return qsTr("change IP timeout,please retry again") })
        }
    }
    Connections {
        target: Controller
        enabled: root.unlimit
        function onGetTodayUnlimitListStatus(status, message) {
            if (mainWindow.planPage !== "unlimit")
                return
            mainWindow.todayListModel = Controller.getTodayS5UnlimitProxyServerInfo()
            if (todayListBtnId.checked)
                mainWindow.toastBound(function() { return qsTr(message) })
        }
    }
}
