import QtQuick 2.15
import QtQuick.Window 2.15

// A backdrop that takes the clicks under a dialog: dragging it with the left button moves the
// window it is in. The system moves the window where it can (a Wayland compositor places every
// window itself and ignores a client's own moves; a window manager keeps its snapping); where it
// cannot (no window manager), the window follows the pointer's steps.
MouseArea {
    id: area
    anchors.fill: parent
    acceptedButtons: Qt.LeftButton
    property point grab
    property bool following: false
    onPressed: {
        following = !Window.window.startSystemMove()
        grab = Qt.point(mouse.x, mouse.y)
        // The system keeps the pointer until the move ends, and the release goes to it: held on
        // to, the press would take the next click too, wherever it falls. Hiding the area for a
        // moment is what lets go of it from here (disabling it does not).
        if (!following)
            Qt.callLater(letGo)
    }
    onReleased: following = false
    onCanceled: following = false
    onPositionChanged: {
        if (!following)
            return
        Window.window.x += mouse.x - grab.x
        Window.window.y += mouse.y - grab.y
    }
    function letGo() {
        area.visible = false
        area.visible = true
    }
}
