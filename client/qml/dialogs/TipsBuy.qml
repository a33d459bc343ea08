import QtQuick 2.15
import Qt.Controller 1.0
import "controls"

// The buy prompt when a bind finds no IPs (or no valid time) left on the plan: Confirm opens
// the plan's recharge page.
DialogCard {
    id: root
    objectName: "tipsBuyDialog"
    title: qsTr("Tips") + qmlLanguage.emptyString

    property string planType: ""

    function close() { loader2Id.source = "" }
    function confirm() {
        var page = Controller.getRechargeUrl(planType)
        close()
        Controller.jumpUrl(page)
    }

    onCloseRequested: close()
    Component.onCompleted: qmlLanguage.setLanguage(langComboxId.comboxIndex)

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
