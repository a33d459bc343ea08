import QtQuick 2.15
import QtQuick.Templates 2.15 as T

T.CheckBox {
    id: root
    property int checkBoxSize: 16
    property int fontSize: 12
    property string fontFamily: "Microsoft YaHei"
    property color fontColor: "#333333"

    implicitWidth: leftPadding + indicator.width + spacing + contentItem.implicitWidth + rightPadding
    implicitHeight: Math.max(indicator.height, contentItem.implicitHeight) + topPadding + bottomPadding
    padding: 6
    spacing: 3

    indicator: Rectangle {
        x: root.leftPadding
        y: (root.height - height) / 2
        width: root.checkBoxSize
        height: root.checkBoxSize
        radius: 2
        border.width: 1
        border.color: "#3C7FFF"
        color: root.checked ? "#3C7FFF" : "transparent"
        Image {
            anchors.centerIn: parent
            visible: root.checked
            source: "qrc:/image/checkbox_dagou.png"
        }
    }
    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        font.pointSize: root.fontSize
        font.family: root.fontFamily
        color: root.fontColor
        verticalAlignment: Text.AlignVCenter
    }
}
