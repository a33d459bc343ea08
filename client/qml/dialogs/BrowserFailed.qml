import QtQuick 2.15
import Qt.Clipboard 1.0
import "controls"

// A page that no browser took (xdg-open found no handler, or none answered): its address, to be
// opened by hand, with a way to copy it. The address is the page's own, never one with the
// account's sign-in token.
DialogCard {
    id: root
    objectName: "browserFailedDialog"
    title: qsTr("Tips") + qmlLanguage.emptyString
    cardWidth: 440
    cardHeight: 210

    property string address: ""

    Clipboard { id: clipboardId }

    function close() { loader2Id.source = "" }
    function copy() {
        clipboardId.setText(address)
        mainWindow.toastBound(function() { return qsTr("Copy Success!") })
    }
    onCloseRequested: close()
    Component.onCompleted: qmlLanguage.setLanguage(langComboxId.comboxIndex)

    Text {
        x: 16; y: 48
        width: parent.width - 32
        text: qsTr("No browser opened the page. Open this address in your browser:") + qmlLanguage.emptyString
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        color: "#7A858E"
    }
    Rectangle {
        x: 16; y: 94
        width: parent.width - 32; height: 40
        radius: 6
        color: "#F6F6F6"
        TextInput {
            id: addressId
            objectName: "browserFailedAddress"
            anchors.fill: parent
            anchors.leftMargin: 10; anchors.rightMargin: 10
            verticalAlignment: TextInput.AlignVCenter
            text: root.address
            readOnly: true
            selectByMouse: true
            clip: true
            font.pixelSize: 13
            color: "#222636"
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        spacing: 16
        DTNorButton {
            objectName: "browserFailedCopy"
            width: 118; height: 36
            radius: 20
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTr("Copy") + qmlLanguage.emptyString
            textColor: "#166eff"; bold: true; pixelSize: 14
            onClicked: root.copy()
        }
        DTNorButton {
            objectName: "browserFailedOk"
            width: 118; height: 36
            radius: 20
            color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
            btText: qsTr("OK") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.close()
        }
    }
}
