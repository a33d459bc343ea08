import QtQuick 2.15

// The busy indicator: dots chasing each other round a circle, fading in at each round's start.
Rectangle {
    id: root
    implicitWidth: 50
    implicitHeight: 50
    radius: 5
    color: "#f9fbfd"
    property int itemCount: 5
    property real itemSize: 5
    property color itemColor: "#3C7FFF"
    property int duration: 2000
    property bool running: visible

    readonly property real circle: Math.min(width, height) / 2 - (5 + itemSize / 2)

    Repeater {
        model: root.itemCount
        delegate: Rectangle {
            id: dot
            property real angle: -20 * index
            width: root.itemSize
            height: root.itemSize
            radius: width / 2
            color: root.itemColor
            opacity: 0
            x: root.width / 2 + root.circle * Math.sin(angle * Math.PI / 180) - width / 2
            y: root.height / 2 - root.circle * Math.cos(angle * Math.PI / 180) - height / 2

            SequentialAnimation {
                running: root.running
                loops: Animation.Infinite
                // Stopping resets the dot, so a shown indicator starts from the first step.
                alwaysRunToEnd: false
                PauseAnimation { duration: index * 100 }
                ParallelAnimation {
                    NumberAnimation {
                        target: dot; property: "angle"
                        from: -20 * index; to: 360 - 20 * index
                        duration: root.duration; easing.type: Easing.OutCubic
                    }
                    SequentialAnimation {
                        NumberAnimation { target: dot; property: "opacity"; from: 0; to: 1; duration: root.duration / 8 }
                        PauseAnimation { duration: 3 * root.duration / 4 }
                    }
                }
                PauseAnimation { duration: (root.itemCount - index) * 100 }
            }
        }
    }
}
