import QtQuick 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "controls"

// The environment check's network refusal or time-out. The page's tip text carries what the
// service said; this dialog shows none of it. OK signs the stored account in as Tips2 does.
DialogCard {
    id: root
    objectName: "tips3Dialog"
    title: qsTr("Tips") + qmlLanguage.emptyString
    cardHeight: 173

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
        width: parent.width - 32; height: 56
        radius: 8
        color: "#ffeaec"
        Column {
            anchors.centerIn: parent
            spacing: 4
            Repeater {
                model: [QT_TR_NOOP("Sorry, the current network environment"), QT_TR_NOOP("does not support")]
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr(modelData) + qmlLanguage.emptyString
                    font.pixelSize: 14
                    font.bold: true
                    color: "red"
                }
            }
        }
    }
    DTNorButton {
        objectName: "tips3Ok"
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
