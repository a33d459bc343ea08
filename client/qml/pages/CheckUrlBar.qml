import QtQuick 2.15
import Qt.Controller 1.0
import "../controls"

// The bar of the bind with proxy check, below the search bar of the line list: its switch (kept
// in the settings), the address to check through the bound line with its history, and the links
// to the check history and the tutorial. The row menu reads the switch and mainWindow.checkUrlText.
Rectangle {
    id: root
    objectName: "checkUrlBar"
    width: 1096
    height: 44
    radius: 8
    color: "#F0F4FC"

    property alias checkOn: switchId.checked
    property bool ready: false
    property int historyCount: 0

    // The history shown; emptied by "Empty" in the popup, which empties the stored one too.
    function showHistory(list) {
        urlBoxId.model = list
    }
    function historyShown() {
        var count = urlBoxId.count
        if (ready && historyCount > 0 && count === 0) {
            Controller.emptyCheckUrlHistoryList()
            if (mainWindow.checkUrlHistory.length > 0)
                Qt.callLater(function() { mainWindow.checkUrlHistory = [] })
        }
        historyCount = count
    }

    Component.onCompleted: {
        switchId.checked = Controller.getCheckSwitch() === 1
        showHistory(mainWindow.checkUrlHistory)
        urlBoxId.currentText = mainWindow.checkUrlText
        ready = true
    }

    Connections {
        target: mainWindow
        function onCheckUrlHistoryChanged() { root.showHistory(mainWindow.checkUrlHistory) }
        function onCheckUrlTextChanged() {
            if (urlBoxId.currentText !== mainWindow.checkUrlText)
                urlBoxId.currentText = mainWindow.checkUrlText
        }
    }

    Row {
        x: 16
        height: parent.height
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Check Proxy") + qmlLanguage.emptyString
            font.pixelSize: 14
            font.bold: true
            color: "#222636"
        }
        Item {
            width: 18; height: parent.height
            Image {
                anchors.centerIn: parent
                width: 16; height: 16
                source: "qrc:/image/blueTanhao.png"
                MouseArea {
                    id: helpAreaId
                    objectName: "checkHelpArea"
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }
            Rectangle {
                objectName: "checkHelpBubble"
                visible: helpAreaId.containsMouse
                x: -20
                y: parent.height - 2
                z: 50
                width: 300
                height: helpTextId.height + 16
                radius: 6
                color: "#5B6478"
                Text {
                    id: helpTextId
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Enable Check Proxy and enter the target website to test if the proxy is available.")
                          + qmlLanguage.emptyString
                    color: "white"
                    font.pixelSize: 12
                }
            }
        }
        DTSwitchButton {
            id: switchId
            objectName: "checkSwitch"
            anchors.verticalCenter: parent.verticalCenter
            onCheckedChanged: if (root.ready) Controller.checkSwitchChange(checked)
        }
        Item { width: 8; height: 1 }
        DTCombox3 {
            id: urlBoxId
            objectName: "checkUrlBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 655; height: 32
            selectFillColor: "white"
            fillColor: "white"
            placeholderText: "https://www.example.com"
            addEmptyButton: true
            popupHeight: Math.min(300, count * 38 + 10)
            onCountChanged: root.historyShown()
            onComboxTextChanged: mainWindow.checkUrlText = text
        }
        Item { width: 8; height: 1 }
        Text {
            objectName: "checkHistoryLink"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("History") + qmlLanguage.emptyString
            font.underline: true
            font.pixelSize: 13
            color: "#166EFF"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: loader2Id.source = "qrc:/CheckIpProxyStateHistory.qml"
            }
        }
        Text {
            objectName: "checkTutorialLink"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Tutorial") + qmlLanguage.emptyString
            font.underline: true
            font.pixelSize: 13
            color: "#166EFF"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Controller.jumpUrl(Controller.getHelpCheckProxyUrl())
            }
        }
    }
}
