import QtQuick 2.15
import QtQuick.Controls 1.4

// An entry of an exclusive column: pressing it checks it; a click also emits clicked().
Rectangle {
    id: root
    width: 114
    height: 40
    property bool checked: false
    property ExclusiveGroup exclusiveGroup: null
    property string colorBack: ""
    property int radiusBack: 14
    property string text: ""
    property string textColor: ""
    property real textWidth: width - Math.max(0, textLeftMargin) - 8
    property string checkIcon: ""
    property string icon: ""
    property real textLeftMargin: 55
    property real textTopMargin: 0
    property real iconLeftMargin: 24
    property int textSize: 14
    property bool iconRightDown: false
    property bool leftLineClick: false

    signal clicked()

    color: "transparent"
    radius: radiusBack
    onExclusiveGroupChanged: if (exclusiveGroup) exclusiveGroup.bindCheckable(root)

    Rectangle {
        anchors.fill: parent
        radius: root.radiusBack
        visible: root.checked
        color: root.colorBack !== "" ? root.colorBack : "#DCE9FF"
    }
    Rectangle {
        visible: root.checked && root.leftLineClick
        width: 3
        height: parent.height
        color: "#3069F7"
    }
    Image {
        visible: source != ""
        width: 20
        height: 20
        source: root.checked && root.checkIcon !== "" ? root.checkIcon : root.icon
        x: root.iconRightDown ? root.width : root.iconLeftMargin
        y: root.iconRightDown ? (root.height - height) / 2 + 5 : (root.height - height) / 2
    }
    Text {
        text: root.text
        width: Math.min(implicitWidth, root.textWidth)
        elide: Text.ElideRight
        font.pixelSize: root.textSize
        font.bold: root.checked
        color: root.textColor !== "" ? root.textColor : (root.checked ? "#3C7FFF" : "#242634")
        x: root.textLeftMargin > 0 ? root.textLeftMargin : (root.width - width) / 2
        y: root.textTopMargin > 0 ? root.textTopMargin : (root.height - height) / 2
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: root.checked = true
        onClicked: {
            root.forceActiveFocus()
            root.clicked()
        }
    }
}
