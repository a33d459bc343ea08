import QtQuick 2.15
import Qt.Controller 1.0

// A self-playing carousel of the service's advertisement pictures of one kind (1 the start-up
// overlay, 2 the side panel), shown from the files the start-up download wrote. Without a
// picture it hides itself. A click on the picture reports the position on show; what it opens
// is the owner's affair, so that no link is ever taken for a picture that is not shown.
Item {
    id: root
    objectName: "advertising"

    property int imgType: 1
    property var imagelist: []
    property int imgIndex: 0
    property int switchSize: 15
    readonly property int count: imagelist ? imagelist.length : 0

    signal pictureClicked(int index)

    // A local path as a file address; the characters an address gives a meaning of its own are
    // escaped so that they stay part of the file's name.
    function fileUrl(path) {
        var escaped = encodeURI(path).replace(/#/g, "%23").replace(/\?/g, "%3F")
        return (path.charAt(0) === "/" ? "file://" : "file:///") + escaped
    }
    function show(index) {
        if (index < 0 || index >= count)
            return
        imgIndex = index
        turnId.restart()
    }
    function next() {
        if (count > 0)
            imgIndex = (imgIndex + 1) % count
    }

    Component.onCompleted: {
        if (count === 0)
            imagelist = Controller.getclientSourceImgDownSuccList(imgType)
        if (count === 0) {
            visible = false
            console.log("no ad, no show")
            return
        }
        imgIndex = 0
        console.log("Adver show!")
    }

    Timer {
        id: turnId
        interval: 3500
        repeat: true
        running: root.count > 0
        onTriggered: root.next()
    }

    Repeater {
        model: root.imagelist
        delegate: Image {
            objectName: "advertisingPicture_" + index
            anchors.fill: parent
            visible: index === root.imgIndex
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            clip: true
            smooth: true
            source: root.fileUrl(modelData)
        }
    }
    MouseArea {
        objectName: "advertisingPicture"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pictureClicked(root.imgIndex)
    }
    Row {
        objectName: "advertisingDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.switchSize / 2 + 2
        spacing: root.switchSize / 2
        Repeater {
            model: root.count
            delegate: Rectangle {
                objectName: "advertisingDot_" + index
                width: root.switchSize; height: root.switchSize
                radius: root.switchSize / 2
                // Seen on light and dark pictures alike: the current one filled, ringed in white.
                readonly property bool current: index === root.imgIndex
                color: current ? "#166EFF" : "#CCFFFFFF"
                border.color: current ? "white" : "#40000000"
                border.width: current ? 2 : 1
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.show(index)
                }
            }
        }
    }
}
