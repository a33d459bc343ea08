import QtQuick 2.15

// A filled triangle: 1 up, 2 down, 3 left, 4 right (the right half of the box only).
Canvas {
    id: root
    anchors.fill: parent
    property color triangleColor: "#333333"
    property color fillColor: "#333333"
    property int direction: 1

    onDirectionChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var w = width, h = height
        var points = direction === 1 ? [[w / 2, 0], [0, h], [w, h]]
                   : direction === 2 ? [[0, 0], [w / 2, h], [w, 0]]
                   : direction === 3 ? [[0, h / 2], [w, 0], [w, h]]
                   : [[w / 2, 0], [w, h / 2], [w / 2, h]]
        ctx.beginPath()
        ctx.moveTo(points[0][0], points[0][1])
        ctx.lineTo(points[1][0], points[1][1])
        ctx.lineTo(points[2][0], points[2][1])
        ctx.closePath()
        ctx.fillStyle = fillColor
        ctx.fill()
        ctx.strokeStyle = triangleColor
        ctx.stroke()
    }
}
