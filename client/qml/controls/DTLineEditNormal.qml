import QtQuick 2.15

// A single-line input with a placeholder that fades while the field is empty and unfocused.
FocusScope {
    id: root
    width: 200
    height: 30
    property string enterImage: ""
    property string exitImge: ""
    property alias readOnly: input.readOnly
    property alias echoMode: input.echoMode
    property alias wrapMode: input.wrapMode
    property string placeholderText: "hello world"
    property alias font: input.font
    property alias text: input.text
    property alias color: input.color
    property color backColor: "#f9fbfd"
    property int backRadius: 8
    property int textLeftPadding: 16
    property int textRightPadding: 16
    property alias validator: input.validator
    property int pixelSize: 12
    property int maxIntVal: 1000

    function ensureVisible(pos) { input.ensureVisible(pos) }

    Rectangle {
        anchors.fill: parent
        color: root.backColor
        radius: root.backRadius
        border.width: 1
        border.color: input.activeFocus ? "#3c7fff" : root.backColor
    }
    Image {
        anchors.fill: parent
        visible: source != ""
        source: input.activeFocus ? root.enterImage : root.exitImge
    }
    TextInput {
        id: input
        anchors.fill: parent
        leftPadding: root.textLeftPadding
        rightPadding: root.textRightPadding
        verticalAlignment: TextInput.AlignVCenter
        focus: true
        clip: true
        selectByMouse: true
        selectionColor: "#166eff"
        font.pixelSize: root.pixelSize
        maximumLength: root.maxIntVal
        cursorVisible: activeFocus && !placeholder.visible
    }
    Text {
        id: placeholder
        x: root.textLeftPadding
        anchors.verticalCenter: parent.verticalCenter
        text: root.placeholderText
        color: "#666666"
        font.pixelSize: root.pixelSize
        visible: opacity > 0
        opacity: input.text === "" && !input.activeFocus ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
