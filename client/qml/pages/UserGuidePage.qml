import QtQuick 2.15
import QtGraphicalEffects 1.15
import "controls"

// One step of the first-run guide: the window darkened around the target control, a dashed
// frame round it and the call-out that explains it. The target's place is read once, when the
// step is made.
Item {
    id: root

    property string targetObjectName: ""
    property string descript: ""
    property string arrowType: "up"
    property int desWidth: 400
    property int desHeight: 157
    property int dashGap: 14
    property rect target: Qt.rect(0, 0, 0, 0)

    function inside(position, size, room) { return Math.max(edge, Math.min(room - edge - size, position)) }

    signal nextStep()
    signal skip()

    readonly property int edge: 10
    readonly property real frameX: target.x - dashGap
    readonly property real frameY: target.y - dashGap
    readonly property real frameW: target.width + 2 * dashGap
    readonly property real frameH: target.height + 2 * dashGap
    readonly property real centreX: target.x + target.width / 2
    readonly property real centreY: target.y + target.height / 2

    Component.onCompleted: {
        var found = quickTool.getItemGeometryToScene(targetObjectName)
        target = Qt.rect(found.x, found.y, found.width, found.height)
        console.log("guide step", targetObjectName, target.x, target.y, target.width, target.height)
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    // The shade round the target, leaving the window's edge free.
    Rectangle {
        color: "black"; opacity: 0.6
        x: root.edge; y: root.edge
        width: root.width - 2 * root.edge; height: Math.max(0, root.target.y - root.edge)
    }
    Rectangle {
        color: "black"; opacity: 0.6
        x: root.edge; y: root.target.y + root.target.height
        width: root.width - 2 * root.edge
        height: Math.max(0, root.height - root.edge - y)
    }
    Rectangle {
        color: "black"; opacity: 0.6
        x: root.edge; y: root.target.y
        width: Math.max(0, root.target.x - root.edge); height: root.target.height
    }
    Rectangle {
        color: "black"; opacity: 0.6
        x: root.target.x + root.target.width; y: root.target.y
        width: Math.max(0, root.width - root.edge - x); height: root.target.height
    }

    DashLineRect {
        objectName: "guideFrame"
        anchors.fill: undefined
        x: root.frameX; y: root.frameY
        width: root.frameW; height: root.frameH
        cornersRadius: [5, 5, 5, 5]
        lineColor: "white"
    }

    Item {
        id: calloutId
        objectName: "guideCallout"
        width: root.desWidth
        height: root.desHeight
        // Kept inside the window, so that both buttons can be reached whatever the target.
        x: root.inside(root.arrowType === "left" ? root.frameX + root.frameW + 10
                       : root.arrowType === "right" ? root.frameX - 10 - width
                       : root.centreX - width / 2, width, root.width)
        y: root.inside(root.arrowType === "up" ? root.frameY + root.frameH + 10
                       : root.arrowType === "down" ? root.frameY - 10 - height
                       : root.centreY - height / 2, height, root.height)

        readonly property int arrowSize: 16
        readonly property int direction: root.arrowType === "up" ? 1 : root.arrowType === "down" ? 2
                                       : root.arrowType === "left" ? 3 : 4

        CustomShape {
            id: shapeId
            visible: false
            direction: calloutId.direction
            arrowSize: calloutId.arrowSize
            radius: 8
            fillColor: "#F5F9FF"
            triangleColor: "#1D61FD"
        }
        DropShadow {
            anchors.fill: shapeId
            source: shapeId
            radius: 12
            samples: 16
            color: "#40000000"
        }
        Item {
            id: bodyId
            x: calloutId.direction === 3 ? calloutId.arrowSize : 0
            y: calloutId.direction === 1 ? calloutId.arrowSize : 0
            width: parent.width - (calloutId.direction >= 3 ? calloutId.arrowSize : 0)
            height: parent.height - (calloutId.direction <= 2 ? calloutId.arrowSize : 0)

            Text {
                objectName: "guideText"
                x: 20; y: 16
                width: parent.width - 40
                text: qsTranslate("UserGuide", root.descript) + qmlLanguage.emptyString
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: "#333333"
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                spacing: 12
                DTNorButton {
                    objectName: "guideSkip"
                    width: 84; height: 30
                    radius: 15
                    color: "white"; buttonColor: "white"; borderColor: "#1D61FD"
                    border.width: 1; border.color: "#1D61FD"
                    btText: qsTr("Skip") + qmlLanguage.emptyString
                    textColor: "#1D61FD"; pixelSize: 13
                    onClicked: root.skip()
                }
                DTNorButton {
                    objectName: "guideNext"
                    width: 84; height: 30
                    radius: 15
                    color: "#1D61FD"; buttonColor: "#1D61FD"; borderColor: "transparent"
                    btText: qsTr("Next step") + qmlLanguage.emptyString
                    textColor: "white"; pixelSize: 13
                    onClicked: root.nextStep()
                }
            }
        }
    }
}
