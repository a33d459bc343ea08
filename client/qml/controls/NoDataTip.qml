import QtQuick 2.15

// What an empty list shows in its place: the picture and "No data yet".
Item {
    id: root
    width: 240
    height: 140

    Image {
        id: pictureId
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/image/nodata.png"
    }
    Text {
        anchors.top: pictureId.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("No data yet") + qmlLanguage.emptyString
        font.pixelSize: 14
        color: "#97ACC8"
    }
}
