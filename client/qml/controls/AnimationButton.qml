import QtQuick 2.15

// The local-proxy switch of the plan bars. It only reports clicks: the page owns switchState
// (bound to the main window's switch), so a click never flips the look by itself.
Rectangle {
    id: root
    width: 58
    height: 28
    radius: 15
    color: "white"

    property bool switchState: false
    property real margin: 5
    property int animationSpeed: 400
    property real rollSize: 41
    property real rollOffset: 0

    signal clicked()

    readonly property real parentWidth: parent ? parent.width : width
    readonly property real knobSize: rollSize - 2 * margin - rollOffset

    function knobX(on) { return on ? parentWidth - (rollSize - 2 * 5 - rollOffset) - 17 : 17 }
    function labelX(on) { return on ? 17 : parentWidth - 18 - label.width }

    Image {
        anchors.centerIn: parent
        fillMode: Image.Pad
        source: root.switchState ? "qrc:/image/buttonOpen.png" : "qrc:/image/btnClose.svg"
    }
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        font.family: "Microsoft YaHei UI"
        font.pointSize: 12
        font.bold: true
        text: root.switchState ? qsTr("ON") : qsTr("OFF")
        color: root.switchState ? "#F4F4F4" : "#878787"
        x: root.labelX(root.switchState)
    }
    Rectangle {
        id: knob
        width: root.knobSize
        height: width
        radius: width / 2
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
        x: root.knobX(root.switchState)
        Behavior on x {
            NumberAnimation { duration: root.animationSpeed }
        }
    }
    // The knob's pulse while it slides: the margin grows and comes back.
    SequentialAnimation {
        id: pulse
        property real rest: 5
        NumberAnimation { target: root; property: "margin"; to: 16; duration: root.animationSpeed / 2 }
        NumberAnimation { target: root; property: "margin"; to: pulse.rest; duration: root.animationSpeed / 2 }
    }
    onSwitchStateChanged: {
        if (!pulse.running)
            pulse.rest = margin
        pulse.restart()
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
