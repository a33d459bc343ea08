import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "controls"

// The bulletin page: the service's bulletins and the client's system notices, each with its read
// mark, and the chosen message's content. Bulletins are the one place where text from outside is
// shown as formatted text; their links open only through the controller, and remote pictures in
// them are never fetched (the page engine's network access refuses them).
Rectangle {
    id: root
    objectName: "publishView"
    anchors.fill: parent
    radius: 14
    color: "#60000000"
    visible: false

    property var messages: []

    function setModel(list) {
        messages = list
        listViewId.currentIndex = -1
    }
    function showTab() {
        setModel(systemBtnId.checked ? Controller.getSystemNotifyInfo() : Controller.getPublishMsgInfo())
        timeTextId.text = ""
        contentAreaId.text = ""
    }
    function select(index) {
        var message = messages[index]
        if (!message)
            return
        listViewId.currentIndex = index
        timeTextId.text = Qt.formatDateTime(new Date(message.qCreateTime * 1000), "yyyy-MM-dd hh:mm:ss")
        contentAreaId.text = message.qContent
        if (systemBtnId.checked)
            Controller.setSystemNotifyReaded(message.qId)
        else
            Controller.setPublishReaded(message.qId)
    }
    function openLink(link) {
        if (("" + link).indexOf("pricing") >= 0)
            Controller.jumpUrl(Controller.getRechargeUrl(""))
        else
            Controller.jumpUrl(link, false)
    }

    Component.onCompleted: {
        setModel(Controller.getPublishMsgInfo())
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    // The layer takes every click meant for the window behind it.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panelId
        width: 900
        height: 600
        radius: 10
        color: "white"
        anchors.centerIn: parent

        Text {
            x: 24; y: 22
            text: qsTr("Bulletin Board") + qmlLanguage.emptyString
            font.pixelSize: 18; font.bold: true
            color: "#222636"
        }
        DTNorButton {
            objectName: "oneClickReadBtn"
            x: parent.width - width - 64; y: 18
            width: 128; height: 30
            radius: 15
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTr("One-Click Read") + qmlLanguage.emptyString
            textColor: "#166eff"; pixelSize: 13
            onClicked: {
                if (systemBtnId.checked)
                    Controller.setSystemNotifyReadedAll()
                else
                    Controller.setPublishReadedAll()
            }
        }
        Image {
            objectName: "publishClose"
            x: parent.width - width - 24; y: 23
            width: 20; height: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.visible = false
            }
        }

        DTExclusiveGroup { id: tabGroupId }
        Row {
            x: 24; y: 64
            spacing: 8
            DTExclusiveButton {
                id: noticeBtnId
                objectName: "noticeBtn"
                width: 150; height: 34
                radiusBack: 17
                textLeftMargin: 0
                checked: true
                exclusiveGroup: tabGroupId
                text: qsTr("Notice Board") + qmlLanguage.emptyString
                onCheckedChanged: if (checked) root.showTab()
            }
            DTExclusiveButton {
                id: systemBtnId
                objectName: "systemBtn"
                width: 180; height: 34
                radiusBack: 17
                textLeftMargin: 0
                exclusiveGroup: tabGroupId
                text: qsTr("System Notification") + qmlLanguage.emptyString
                onCheckedChanged: if (checked) root.showTab()
            }
        }

        NoDataTip {
            objectName: "bulletinNoData"
            anchors.centerIn: listViewId
            visible: root.messages.length === 0
        }
        ListView {
            id: listViewId
            objectName: "bulletinListView"
            x: 24; y: 112
            width: 300; height: 464
            clip: true
            spacing: 4
            currentIndex: -1
            model: root.messages
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                objectName: "bulletinRow_" + index
                width: listViewId.width - 8
                height: 48
                radius: 6
                color: ListView.isCurrentItem ? "#E7EFFD" : (rowArea.containsMouse ? "#F6F8FC" : "white")
                property bool shownRead: modelData.qRead || ListView.isCurrentItem
                Image {
                    objectName: "readIcon"
                    x: 10
                    width: 16; height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    source: parent.shownRead ? "qrc:/image/msg_read.png" : "qrc:/image/msg_unread.png"
                }
                Text {
                    x: 36
                    width: parent.width - 46
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.qTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: "#222636"
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.select(index)
                }
                // The newest message, unread, is told of in the teaser; not on the first run,
                // where the first-run guide has the window.
                Component.onCompleted: {
                    if (index === 0 && !modelData.qRead) {
                        publishBtnId.newestTitle = modelData.qTitle
                        if (!Controller.isFirstRunVer())
                            publishBtnId.showTeaser()
                    }
                }
            }
        }

        Rectangle {
            x: 340; y: 112
            width: 1; height: 464
            color: "#EFF2F5"
        }
        Text {
            x: 360; y: 112
            text: qsTr("Message Details") + qmlLanguage.emptyString
            font.pixelSize: 14; font.bold: true
            color: "#222636"
        }
        Text {
            id: timeTextId
            objectName: "publishTime"
            x: 360; y: 138
            font.pixelSize: 12
            color: "#97ACC8"
        }
        Flickable {
            id: contentFlickId
            x: 360; y: 164
            width: 516; height: 412
            clip: true
            contentHeight: contentAreaId.paintedHeight
            ScrollBar.vertical: ScrollBar {}
            TextEdit {
                id: contentAreaId
                objectName: "contentArea"
                width: contentFlickId.width - 12
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                font.pixelSize: 13
                color: "#333333"
                onLinkActivated: root.openLink(link)
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: contentAreaId.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }

    Connections {
        target: Controller
        function onPublishMsgStatus(status, message) {
            if (status) {
                if (!systemBtnId.checked)
                    root.setModel(Controller.getPublishMsgInfo())
                if (Controller.getPublishShowTips())
                    publishBtnId.showTeaser()
            } else {
                mainWindow.tips = message
                loader2Id.source = "qrc:/Tips.qml"
            }
        }
        function onS5ApiBindMsgStatus(title, message) {
            if (systemBtnId.checked)
                root.setModel(Controller.getSystemNotifyInfo())
            publishBtnId.newestTitle = title
            publishBtnId.showTeaser()
        }
    }
}
