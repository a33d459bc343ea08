import QtQuick 2.15
import Qt.Controller 1.0
import "controls"

// The renewal dialog of the account's ISP IPs: the IPs to renew (the one the row's link chose,
// or the ticked ones), a duration, the balance it spends and the new expiry. The bulk form
// (bulk: true) lists a balance per IP and leaves the answer to the lists.
DialogCard {
    id: root
    objectName: bulk ? "renewDialog" : "renewOneDialog"
    title: qsTr("Renewal IP information") + qmlLanguage.emptyString
    titleLabel.x: 24
    titleLabel.y: 20
    titleLabel.font.pixelSize: 16
    closeButton.objectName: "renewClose"
    cardWidth: 640
    cardHeight: 500

    property int oneIp: 1
    property bool bulk: false
    property string selectDuration: ""
    // Taken from the listed lines.
    property string selectRegion: ""
    property string selectIspType: ""
    property int selectExpire: 0
    property bool warning: false
    property var lines: []

    function readLines() {
        lines = oneIp === 1 ? Controller.getOneISPRenew() : Controller.getChooseISPRenew()
    }
    function dateText(seconds) {
        return Qt.formatDateTime(new Date(seconds * 1000), "yyyy-MM-dd HH:mm") + " "
    }
    function close() { loader2Id.source = "" }
    // Escape closes the message over the form first, then the form.
    function closeTop() {
        if (loaderRenewId.item)
            loaderRenewId.source = ""
        else
            close()
    }
    function durationPicked(title) {
        selectDuration = title
        warning = false
        readLines()
    }
    function renew() {
        if (bulk) {
            Controller.renewISPIps(oneIp, selectDuration)
            return
        }
        if (selectDuration === "") {
            warning = true
            return
        }
        Controller.renewISPIps(oneIp, selectDuration, selectIspType)
    }
    function showTips(textOf) {
        mainWindow.tips = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
        loaderRenewId.setSource("qrc:/Tips.qml", { renew: true })
    }

    onCloseRequested: close()
    Component.onCompleted: {
        readLines()
        durationComboxId.model = Controller.getISPDurationList()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    Connections {
        target: Controller
        enabled: !root.bulk
        function onRenewISPStatus(status, message) {
            if (status) {
                Controller.getISPUserInfo()
                root.close()
                mainWindow.toastBound(function() { return qsTr("renrew Success!") })
            } else if (message === "balance not enough to renew") {
                root.showTips(function() { return qsTr("Your IP balance is insufficient for renewal.") })
            } else {
                root.showTips(function() { return message })
            }
        }
    }

    // ---- the IPs to renew ----
    Rectangle {
        id: tableId
        x: 24; y: 56
        width: parent.width - 48
        height: 180
        radius: 8
        color: "#F9FBFD"
        readonly property var columns: root.bulk
            ? [{ title: QT_TR_NOOP("IP"), width: 160 }, { title: QT_TR_NOOP("Region"), width: 130 },
               { title: QT_TR_NOOP("Balance"), width: 110 }, { title: QT_TR_NOOP("Expiration time"), width: 192 }]
            : [{ title: QT_TR_NOOP("IP"), width: 150 }, { title: QT_TR_NOOP("IP Type"), width: 130 },
               { title: QT_TR_NOOP("Region"), width: 130 }, { title: QT_TR_NOOP("Expiration time"), width: 182 }]
        Row {
            id: renewHeaderId
            height: 36
            Repeater {
                model: tableId.columns
                delegate: Text {
                    width: modelData.width
                    height: 36
                    leftPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr(modelData.title) + qmlLanguage.emptyString
                    font.pixelSize: 13
                    font.bold: true
                    color: "#7A858E"
                }
            }
        }
        ListView {
            id: renewListId
            objectName: "renewList"
            y: renewHeaderId.height
            width: parent.width
            height: parent.height - y
            clip: true
            model: root.lines
            delegate: Row {
                id: renewRowId
                objectName: "renewRow_" + index
                height: 34
                readonly property var line: modelData
                readonly property var cells: root.bulk
                    ? [line.qIp, line.qIspRegion, "" + Controller.getISPBalance(line.qIspRegion, root.selectDuration, line.qIspType),
                       root.dateText(line.qExpireTime)]
                    : [line.qIp, line.qIspType, Controller.getISPRegionNameV2(line.qIspRegion), root.dateText(line.qExpireTime)]
                Component.onCompleted: {
                    root.selectRegion = line.qIspRegion
                    root.selectIspType = line.qIspType
                    root.selectExpire = line.qExpireTime
                }
                Repeater {
                    model: renewRowId.cells
                    delegate: Text {
                        objectName: "renewCell_" + index
                        width: tableId.columns[index].width
                        height: 34
                        leftPadding: 12
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: "#222636"
                    }
                }
            }
        }
    }

    // ---- duration, balance, new expiry ----
    Text {
        x: 24; y: 256
        text: qsTr("Select renewal duration") + qmlLanguage.emptyString
        font.pixelSize: 14
        color: "#222636"
    }
    DTCombox3 {
        id: durationComboxId
        objectName: "renewDurationCombox"
        x: 220; y: 250
        width: 220; height: 30
        z: 2
        editEnbale: false
        borderColor: root.warning ? "#FF5764" : "#E0E2E8"
        placeholderText: qsTr("Please select") + qmlLanguage.emptyString
        popupHeight: 160
        onSelected: root.durationPicked(text)
    }
    Text {
        objectName: "renewWarning"
        x: 452; y: 256
        visible: root.warning
        text: qsTr("Please select duration.") + qmlLanguage.emptyString
        font.pixelSize: 12
        color: "#FF5764"
    }
    Column {
        x: 24; y: 300
        spacing: 12
        visible: !root.bulk
        Row {
            spacing: 8
            Text {
                text: qsTr("IP balance:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#7A858E"
            }
            Text {
                objectName: "renewBalance"
                text: "" + Controller.getISPBalance(root.selectRegion, root.selectDuration, root.selectIspType)
                font.pixelSize: 14
                font.bold: true
                color: "#222636"
            }
        }
        Row {
            spacing: 8
            Text {
                text: qsTr("New expiration time:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#7A858E"
            }
            Text {
                objectName: "renewNewExpiry"
                text: root.dateText(Controller.getISPDuration(root.selectDuration) + root.selectExpire)
                font.pixelSize: 14
                font.bold: true
                color: "#222636"
            }
        }
    }
    Text {
        x: 24; y: 376
        width: parent.width - 48
        wrapMode: Text.WordWrap
        text: qsTr("*If the renewal is successful, a corresponding IP balance will be deducted") + qmlLanguage.emptyString
        font.pixelSize: 12
        color: "#FF5764"
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 20
        DTNorButton {
            objectName: "renewRecharge"
            width: 140; height: 40
            radius: 20
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTr("Recharge") + qmlLanguage.emptyString
            textColor: "#166EFF"; bold: true; pixelSize: 14
            onClicked: Controller.jumpUrl(Controller.getRechargeUrl("ISP"))
        }
        DTNorButton {
            objectName: "renewBtn"
            width: 140; height: 40
            radius: 20
            color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
            btText: qsTr("Renew") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.renew()
        }
    }

    // The renewal's own message dialog, above this one and over the whole window.
    Loader {
        id: loaderRenewId
        objectName: "loaderRenew"
        parent: root
        anchors.fill: parent
        z: 10
    }
}
