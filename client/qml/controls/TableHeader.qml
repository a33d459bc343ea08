import QtQuick 2.15

// The header row of a list: one title per column, translated by the page that owns the texts.
Rectangle {
    id: root
    property var columns: []
    property var titles: []
    property var translate: function(title) { return title }
    width: {
        var sum = 0
        for (var i = 0; i < columns.length; ++i)
            sum += columns[i]
        return sum
    }
    height: 40
    radius: 6
    color: "#F0F4FC"

    Row {
        height: parent.height
        Repeater {
            model: root.titles
            Text {
                width: root.columns[index]
                height: root.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: root.translate(modelData) + qmlLanguage.emptyString
                font.pixelSize: 13
                font.bold: true
                color: "#5B6478"
            }
        }
    }
}
