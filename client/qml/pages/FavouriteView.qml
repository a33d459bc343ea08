import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "../controls"

// One plan's favourite lines. A click with any button selects the line for the row menu, which
// opens on the right button while the engine runs for a signed-in user. The remark button
// opens the remark dialog; a remark longer than its cell shows whole while hovered.
ListView {
    id: root
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    headerPositioning: ListView.OverlayHeader
    ScrollBar.vertical: ScrollBar {}

    // The unlimited plan's view: City in place of State, no Available column.
    property bool unlimit: false
    readonly property var titles: unlimit
        ? [QT_TR_NOOP("ProxyIP"), QT_TR_NOOP("Ping"), QT_TR_NOOP("Country"), QT_TR_NOOP("City"), QT_TR_NOOP("BindTime"),
           QT_TR_NOOP("BindPort"), QT_TR_NOOP("Online"), QT_TR_NOOP("Remark")]
        : [QT_TR_NOOP("ProxyIP"), QT_TR_NOOP("Ping"), QT_TR_NOOP("Country"), QT_TR_NOOP("State"), QT_TR_NOOP("BindTime"),
           QT_TR_NOOP("BindPort"), QT_TR_NOOP("Available"), QT_TR_NOOP("Online"), QT_TR_NOOP("Remark")]
    readonly property var columns: unlimit ? [160, 80, 150, 150, 130, 100, 90, 236]
                                           : [150, 70, 130, 130, 120, 90, 90, 80, 236]
    readonly property int remarkTipWidth: unlimit ? 180 : 130
    readonly property var releasedLine: ({ qIp: "", qHideIp: "", qPing: 0, qCountry: "", qState: "", qCity: "",
                                           qBindTime: 0, qBindPort: 0, qIsExpired: false, qOnLine: false, qRemark: "" })

    function bindTimeText(seconds) {
        return seconds === 0 ? "" : Qt.formatDateTime(new Date(seconds * 1000), "MM-dd HH:mm") + " "
    }
    function bindPortText(line) {
        return line.qBindPort !== 0 && !line.qIsExpired ? "" + line.qBindPort : ""
    }
    function available(line) {
        return !line.qIsExpired && line.qBindTime !== 0
    }
    function editRemark(line) {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        loader2Id.setSource("qrc:/Remark.qml", { planType: unlimit ? "unlimit" : "", ip: line.qIp, lastText: line.qRemark })
    }

    header: TableHeader {
        z: 2
        columns: root.columns
        titles: root.titles
        translate: function(title) { return qsTr(title) }
    }

    delegate: Rectangle {
        id: rowId
        objectName: (root.unlimit ? "favouriteUnlimitRow_" : "favouriteRow_") + index
        width: root.width
        height: 40
        // Above the next rows while its remark shows whole.
        z: remarkAreaId.containsMouse ? 1 : 0
        color: root.currentIndex === index || rowAreaId.containsMouse ? "#E7EFFD"
             : index % 2 === 0 ? "white" : "#F8FAFD"

        // A line the controller has released while the view still shows it reads as empty. A
        // function, not a property: a property would keep the released object, which reads as
        // null once it is gone, and every binding evaluated again (a language switch) would fail.
        function shown() { return modelData ? modelData : root.releasedLine }
        readonly property bool remarkLong: Controller.getStringLength(shown().qRemark) > 3

        MouseArea {
            id: rowAreaId
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: {
                root.currentIndex = index
                var at = rowId.mapToItem(rowMenuId.parent, mouse.x, mouse.y)
                rowMenuId.clickRow("favourite", rowId.shown(), index, mouse.button, at.x, at.y, false)
            }
        }
        Row {
            height: parent.height
            TableCell {
                objectName: "favouriteIp"
                width: root.columns[0]
                text: mainWindow.isToday ? rowId.shown().qIp : rowId.shown().qHideIp
            }
            TableCell { width: root.columns[1]; text: "" + rowId.shown().qPing; color: "#30CC6C" }
            TableCell { width: root.columns[2]; text: rowId.shown().qCountry }
            TableCell {
                objectName: "favouriteArea"
                width: root.columns[3]
                text: root.unlimit ? rowId.shown().qCity : rowId.shown().qState
            }
            TableCell { objectName: "favouriteBindTime"; width: root.columns[4]; text: root.bindTimeText(rowId.shown().qBindTime) }
            TableCell { objectName: "favouriteBindPort"; width: root.columns[5]; text: root.bindPortText(rowId.shown()) }
            TableCell {
                objectName: "favouriteAvailable"
                visible: !root.unlimit
                width: root.unlimit ? 0 : root.columns[6]
                text: qmlLanguage.translateValue("LineValue", root.available(rowId.shown()) ? "true" : "false") + qmlLanguage.emptyString
                color: root.available(rowId.shown()) ? "#222636" : "red"
            }
            TableCell {
                objectName: "favouriteOnline"
                width: root.columns[root.unlimit ? 6 : 7]
                text: qmlLanguage.translateValue("LineValue", rowId.shown().qOnLine ? "true" : "false") + qmlLanguage.emptyString
                color: rowId.shown().qOnLine ? "#222636" : "red"
            }
            Item {
                width: root.columns[root.unlimit ? 7 : 8]
                height: parent.height
                Image {
                    id: remarkBtnId
                    objectName: "favouriteRemarkBtn"
                    x: 10
                    width: 16; height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    source: remarkBtnAreaId.containsMouse ? "qrc:/image/icon_edit_s.png" : "qrc:/image/icon_edit_n.png"
                    MouseArea {
                        id: remarkBtnAreaId
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.editRemark(rowId.shown())
                    }
                }
                Text {
                    objectName: "favouriteRemark"
                    x: remarkBtnId.x + remarkBtnId.width + 8
                    width: parent.width - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowId.shown().qRemark
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: "#222636"
                    MouseArea {
                        id: remarkAreaId
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                    }
                }
            }
        }
        Rectangle {
            objectName: "favouriteRemarkTip"
            visible: remarkAreaId.containsMouse && rowId.remarkLong
            x: root.width - width
            y: parent.height
            width: root.remarkTipWidth
            height: remarkTipTextId.height + 12
            radius: 4
            color: "#7A858E"
            Text {
                id: remarkTipTextId
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: rowId.shown().qRemark
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 12
                color: "white"
            }
        }
    }
}
