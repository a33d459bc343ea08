import QtQuick 2.15
import QtQuick.Controls 1.4

// A tab of an exclusive row: pressing it checks it, and its group unchecks the others.
Rectangle {
    id: root
    property bool checked: false
    property ExclusiveGroup exclusiveGroup: null
    property string text: ""
    property color textColor: checked ? "white" : "#242633"
    property color backColor: "#3069F7"
    property bool topLineClick: false
    property bool bottomLineClick: false
    property string checkIcon: ""
    property string icon: ""
    property int borderWidth: 0
    property color borderColor: "transparent"
    property int fontSize: 14

    color: checked ? backColor : "transparent"
    border.width: borderWidth
    border.color: borderColor

    onExclusiveGroupChanged: if (exclusiveGroup) exclusiveGroup.bindCheckable(root)

    Rectangle {
        visible: root.checked && root.topLineClick
        width: parent.width
        height: 3
        color: "#166EFF"
    }
    Row {
        anchors.centerIn: parent
        spacing: 4
        Image {
            visible: source != ""
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            source: root.checked && root.checkIcon !== "" ? root.checkIcon : root.icon
        }
        Text {
            id: label
            text: root.text
            font.bold: true
            font.pixelSize: root.fontSize
            color: root.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Rectangle {
        visible: root.checked && root.bottomLineClick
        width: label.width
        height: 4
        color: "#166eff"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + label.height / 2 + 2
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: root.checked = true
    }
}
