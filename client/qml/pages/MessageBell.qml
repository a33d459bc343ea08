import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import "controls"

// The bell of the header, which shows the bulletin page, and the notice teaser under it that
// tells of news.
Item {
    id: root
    objectName: "notifyRect"
    width: 30
    height: 30

    property alias newestTitle: newestTextId.text
    readonly property bool teaserShown: teaserId.visible

    function showTeaser() { teaserId.open() }
    function hideTeaser() { teaserId.close() }

    Image {
        anchors.centerIn: parent
        width: 24; height: 24
        source: "qrc:/image/bell.png"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: publishViewRectId.visible = true
    }

    Popup {
        id: teaserId
        objectName: "publishInfoRect"
        width: 300
        height: 132
        x: root.width - width + 10
        y: root.height + 8
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: Item {
            DropShadow {
                anchors.fill: teaserBack
                source: teaserBack
                radius: 16
                samples: 16
                color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.15)
            }
            Rectangle {
                id: teaserBack
                anchors.fill: parent
                radius: 10
                color: "white"
            }
        }
        contentItem: Item {
            Row {
                x: 16; y: 14
                spacing: 8
                Image { width: 20; height: 20; source: "qrc:/image/icon_notice.png" }
                Text {
                    text: qsTr("NOTICE") + qmlLanguage.emptyString
                    font.pixelSize: 14; font.bold: true
                    color: "#222636"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                id: newestTextId
                objectName: "publishNewestText"
                x: 16; y: 46
                width: parent.width - 32
                text: qsTr("Read last news") + qmlLanguage.emptyString
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                color: "#7A858E"
            }
            DTNorButton {
                objectName: "viewDetailsBtn"
                x: 16; y: 84
                width: 120; height: 32
                radius: 16
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: qsTr("View Details") + qmlLanguage.emptyString
                textColor: "white"; pixelSize: 13
                onClicked: {
                    if (Controller.getIsLogin()) {
                        publishViewRectId.visible = true
                        teaserId.close()
                        Controller.getPublishMsgApiReq()
                    } else {
                        loader2Id.source = "qrc:/Login.qml"
                    }
                }
            }
            Text {
                objectName: "gotItLink"
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 92
                text: qsTr("Got It") + qmlLanguage.emptyString
                font.pixelSize: 13
                font.underline: true
                color: "#166EFF"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        teaserId.close()
                        Controller.setPublishShowTips(false)
                    }
                }
            }
        }
    }
}
