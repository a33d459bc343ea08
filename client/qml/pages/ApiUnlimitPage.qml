import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import Qt.Clipboard 1.0
import "../controls"

// The API page of the unlimited plan: its batch-bind link carries the account's server for the
// engine; every input change generates it anew.
Item {
    id: root
    objectName: "apiUnlimitPage"

    property bool ready: false

    function generate() {
        if (!ready)
            return
        mainWindow.$ip_port = Controller.getLocalIp() + ":" + Controller.getLocalPort()
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        linkId.text = Controller.createApiLinkUnlimit(numId.text, startPortId.text, dataTypeId.currentText)
        clipboardId.setText(linkId.text)
        linkId.ensureVisible(0)
        if (!Controller.getIsStart())
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
        else
            mainWindow.showTipsBound(function() { return qsTr("Please copy the link below.") })
    }
    function copy() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        clipboardId.setText(linkId.text)
        mainWindow.showTipsBound(function() { return qsTr("Copy Success.") })
    }

    // Set once, not bound: a language switch re-evaluates bindings and would undo what was typed.
    Component.onCompleted: {
        startPortId.text = "" + (Controller.getStartPort() + 6000)
        ready = true
    }

    Clipboard { id: clipboardId }

    Rectangle {
        id: generatorId
        width: parent.width
        height: 120
        radius: 10
        color: "white"
        Column {
            x: 20; y: 16
            spacing: 12
            Row {
                spacing: 16
                DTLineEditNormal {
                    id: startPortId
                    objectName: "apiUnlimitStartPort"
                    width: 220; height: 36
                    placeholderText: qsTr("Start Port") + qmlLanguage.emptyString
                    validator: RegularExpressionValidator { regularExpression: /^(?:[0-9]{1,4}|[0-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$/ }
                    onTextChanged: root.generate()
                }
                DTLineEditNormal {
                    id: numId
                    objectName: "apiUnlimitNum"
                    width: 220; height: 36
                    placeholderText: qsTr("Num") + qmlLanguage.emptyString
                    validator: RegularExpressionValidator { regularExpression: /^(?:[0-9]{1,2}|100)$/ }
                    text: "1"
                    onTextChanged: root.generate()
                }
                DTCombox3 {
                    id: dataTypeId
                    objectName: "apiUnlimitDataType"
                    width: 220; height: 36
                    placeholderText: qsTr("DataType") + qmlLanguage.emptyString
                    editEnbale: false
                    popupHeight: 64
                    model: ["txt", "json"]
                    currentText: "txt"
                    onComboxTextChanged: root.generate()
                }
                DTNorButton {
                    objectName: "apiUnlimitGenerateBtn"
                    width: 120; height: 36
                    radius: 6
                    color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                    btText: qsTr("Generate") + qmlLanguage.emptyString
                    textColor: "white"; bold: true; pixelSize: 14
                    onClicked: root.generate()
                }
            }
            Row {
                spacing: 16
                DTLineEditNormal {
                    id: linkId
                    objectName: "apiUnlimitLink"
                    width: 708; height: 36
                    readOnly: true
                    placeholderText: qsTr("Link") + qmlLanguage.emptyString
                }
                DTNorButton {
                    objectName: "apiUnlimitCopyBtn"
                    width: 120; height: 36
                    radius: 6
                    color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                    btText: qsTr("Copy") + qmlLanguage.emptyString
                    textColor: "#166eff"; bold: true; pixelSize: 14
                    onClicked: root.copy()
                }
            }
        }
    }

    Rectangle {
        anchors.top: generatorId.bottom
        anchors.topMargin: 12
        width: parent.width
        height: 300
        radius: 10
        color: "white"
        Column {
            x: 20; y: 16
            spacing: 12
            Row {
                spacing: 24
                Text { text: qsTr("Parameter") + qmlLanguage.emptyString; font.pixelSize: 14; font.bold: true; color: "#222636" }
                Text { text: "num  <=99"; font.pixelSize: 13; color: "#222636" }
                Text { text: "port  " + qsTr("Start port") + qmlLanguage.emptyString; font.pixelSize: 13; color: "#222636" }
                Text { text: "t  1=txt/2-json"; font.pixelSize: 13; color: "#222636" }
                DTNorButton {
                    objectName: "apiGuideBtn"
                    width: 110; height: 28
                    radius: 6
                    color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                    btText: qsTr("API Guide") + qmlLanguage.emptyString
                    textColor: "#166eff"; pixelSize: 13
                    onClicked: Controller.jumpUrl(Controller.getHelpUrl("unlimit"))
                }
            }
            Repeater {
                model: [
                    [QT_TR_NOOP("Dispatch API to bind port as needed (Support changing parameters)"),
                     "/ip/numerous_bind?num=1&t=&port=45000"],
                    [QT_TR_NOOP("Get all available IPs purchased through API"), "/ip/get_todaylist?plantype=unlimit"],
                    [QT_TR_NOOP("Specify the available IP to bind the specified port"),
                     "/ip/set_todaylist_session?ip=xxx.xxx.xxx.xxx&port=45000&plantype=unlimit&unlimit_server=xxxxxxxxxxxx..."]
                ]
                Column {
                    spacing: 4
                    Text { text: qsTr(modelData[0]) + qmlLanguage.emptyString; font.pixelSize: 13; font.bold: true; color: "#222636" }
                    TextEdit {
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        font.pixelSize: 12
                        color: "#7A858E"
                        text: "http://192.168.1.100:12369" + modelData[1]
                    }
                }
            }
        }
    }
}
