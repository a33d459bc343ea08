import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "controls"

// The replacement choice of a today-list line whose exit failed its check: the candidates the
// controller found in the same area, read once when the dialog opens. Confirm asks for the
// change to the checked candidate; its outcome closes the dialog (the main page's handlers).
DialogCard {
    id: root
    objectName: "replaceIpList"
    title: qsTr("Replace") + qmlLanguage.emptyString
    titleLabel.x: 20
    titleLabel.y: 18
    titleLabel.font.pixelSize: 16
    closeButton.objectName: "replaceClose"
    card.objectName: "replaceCard"
    cardWidth: 592
    cardHeight: 411

    property var candidates: []
    property string sessionId: "0"
    property string ip: "0"
    property string server: "0"
    property string sn: "0"
    property string region: "0"
    property string area: "0"
    property int checkedIndex: -1
    readonly property var columns: [
        { key: "check", title: "", width: 40 }, { key: "ip", title: QT_TR_NOOP("ProxyIP"), width: 150 },
        { key: "ping", title: QT_TR_NOOP("Ping"), width: 70 }, { key: "country", title: QT_TR_NOOP("Country"), width: 110 },
        { key: "city", title: QT_TR_NOOP("City"), width: 112 }, { key: "online", title: QT_TR_NOOP("Online"), width: 70 }]

    function close() { loader2Id.source = "" }
    function pick(line, index) {
        checkedIndex = index
        ip = line.qIp
        server = line.qProxyIp
        sn = line.qSn
        sessionId = line.qSessionId
        region = line.qRegion
        area = rowMenuId.areaText(line)
    }
    // With no row checked the "0"s go out: the controller refuses so short an IP itself.
    function confirm() {
        confirmBtnId.enabled = false
        Controller.changePortSession(sessionId, ip, server, sn, area, region)
    }

    onCloseRequested: close()
    Component.onCompleted: {
        candidates = Controller.getChangeIpInfo()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    // Dragging the card moves the window too, as dragging beside it does.
    WindowDragArea {}

    Rectangle {
        id: headId
        x: 20
        y: 56
        width: parent.width - 40
        height: 36
        radius: 6
        color: "#E7EFFD"
        Row {
            anchors.fill: parent
            Repeater {
                model: root.columns
                delegate: Text {
                    width: modelData.width
                    height: headId.height
                    leftPadding: 10
                    verticalAlignment: Text.AlignVCenter
                    text: modelData.title === "" ? "" : qsTr(modelData.title) + qmlLanguage.emptyString
                    font.pixelSize: 13
                    font.bold: true
                    color: "#4D5466"
                }
            }
        }
    }
    ListView {
        id: listId
        objectName: "replaceView"
        x: 20
        y: headId.y + headId.height + 4
        width: parent.width - 40
        height: 240
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.candidates
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: rowId
            objectName: "replaceRow_" + index
            width: listId.width
            height: 36
            color: index % 2 === 0 ? "white" : "#F5F8FD"
            readonly property var line: modelData
            readonly property int rowIndex: index
            Row {
                anchors.fill: parent
                Repeater {
                    model: root.columns
                    delegate: Item {
                        width: modelData.width
                        height: rowId.height
                        DTCheckBox {
                            objectName: modelData.key === "check" ? "replaceCheck" : ""
                            visible: modelData.key === "check"
                            anchors.centerIn: parent
                            // One exclusive group: only the last checked row stays checked.
                            checkable: false
                            checked: root.checkedIndex === rowId.rowIndex
                            onClicked: root.pick(rowId.line, rowId.rowIndex)
                        }
                        Text {
                            objectName: modelData.key === "check" ? "" : "cell_" + modelData.key
                            visible: modelData.key !== "check"
                            x: 10
                            width: parent.width - 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: !rowId.line ? "" : modelData.key === "ip" ? rowId.line.qIp
                                : modelData.key === "ping" ? "" + rowId.line.qPing
                                : modelData.key === "country" ? rowId.line.qCountry
                                : modelData.key === "city" ? rowId.line.qCity
                                : modelData.key === "online" ? (qmlLanguage.translateValue("LineValue", rowId.line.qOnLine ? "true" : "false") + qmlLanguage.emptyString) : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: modelData.key === "ping" ? "#34D94D"
                                 : (modelData.key === "online" && rowId.line && !rowId.line.qOnLine ? "#FF5764" : "#222636")
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        DTNorButton {
            objectName: "replaceCancel"
            width: 118
            height: 36
            radius: 20
            color: "#E7EFFD"
            buttonColor: "#E7EFFD"
            borderColor: "transparent"
            btText: qsTr("Cancel") + qmlLanguage.emptyString
            textColor: "#166EFF"
            bold: true
            pixelSize: 14
            onClicked: root.close()
        }
        DTNorButton {
            id: confirmBtnId
            objectName: "replaceConfirm"
            width: 118
            height: 36
            radius: 20
            color: "#166EFF"
            buttonColor: "#166EFF"
            disableColor: "#97ACC8"
            borderColor: "transparent"
            btText: qsTr("Confirm") + qmlLanguage.emptyString
            textColor: "white"
            bold: true
            pixelSize: 14
            onClicked: root.confirm()
        }
    }
}
