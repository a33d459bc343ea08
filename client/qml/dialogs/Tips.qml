import QtQuick 2.15
import QtGraphicalEffects 1.15
import "controls"

// The message dialog: shows mainWindow.tips until the user acknowledges it. The renewal and
// feedback dialogs load it into their own loaders and say so through renew and feedback.
Item {
    id: root
    anchors.fill: parent
    focus: true

    property bool renew: false
    property bool feedback: false

    function close() {
        if (renew)
            loaderRenewId.source = ""
        else if (feedback)
            loaderFeedbackId.source = ""
        else
            loader2Id.source = ""
    }

    Keys.onEscapePressed: close()

    Component.onCompleted: {
        console.log("set lang index=", langComboxId.comboxIndex)
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        forceActiveFocus()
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
        width: 382
        height: 180
        radius: 10
        color: "white"
        anchors.centerIn: parent

        Text {
            objectName: "tipsTitle"
            x: 16
            y: 17
            text: qsTr("Tips") + qmlLanguage.emptyString
            font.bold: true
            font.pixelSize: 14
            color: "#222636"
        }
        Image {
            width: 20
            height: 20
            x: parent.width - width - 20
            y: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }
        Text {
            objectName: "tipsMessage"
            x: 15
            y: 40
            width: 352
            height: 80
            text: mainWindow.tips
            // Messages come from the service and the engine too: never read as markup.
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#7A858E"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
        }
        DTNorButton {
            objectName: "tipsOk"
            width: 118
            height: 36
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            color: "#166EFF"
            buttonColor: "#166EFF"
            borderColor: "transparent"
            radius: 20
            btText: qsTr("OK") + qmlLanguage.emptyString
            textColor: "white"
            bold: true
            pixelSize: 14
            onClicked: root.close()
        }
    }
}
