import QtQuick 2.15

// A speech bubble: a rounded box with an arrow centred on one side (1 up, 2 down, 3 left, 4 right).
Canvas {
    id: root
    anchors.fill: parent
    property color triangleColor: "#333333"
    property color fillColor: "transparent"
    property real radius: 6
    property int direction: 1
    property real arrowSize: 24
    property string name: "userGuide"

    onDirectionChanged: requestPaint()
    onNameChanged: requestPaint()
    onFillColorChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (name !== "userGuide")
            return
        var a = arrowSize
        var l = direction === 3 ? a : 0, t = direction === 1 ? a : 0
        var r = width - (direction === 4 ? a : 0), b = height - (direction === 2 ? a : 0)
        var cx = (l + r) / 2, cy = (t + b) / 2, rad = radius
        ctx.beginPath()
        ctx.moveTo(l + rad, t)
        if (direction === 1) { ctx.lineTo(cx - a / 2, t); ctx.lineTo(cx, 0); ctx.lineTo(cx + a / 2, t) }
        ctx.lineTo(r - rad, t)
        ctx.quadraticCurveTo(r, t, r, t + rad)
        if (direction === 4) { ctx.lineTo(r, cy - a / 2); ctx.lineTo(width, cy); ctx.lineTo(r, cy + a / 2) }
        ctx.lineTo(r, b - rad)
        ctx.quadraticCurveTo(r, b, r - rad, b)
        if (direction === 2) { ctx.lineTo(cx + a / 2, b); ctx.lineTo(cx, height); ctx.lineTo(cx - a / 2, b) }
        ctx.lineTo(l + rad, b)
        ctx.quadraticCurveTo(l, b, l, b - rad)
        if (direction === 3) { ctx.lineTo(l, cy + a / 2); ctx.lineTo(0, cy); ctx.lineTo(l, cy - a / 2) }
        ctx.lineTo(l, t + rad)
        ctx.quadraticCurveTo(l, t, l + rad, t)
        ctx.closePath()
        ctx.fillStyle = fillColor
        ctx.fill()
        ctx.lineWidth = 0
        ctx.strokeStyle = triangleColor
        ctx.stroke()
    }
}
