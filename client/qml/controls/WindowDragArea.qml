import QtQuick 2.15
import QtQuick.Window 2.15

// A backdrop that takes the clicks under a dialog: dragging it with the left button moves the
// window it is in.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.LeftButton
    property point grab
    onPressed: grab = Qt.point(mouse.x, mouse.y)
    onPositionChanged: {
        Window.window.x += mouse.x - grab.x
        Window.window.y += mouse.y - grab.y
    }
}
