import QtQuick 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "controls"

// The environment check's region refusal: the public IP the check found and the page's tip.
// OK signs the stored account in when nobody is signed in; the failed check keeps the local
// proxy off, so that sign-in does not start the engine.
DialogCard {
    id: root
    objectName: "tips2Dialog"
    title: qsTr("Tips") + qmlLanguage.emptyString
    cardHeight: 227

    function close() { loader2Id.source = "" }
    function acknowledge() {
        close()
        if (!Controller.getIsLogin())
            Controller.login(UserInfo.getUserName(), UserInfo.getPassword())
    }
    onCloseRequested: close()
    Component.onCompleted: qmlLanguage.setLanguage(langComboxId.comboxIndex)

    Rectangle {
        x: 16; y: 52
        width: parent.width - 32; height: 100
        radius: 8
        color: "#ffeaec"
        Column {
            anchors.centerIn: parent
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Your current IP:") + qmlLanguage.emptyString
                font.pixelSize: 12
                color: "#222636"
            }
            Text {
                objectName: "tips2Ip"
                anchors.horizontalCenter: parent.horizontalCenter
                text: mainWindow.localIpText
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.bold: true
                color: "red"
            }
            Text {
                objectName: "tips2Message"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 330
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: mainWindow.tips
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#7A858E"
            }
        }
    }
    DTNorButton {
        objectName: "tips2Ok"
        width: 118; height: 36
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        radius: 20
        color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
        btText: qsTr("OK") + qmlLanguage.emptyString
        textColor: "white"; bold: true; pixelSize: 14
        onClicked: root.acknowledge()
    }
}
