import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "controls"

// Every bind with proxy check of this account, newest first, as the check list holds them when
// the dialog opens.
DialogCard {
    id: root
    objectName: "checkStateHistoryDialog"
    cardWidth: 867
    cardHeight: 485

    readonly property var columns: [180, 100, 110, 200, 105, 140]

    function close() { loader2Id.source = "" }
    function address(entry) {
        return (entry.qProxyStatus === 1 ? entry.qIp : Controller.ipSetHideIp(entry.qIp)) + ":" + entry.qBindPort
    }
    function testTime(seconds) {
        return Qt.formatDateTime(new Date(seconds * 1000), "yyyy-MM-dd HH:mm")
    }

    onCloseRequested: close()
    Component.onCompleted: {
        listId.model = Controller.getCheckIpInfo()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    TableHeader {
        x: 16; y: 56
        columns: root.columns
        titles: [QT_TR_NOOP("IP:PORT "), QT_TR_NOOP("COUNTRY"), QT_TR_NOOP("CITY"), QT_TR_NOOP("Target URL"),
                 QT_TR_NOOP("TEST RESULTS"), QT_TR_NOOP("TEST TIME")]
        translate: function(title) { return qsTr(title) }
    }
    ListView {
        id: listId
        objectName: "checkHistoryList"
        x: 16; y: 96
        width: 835; height: 370
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            objectName: "checkHistoryRow_" + index
            // Above the next rows while its bubble shows.
            z: urlAreaId.containsMouse ? 1 : 0
            width: listId.width
            height: 44
            color: index % 2 === 0 ? "#EEF4FE" : "white"
            Row {
                height: parent.height
                TableCell { objectName: "checkHistoryAddress"; width: root.columns[0]; text: root.address(modelData) }
                TableCell { width: root.columns[1]; text: modelData.qCountry }
                TableCell { width: root.columns[2]; text: modelData.qCity }
                TableCell {
                    id: urlCellId
                    objectName: "checkHistoryUrl"
                    width: root.columns[3]
                    text: modelData.qTargetUrl
                    MouseArea {
                        id: urlAreaId
                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }
                Item {
                    width: root.columns[4]; height: parent.height
                    CheckResultIcon { anchors.centerIn: parent; status: modelData.qProxyStatus }
                }
                TableCell { objectName: "checkHistoryTime"; width: root.columns[5]; text: root.testTime(modelData.qBindTime) }
            }
            // The whole address, for those longer than their column shows.
            Rectangle {
                objectName: "checkHistoryUrlBubble"
                visible: urlAreaId.containsMouse && Controller.getStringLength(modelData.qTargetUrl) > 9
                x: root.columns[0] + root.columns[1] + root.columns[2]
                y: parent.height - 4
                z: 20
                width: 300
                height: bubbleTextId.height + 12
                radius: 6
                color: "#5B6478"
                Text {
                    id: bubbleTextId
                    x: 8
                    width: parent.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.qTargetUrl
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 12
                    color: "white"
                }
            }
        }
    }
}
