import QtQuick 2.15
import QtQuick.Shapes 1.15

// A rectangle with its own radius per corner (top-left, top-right, bottom-right, bottom-left).
Shape {
    id: root
    property var cornersRadius: [0, 0, 0, 0]
    property color color: "white"
    property color borderColor: "transparent"
    property real borderWidth: 1

    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        fillColor: root.color
        strokeColor: root.borderColor
        strokeWidth: root.borderWidth
        startX: root.cornersRadius[0]; startY: 0
        PathLine { x: root.width - root.cornersRadius[1]; y: 0 }
        PathQuad { x: root.width; y: root.cornersRadius[1]; controlX: root.width; controlY: 0 }
        PathLine { x: root.width; y: root.height - root.cornersRadius[2] }
        PathQuad { x: root.width - root.cornersRadius[2]; y: root.height; controlX: root.width; controlY: root.height }
        PathLine { x: root.cornersRadius[3]; y: root.height }
        PathQuad { x: 0; y: root.height - root.cornersRadius[3]; controlX: 0; controlY: root.height }
        PathLine { x: 0; y: root.cornersRadius[0] }
        PathQuad { x: root.cornersRadius[0]; y: 0; controlX: 0; controlY: 0 }
    }
}
