import QtQuick 2.15
import Qt.Controller 1.0

// The small notification area of the notice file: a message fades in at the window's bottom
// right and is gone when the fade ends or the area is clicked.
Rectangle {
    id: root
    objectName: "notifyArea"
    width: 300
    height: 100
    color: "lightsteelblue"
    visible: false
    x: parent.width - width - 10
    y: parent.height - height - 10

    function show(text) {
        messageId.text = text
        visible = text !== ""
        if (visible)
            fadeId.restart()
    }
    // An empty area has nothing to say and must not cover the window.
    function clear() {
        messageId.text = ""
        visible = false
    }

    Text {
        id: messageId
        objectName: "notifyText"
        anchors.fill: parent
        anchors.margins: 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: "white"
    }
    NumberAnimation {
        id: fadeId
        target: root
        property: "opacity"
        from: 0
        to: 1
        duration: 2000
        onFinished: root.clear()
        onStopped: root.clear()
    }
    MouseArea {
        anchors.fill: parent
        onClicked: fadeId.stop()
    }

    Connections {
        target: Controller
        function onNotifyMsgStatus(status, message) {
            if (status)
                root.show(message)
        }
    }
}
