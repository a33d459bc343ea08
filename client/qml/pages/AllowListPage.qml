import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "../controls"

// The account's IP allow-list on the static ISP and datacenter plans: add an IP, delete an
// entry, edit its remark. Every action needs a signed-in account. The rows are the controller's
// own objects (mainWindow.allowListModel); the status handlers set the model anew.
Item {
    id: root
    objectName: "allowListPage"

    property alias loading: loadingAllowlistId.visible
    // The info bars' "Add to IP Allowlist" links bind their enabled flag to this.
    property bool linkEnabled: true

    function signedIn() {
        if (Controller.getIsLogin())
            return true
        mainWindow.pleaseLogIn()
        return false
    }
    function add() {
        if (!signedIn())
            return
        loading = true
        addToBtnId.enabled = false
        Controller.saveWhiteIpReq(ipAllowLineEditId.text)
    }
    // The info bars' links: the public IP the last environment check showed.
    function addLocalIp(publicIp) {
        if (!signedIn())
            return
        if (mainWindow.isCheck !== true) {
            mainWindow.toastWarningBound(function() { return qsTr("Please check ip first!") })
            return
        }
        linkEnabled = false
        loading = true
        Controller.saveWhiteIpReq(publicIp)
    }
    function remove(id) {
        if (!signedIn())
            return
        loading = true
        Controller.delWhiteIpReq(id)
    }
    function editRemark(id, remark) {
        if (!signedIn())
            return
        loader2Id.setSource("qrc:/Remark.qml", { planType: "whiteIPList", inputId: id, lastText: remark })
    }
    function addTimeText(seconds) {
        return seconds === 0 ? "" : Qt.formatDateTime(new Date(seconds * 1000), "MM-dd hh:mm") + " "
    }
    function answered(status, message, showSuccess, showFailure, successText) {
        loading = false
        mainWindow.allowListModel = Controller.getWhiteIpListInfo()
        if (status && showSuccess)
            mainWindow.toastBound(successText)
        else if (!status && showFailure) {
            mainWindow.tips = message
            loader2Id.source = "qrc:/Tips.qml"
        }
    }

    Connections {
        target: mainWindow
        function onAllowListModelChanged() { mainWindow.translateNewItems() }
    }
    Connections {
        target: Controller
        function onGetWhiteIPListStatus(status, message) {
            root.answered(status, message, false, ipAllowlistBtnId.checked, null)
        }
        function onSaveWhiteIPListStatus(status, message) {
            addToBtnId.enabled = true
            root.linkEnabled = true
            root.answered(status, message, true, true,
                          function() { return qsTr("Adding whitelisted IPs was successful!") })
        }
        function onDelWhiteIPListStatus(status, message) {
            root.answered(status, message, ipAllowlistBtnId.checked, ipAllowlistBtnId.checked,
                          function() { return qsTr("Deleting whitelisted IPs was successful!") })
        }
        function onRemarkWhiteIPListStatus(status, message) {
            root.answered(status, message, ipAllowlistBtnId.checked, ipAllowlistBtnId.checked,
                          function() { return qsTr("remark WhiteIPList Success!") })
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }

    Row {
        id: addRowId
        x: 20; y: 16
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Add IP :") + qmlLanguage.emptyString
            font.pixelSize: 14
            color: "#222636"
        }
        DTLineEditNormal {
            id: ipAllowLineEditId
            objectName: "ipAllowLineEdit"
            width: 300; height: 36
            pixelSize: 13
            placeholderText: qsTr("enter ip to add ip allowlist") + qmlLanguage.emptyString
            // What can still grow into a dotted IPv4 address; an incomplete one is sent as it is.
            validator: RegularExpressionValidator {
                regularExpression: /^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0?[0-9]?[0-9])\.){0,3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0?[0-9]?[0-9])?$/
            }
        }
        DTNorButton {
            id: addToBtnId
            objectName: "addToBtn"
            width: 100; height: 36
            radius: 6
            color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
            disableColor: "#97ACC8"
            btText: qsTr("Add") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.add()
        }
    }

    readonly property var columns: [200, 200, 360, 300]

    ListView {
        id: listviewIpAllowId
        objectName: "listviewIpAllow"
        x: 20
        anchors.top: addRowId.bottom
        anchors.topMargin: 16
        width: parent.width - 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: mainWindow.allowListModel
        // No row is current until the user picks one.
        currentIndex: -1
        onModelChanged: currentIndex = -1
        headerPositioning: ListView.OverlayHeader
        header: Rectangle {
            z: 2
            width: listviewIpAllowId.width
            height: 40
            color: "#F0F4FC"
            radius: 6
            Row {
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: [QT_TR_NOOP("Allowlist IP"), QT_TR_NOOP("Add time"), QT_TR_NOOP("Remark"),
                            QT_TR_NOOP("         Operate")]
                    Text {
                        width: root.columns[index]
                        leftPadding: 16
                        text: qsTr(modelData) + qmlLanguage.emptyString
                        font.pixelSize: 13
                        font.bold: true
                        color: "#7A858E"
                    }
                }
            }
        }
        delegate: Rectangle {
            id: rowId
            objectName: "allowRow_" + index
            width: listviewIpAllowId.width
            height: 44
            color: ListView.isCurrentItem || rowArea.containsMouse ? "#E7EFFD" : (index % 2 === 0 ? "white" : "#F9FBFD")
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: listviewIpAllowId.currentIndex = index
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.columns[0]
                    leftPadding: 16
                    text: modelData.qIp
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#222636"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "allowAddTime_" + index
                    width: root.columns[1]
                    leftPadding: 16
                    text: root.addTimeText(modelData.qBindTime)
                    font.pixelSize: 13
                    color: "#222636"
                }
                Item {
                    width: root.columns[2]
                    height: 24
                    Image {
                        id: editIconId
                        objectName: "allowEdit_" + index
                        x: 16
                        width: 16; height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: editArea.containsMouse ? "qrc:/image/icon_edit_s.png" : "qrc:/image/icon_edit_n.png"
                        MouseArea {
                            id: editArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.editRemark(modelData.qId, modelData.qRemark)
                        }
                    }
                    Text {
                        id: remarkTextId
                        objectName: "allowRemark_" + index
                        x: 40
                        width: parent.width - 56
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.qRemark
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: "#222636"
                        property bool bubbleShown: remarkArea.containsMouse
                                                   && Controller.getStringLength(modelData.qRemark) > 3
                        MouseArea {
                            id: remarkArea
                            anchors.fill: parent
                            hoverEnabled: true
                        }
                    }
                }
                Item {
                    width: root.columns[3]
                    height: 28
                    DTNorButton {
                        objectName: "allowDelete_" + index
                        x: 60
                        width: 80; height: 28
                        radius: 6
                        color: "#FFEAEC"; buttonColor: "#FFEAEC"; borderColor: "transparent"
                        btText: qsTr("Delete") + qmlLanguage.emptyString
                        textColor: "#ff5764"; pixelSize: 13
                        onClicked: root.remove(modelData.qId)
                    }
                }
            }
            // The whole remark, above the rows below while the pointer is on a long one.
            Rectangle {
                objectName: "allowBubble_" + index
                z: 5
                visible: remarkTextId.bubbleShown
                x: root.columns[0] + root.columns[1] + 40
                y: parent.height - 4
                width: 240
                height: bubbleText.implicitHeight + 16
                radius: 6
                color: "#7A858E"
                Text {
                    id: bubbleText
                    x: 8; y: 8
                    width: parent.width - 16
                    text: modelData.qRemark
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 12
                    color: "white"
                }
            }
            z: remarkTextId.bubbleShown ? 3 : 1
        }
    }

    NoDataTip {
        objectName: "allowListNoData"
        anchors.centerIn: listviewIpAllowId
        visible: !mainWindow.allowListModel || mainWindow.allowListModel.length === 0
    }
    Loading {
        id: loadingAllowlistId
        objectName: "loadingAllowlist"
        visible: false
        anchors.centerIn: parent
        z: 10
    }
}
