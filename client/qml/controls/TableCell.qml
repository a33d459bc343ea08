import QtQuick 2.15

// One cell of a list row: a plain text (what the service, the engine or the user wrote is never
// read as markup), centred and cut with an ellipsis at the right.
Item {
    property alias text: cellTextId.text
    property alias color: cellTextId.color
    property alias pixelSize: cellTextId.font.pixelSize
    property alias horizontalAlignment: cellTextId.horizontalAlignment
    height: parent ? parent.height : 40

    Text {
        id: cellTextId
        x: 6
        width: parent.width - 12
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        color: "#222636"
    }
}
