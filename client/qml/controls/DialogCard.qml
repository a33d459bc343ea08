import QtQuick 2.15
import QtGraphicalEffects 1.15

// A dialog's white card with its shadow over a backdrop that moves the window when dragged: a
// title, a close button at the top right and Escape both ask to close. What the dialog declares
// inside goes onto the card.
Item {
    id: root
    anchors.fill: parent
    focus: true

    property string title: ""
    property int cardWidth: 382
    property int cardHeight: 180
    property int cardRadius: 10
    property alias card: cardId
    // The title's text item, for a dialog whose title sits or reads otherwise.
    property alias titleLabel: titleId
    property alias closeButton: closeId
    default property alias content: cardId.data

    signal closeRequested()

    Keys.onEscapePressed: closeRequested()
    Component.onCompleted: forceActiveFocus()

    WindowDragArea {}
    DropShadow {
        anchors.fill: cardId
        source: cardId
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }
    Rectangle {
        id: cardId
        width: root.cardWidth
        height: root.cardHeight
        radius: root.cardRadius
        color: "white"
        anchors.centerIn: parent

        Text {
            id: titleId
            x: 16; y: 17
            text: root.title
            font.bold: true
            font.pixelSize: 14
            color: "#222636"
        }
        Image {
            id: closeId
            objectName: root.objectName + "Close"
            width: 20; height: 20
            x: parent.width - width - 20
            y: 20
            z: 10
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.closeRequested()
            }
        }
    }
}
