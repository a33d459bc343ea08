import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.Clipboard 1.0
import "controls"

// The port-forward list: bound ports first, then the free ones. Its tips report a copy at the
// click and a free when the engine has answered.
Item {
    id: root
    objectName: "portForwordList"
    anchors.fill: parent
    focus: true

    readonly property int programPort: Controller.getPortForProgrameProxy()
    readonly property string localIp: Controller.getLocalIp()
    readonly property var columns: [120, 70, 70, 100, 90, 120, 100, 75, 75]

    function close() { loader2Id.source = "" }
    function tip(textOf) {
        tipTextId.text = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        tipAnimationId.restart()
    }

    Keys.onEscapePressed: close()
    Component.onCompleted: {
        Controller.makePortForwordList()
        listId.model = Controller.getPortForwordListV2()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        forceActiveFocus()
    }

    Clipboard { id: clipboardId }

    // The engine's answer, not the click, says whether a port was freed: only then do the rows,
    // the plan's lists and the program proxy's address change.
    function freed(textOf) {
        listId.model = Controller.getPortForwordListV2()
        mainWindow.showPlanLists()
        root.tip(textOf)
    }
    Connections {
        target: Controller
        function onFreeOnePortStatus(status, message, port) {
            if (!status)
                return root.tip(function() { return qsTr("free one port fail!:") + message })
            if (port === root.programPort)
                mainWindow.clearProgramIp()
            root.freed(function() { return qsTr("Free Success!") })
        }
        function onFreePortStatus(status, message) {
            if (!status)
                return root.tip(function() { return qsTr("Free fail:") + message })
            root.freed(function() { return qsTr("Free Success!") })
        }
        function onFreeOnePortTimeout() { root.tip(function() { return qsTr("Free timeout, please try again.") }) }
        function onFreePortTimeout() { root.tip(function() { return qsTr("Free timeout, please try again.") }) }
    }

    WindowDragArea {}

    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }
    Rectangle {
        id: card
        width: 860
        height: 560
        radius: 10
        color: "white"
        anchors.centerIn: parent

        Text {
            x: 20; y: 20
            text: qsTr("Forward List") + qmlLanguage.emptyString
            font.bold: true
            font.pixelSize: 16
            color: "#222636"
        }
        Row {
            x: parent.width - width - 60
            y: 14
            spacing: 12
            DTNorButton {
                objectName: "freeAllBtn"
                width: 100; height: 30
                radius: 6
                color: "#FFEAEC"; buttonColor: "#FFEAEC"; borderColor: "transparent"
                btText: qsTr("Free All") + qmlLanguage.emptyString
                textColor: "#ff5764"; bold: true; pixelSize: 13
                onClicked: Controller.freeProxyPort()
            }
            DTNorButton {
                objectName: "copyAllBtn"
                width: 100; height: 30
                radius: 6
                color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                btText: qsTr("Copy All") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 13
                onClicked: {
                    clipboardId.setText(Controller.getCopyAllInfo())
                    root.tip(function() { return qsTr("Copy All Success!") })
                }
            }
        }
        Image {
            objectName: "portForwordClose"
            width: 20; height: 20
            x: parent.width - width - 20
            y: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }

        ListView {
            id: listId
            objectName: "portForwordRows"
            x: 20; y: 60
            width: parent.width - 40
            height: parent.height - 80
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            ScrollBar.vertical: ScrollBar {}
            header: Rectangle {
                z: 2
                width: listId.width
                height: 36
                color: "#F0F4FC"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: [QT_TR_NOOP("ProxyIP"), QT_TR_NOOP("Port"), QT_TR_NOOP("Status"), QT_TR_NOOP("PlanType"),
                                QT_TR_NOOP("BindType"), QT_TR_NOOP("BindIp"), QT_TR_NOOP("City"), QT_TR_NOOP("Operate"),
                                QT_TR_NOOP("Copy")]
                        Text {
                            width: root.columns[index]
                            leftPadding: 8
                            text: qsTr(modelData) + qmlLanguage.emptyString
                            font.pixelSize: 12
                            font.bold: true
                            color: "#7A858E"
                        }
                    }
                }
            }
            delegate: Rectangle {
                id: rowId
                objectName: "forwardRow_" + modelData.qPort
                readonly property bool shown: modelData.qPort !== root.programPort
                readonly property bool used: modelData.qUsed
                readonly property var line: used ? modelData.qLineInfo : null
                visible: shown
                width: listId.width
                height: shown ? 36 : 0
                color: rowArea.containsMouse ? "#E7EFFD" : (index % 2 === 0 ? "white" : "#F6F6F6")
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: [root.localIp, "" + modelData.qPort,
                                (rowId.used ? qsTr("Used") : qsTr("Free")) + qmlLanguage.emptyString,
                                rowId.line ? qmlLanguage.translateValue("LineValue", modelData.qPlanType) + qmlLanguage.emptyString : "",
                                rowId.line ? qmlLanguage.translateValue("LineValue", modelData.qBindType) + qmlLanguage.emptyString : "",
                                rowId.line ? rowId.line.qIp : "", rowId.line ? rowId.line.qCity : ""]
                        Text {
                            objectName: "forwardCell_" + index
                            width: root.columns[index]
                            leftPadding: 8
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: index === 2 && rowId.used ? "#30CC6C" : "#222636"
                        }
                    }
                    Item {
                        width: root.columns[7]
                        height: 24
                        DTNorButton {
                            objectName: "freeBtn_" + modelData.qPort
                            visible: rowId.used
                            width: 56; height: 24
                            radius: 4
                            color: "#FFEAEC"; buttonColor: "#FFEAEC"; borderColor: "transparent"
                            btText: qsTr("Free", "frees the port") + qmlLanguage.emptyString
                            textColor: "#ff5764"; pixelSize: 12
                            onClicked: Controller.freeOneProxyPort(modelData.qPort)
                        }
                    }
                    Item {
                        width: root.columns[8]
                        height: 24
                        DTNorButton {
                            objectName: "copyBtn_" + modelData.qPort
                            visible: rowId.used
                            width: 56; height: 24
                            radius: 4
                            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                            btText: qsTr("Copy") + qmlLanguage.emptyString
                            textColor: "#166eff"; pixelSize: 12
                            onClicked: {
                                clipboardId.setText(root.localIp + ":" + modelData.qPort)
                                root.tip(function() { return qsTr("Copy Success!") })
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: tipRectId
            objectName: "portForwordTip"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            z: 10
            height: 26
            width: tipTextId.implicitWidth + 32
            radius: 13
            color: "#E2FCE9"
            opacity: 0
            Text {
                id: tipTextId
                objectName: "portForwordTipText"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#34d94d"
            }
        }
        SequentialAnimation {
            id: tipAnimationId
            NumberAnimation { target: tipRectId; property: "opacity"; from: 1; to: 1; duration: 2500 }
            NumberAnimation { target: tipRectId; property: "opacity"; from: 1; to: 0; duration: 500 }
        }
    }
}
