import QtQuick 2.15
import Qt.Controller 1.0
import "controls"

// The outcome of a bind with proxy check: the newest check entry while the engine checks the
// line through its port, then whether the bind followed. A failed check may ask for another
// exit of the same area. Every outcome is stored with the check list before the row is read.
DialogCard {
    id: root
    objectName: "checkStateListDialog"
    cardWidth: 702
    cardHeight: 485

    // 0 while the check runs, -1 after a failure or a time-out, 1 after a successful bind.
    property int checkResult: 0
    property int availableIps: 0
    // The engine could not reach the network at all: the user's network, not the line.
    property bool networkError: false
    readonly property var columns: [200, 110, 130, 120, 110]

    function close() { loader2Id.source = "" }
    function reload() {
        listId.model = Controller.getCheckIpInfoFirst()
        var first = listId.model.length > 0 ? listId.model[0] : null
        targetFieldId.text = first ? first.qTargetUrl : ""
    }
    function outcome(result, message) {
        Controller.saveCheckProxyList()
        reload()
        checkResult = result
        networkError = message === "network error"
    }
    function retrieve() {
        if (checkResult >= 0)
            return
        if (checkResult === -1) {
            Controller.retrievePortSession()
            reload()
        }
        networkError = false
        checkResult = 0
    }
    function openPortForwardList() {
        if (Controller.getIsStart())
            loader2Id.source = "qrc:/PortForwordListV2.qml"
        else
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
    }
    function stateText(status) {
        return status === -1 ? qsTr("Fail") : status === 1 ? qsTr("Success") : qsTr("Testing")
    }

    onCloseRequested: close()
    Component.onCompleted: {
        reload()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    Connections {
        target: Controller
        function onCheckPortSessionStatus(status, message) { root.outcome(-1, message) }
        function onSetPortSessionStatus(status, message) {
            root.outcome(status ? 1 : -1, message)
            if (status)
                root.availableIps = 1
        }
        function onCheckPortSessionTimeout() { root.outcome(-1, "") }
        function onSetPortSessionTimeout(message) { root.outcome(-1, "") }
    }

    Row {
        x: 16; y: 56
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Enter\u00a0target site:") + qmlLanguage.emptyString
            font.pixelSize: 14
            color: "#222636"
        }
        Rectangle {
            width: 520; height: 34
            radius: 6
            color: "#F6F8FB"
            border.width: 1
            border.color: "#E0E2E8"
            TextInput {
                id: targetFieldId
                objectName: "checkTargetField"
                anchors.fill: parent
                leftPadding: 10; rightPadding: 10
                verticalAlignment: TextInput.AlignVCenter
                readOnly: true
                selectByMouse: true
                clip: true
                font.pixelSize: 13
                color: "#333333"
            }
        }
    }

    TableHeader {
        x: 16; y: 108
        columns: root.columns
        titles: [QT_TR_NOOP("IP:PORT "), QT_TR_NOOP("COUNTRY"), QT_TR_NOOP("CITY"), QT_TR_NOOP("TEST RESULTS"),
                 QT_TR_NOOP("STATE")]
        translate: function(title) { return qsTr(title) }
    }
    ListView {
        id: listId
        objectName: "checkStateList"
        x: 16; y: 148
        width: 670; height: 44
        interactive: false
        clip: true
        delegate: Rectangle {
            objectName: "checkStateRow_" + index
            width: listId.width
            height: 44
            color: index % 2 === 0 ? "#EEF4FE" : "white"
            Row {
                height: parent.height
                TableCell {
                    objectName: "checkStateAddress"
                    width: root.columns[0]
                    text: (modelData.qProxyStatus === 1 ? modelData.qIp : modelData.qHideIp) + ":" + modelData.qBindPort
                }
                TableCell { width: root.columns[1]; text: modelData.qCountry }
                TableCell { width: root.columns[2]; text: modelData.qCity }
                Item {
                    width: root.columns[3]; height: parent.height
                    CheckResultIcon { anchors.centerIn: parent; status: modelData.qProxyStatus }
                }
                TableCell {
                    objectName: "checkStateText"
                    width: root.columns[4]
                    text: root.stateText(modelData.qProxyStatus) + qmlLanguage.emptyString
                    color: modelData.qProxyStatus === -1 ? "#F35360" : modelData.qProxyStatus === 1 ? "#30CC6C" : "#3B7EFF"
                }
            }
        }
    }

    Column {
        x: 16; y: 216
        width: 670
        spacing: 12
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("If the proxy check fails, the balance will not be deducted. Please obtain the proxy again")
                  + qmlLanguage.emptyString
            font.pixelSize: 13
            color: "#7A858E"
        }
        Text {
            objectName: "checkNetworkNote"
            visible: root.networkError
            text: qsTr("Please check your network environment") + qmlLanguage.emptyString
            font.pixelSize: 13
            font.bold: true
            color: "#F35360"
        }
        Row {
            spacing: 40
            Text {
                objectName: "checkAvailable"
                text: qsTr("Available IP:") + root.availableIps + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
            Text {
                text: qsTr("Detecting IP:") + 1 + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 24
        DTNorButton {
            objectName: "checkPortListBtn"
            width: 200; height: 40
            radius: 20
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTr("Port forwarding list") + qmlLanguage.emptyString
            textColor: "#166eff"; bold: true; pixelSize: 14
            onClicked: root.openPortForwardList()
        }
        DTNorButton {
            id: retrieveBtnId
            objectName: "checkRetrieveBtn"
            width: 200; height: 40
            radius: 20
            enabled: root.checkResult < 0
            // Disabled while the first check runs; the button keeps its looks in step from then on.
            color: "#97ACC8"
            buttonColor: "#166EFF"; disableColor: "#97ACC8"; borderColor: "transparent"
            btText: qsTr("Retrieve proxy again") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.retrieve()
        }
    }
}
