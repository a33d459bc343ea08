import QtQuick 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import "controls"

// The buy prompt when a bind finds no IPs (or no valid time) left on the plan: Confirm opens
// the plan's recharge page.
Item {
    id: root
    objectName: "tipsBuyDialog"
    anchors.fill: parent
    focus: true

    property string planType: ""

    function close() { loader2Id.source = "" }
    function confirm() {
        var page = Controller.getRechargeUrl(planType)
        close()
        Controller.jumpUrl(page)
    }

    Keys.onEscapePressed: close()
    Component.onCompleted: {
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        forceActiveFocus()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point grab
        onPressed: grab = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            mainWindow.x += mouse.x - grab.x
            mainWindow.y += mouse.y - grab.y
        }
    }
    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }
    Rectangle {
        id: card
        width: 382
        height: 180
        radius: 10
        color: "white"
        anchors.centerIn: parent

        Text {
            x: 16; y: 17
            text: qsTr("Tips") + qmlLanguage.emptyString
            font.bold: true
            font.pixelSize: 14
            color: "#222636"
        }
        Image {
            width: 20; height: 20
            x: parent.width - width - 20; y: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }
        Text {
            objectName: "tipsBuyMessage"
            x: 15; y: 40
            width: 352; height: 80
            text: qsTr("No plan balance, please recharge!") + qmlLanguage.emptyString
            font.pixelSize: 14
            color: "#7A858E"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 20
            DTNorButton {
                objectName: "tipsBuyCancel"
                width: 118; height: 36
                radius: 20
                color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                btText: qsTr("Cancel") + qmlLanguage.emptyString
                textColor: "#166EFF"; bold: true; pixelSize: 14
                onClicked: root.close()
            }
            DTNorButton {
                objectName: "tipsBuyConfirm"
                width: 118; height: 36
                radius: 20
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: qsTr("Confirm") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: root.confirm()
            }
        }
    }
}
