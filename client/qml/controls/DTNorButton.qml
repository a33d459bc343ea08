import QtQuick 2.15

// The pages' push button. Its own enabled flag does not stop the mouse: a disabled button still
// shows its disabled look on hover, but a click emits nothing.
Rectangle {
    id: root
    width: 120
    height: 60
    color: "transparent"
    activeFocusOnTab: true

    property string btText: ""
    property string btMesg: ""
    property string btIcon: ""
    property string pressedIcon: btIcon
    property string releaseIcon: btIcon
    property string hoverIcon: btIcon
    property color textColor: "#ff000000"
    property color pressedTextColor: textColor
    property color releaseTextColor: textColor
    property color hoverTextColor: textColor
    property string disableTextColor: ""
    property color buttonColor: "#00000000"
    property color pressedColor: buttonColor
    property color releaseColor: buttonColor
    property color disableColor: buttonColor
    property color borderColor: "#ff000000"
    property color pressdBorderColor: borderColor
    property string disableBorderColor: ""
    property int pixelSize: 14
    property bool bold: false
    property int wrapMode: Text.NoWrap
    property int elide: Text.ElideNone
    property real textX: 0
    property bool textVisible: true
    property bool underLine: false
    property int textLeftMargin: 0
    property bool padOrStretch: true
    property real imgLength: 0
    property real hoverOpacity: 1
    property real exitOpacity: 1
    // Shadows the item's own flag, which would cut the mouse off from a disabled button.
    property bool enabled: true

    signal clicked()
    signal clickedWithMesg(string mesg)
    signal pressed()
    signal release()
    signal mentered()
    signal mexited()

    function textLength() { return label.contentWidth }

    // The looks as the mouse or the enabled flag leave them.
    function showHover() {
        image.source = pressedIcon
        label.color = pressedTextColor
        opacity = hoverOpacity
        if (enabled) {
            color = pressedColor
            border.color = pressdBorderColor
        } else {
            showDisabled(pressdBorderColor)
        }
    }
    function showRest() {
        image.source = releaseIcon
        label.color = releaseTextColor
        opacity = exitOpacity
        if (enabled) {
            color = releaseColor
            border.color = borderColor
        } else {
            showDisabled(borderColor)
        }
    }
    function showDisabled(fallbackBorder) {
        color = disableColor
        border.color = disableBorderColor !== "" ? disableBorderColor : fallbackBorder
        if (disableTextColor !== "")
            label.color = disableTextColor
    }

    Component.onCompleted: {
        opacity = exitOpacity
        label.color = releaseTextColor
        image.source = releaseIcon
    }
    onMentered: showHover()
    // A page that changes the icon while the button stands (one button, two looks) sees it at once.
    onReleaseIconChanged: if (!mouse.containsMouse) image.source = releaseIcon
    onPressedIconChanged: if (mouse.containsMouse) image.source = pressedIcon
    onEnabledChanged: {
        if (enabled) {
            color = pressedColor
            border.color = pressdBorderColor
            label.color = pressedTextColor
        } else {
            color = disableColor
            if (disableBorderColor !== "")
                border.color = disableBorderColor
            if (disableTextColor !== "")
                label.color = disableTextColor
        }
    }

    Image {
        id: image
        objectName: "buttonIcon"
        visible: root.textLeftMargin !== -1 && source != ""
        width: root.textLeftMargin === 0 ? parent.width : parent.height + 10
        height: parent.height
        fillMode: root.textLeftMargin === 0 && root.padOrStretch ? Image.Pad : Image.Stretch
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignVCenter
    }

    Text {
        id: label
        visible: root.textVisible
        text: root.btText
        font.pixelSize: root.pixelSize
        font.bold: root.bold
        font.underline: root.underLine
        wrapMode: root.wrapMode
        elide: root.elide
        width: root.elide === Text.ElideNone && root.wrapMode === Text.NoWrap ? implicitWidth : Math.min(implicitWidth, root.width)
        anchors.verticalCenter: parent.verticalCenter
        x: root.textX !== 0 ? root.textX
                            : (root.imgLength !== 0 ? (root.width - root.imgLength - width) / 2 + root.imgLength
                                                    : (root.width - width) / 2)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: root.showHover()
        onExited: {
            root.showRest()
            root.mexited()
        }
        onPressed: root.pressed()
        onReleased: root.release()
        onClicked: {
            root.forceActiveFocus()
            if (!root.enabled)
                return
            root.clicked()
            root.clickedWithMesg(root.btMesg)
        }
    }
}
