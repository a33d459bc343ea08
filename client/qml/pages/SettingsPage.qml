import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "../controls"

// The settings page: the local port range. The fields keep what the user typed; the range
// change itself (bounds, engine, table, file) is the controller's, and its report shows below.
Item {
    id: root
    objectName: "settingsPage"

    function applyRange() {
        if (!Controller.getIsStart()) {
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
            return
        }
        reportId.text = Controller.setPortNumStr(beginPortId.text, portNumberId.text)
        mainWindow.rowMenuRangeText = qsTr("Forword ") + Controller.getPortRange()
    }

    Rectangle {
        id: barId
        width: parent.width
        height: 76
        radius: 10
        color: "white"

        Row {
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Text {
                // Fixed widths: the button stays in place in either language.
                width: 110
                horizontalAlignment: Text.AlignRight
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Begin Port:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
            DTLineEditNormal {
                id: beginPortId
                objectName: "beginPortEdit"
                width: 180; height: 36
                pixelSize: 14
                placeholderText: ""
                // Whole numbers up to 65535; a start below 1000 is the range change's to refuse.
                validator: RegularExpressionValidator { regularExpression: /^(?:[0-9]{1,4}|[0-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$/ }
                Component.onCompleted: text = "" + Controller.getStartPort()
            }
            Item { width: 24; height: 1 }
            Text {
                width: 110
                horizontalAlignment: Text.AlignRight
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Port Number:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
            DTLineEditNormal {
                id: portNumberId
                objectName: "portNumberEdit"
                width: 180; height: 36
                pixelSize: 14
                placeholderText: "20"
                // One to three digits up to 500, leading zeros allowed.
                validator: RegularExpressionValidator { regularExpression: /^(?:[0-4]?[0-9]?[0-9]|500)$/ }
                Component.onCompleted: text = "" + Controller.getPortNum()
            }
            Item { width: 24; height: 1 }
            DTNorButton {
                objectName: "usedBtn"
                width: 110; height: 36
                radius: 6
                color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                btText: qsTr("Used") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: root.applyRange()
            }
        }
    }

    Rectangle {
        anchors.top: barId.bottom
        anchors.topMargin: 16
        width: parent.width
        height: 440
        radius: 10
        color: "white"
        ScrollView {
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            TextArea {
                id: reportId
                objectName: "rangeReport"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                color: "#222636"
                background: Item {}
            }
        }
    }
}
