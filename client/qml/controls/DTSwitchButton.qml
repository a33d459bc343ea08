import QtQuick 2.15
import QtQuick.Controls 2.15

// A two-state switch; a click anywhere on it toggles checked.
Switch {
    id: root
    implicitWidth: 51
    implicitHeight: 24
    padding: 0
    indicator: Rectangle {
        width: root.width
        height: root.height
        radius: 13
        color: root.checked ? "#3C7FFF" : "#D7E1F0"
        Rectangle {
            width: 16
            height: 16
            radius: 8
            anchors.verticalCenter: parent.verticalCenter
            color: root.checked ? "white" : "#97ACC8"
            x: root.checked ? parent.width - width - 4 : 4
            Behavior on x { NumberAnimation { duration: 200 } }
        }
    }
    contentItem: Item {}
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggle()
    }
}
