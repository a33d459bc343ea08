import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import "controls"

// The remark dialog of a favourite line or an allow-list entry: at most 100 characters, line
// breaks not counted; an empty remark is sent as well.
DialogCard {
    id: root
    objectName: "remarkDialog"
    title: qsTr("Remark") + qmlLanguage.emptyString
    cardHeight: 220

    property string planType: ""
    property int inputId: 0
    property string lastText: ""
    property string ip: ""
    readonly property int maxLetters: 100

    function close() { loader2Id.source = "" }
    function submit() {
        var text = inputTextId.text
        var favouriteIp = root.ip, favouritePlan = root.planType, entry = root.inputId
        close()
        if (favouritePlan === "whiteIPList") {
            // The remark request waits for its answer: no second submit meanwhile.
            submitBtnId.enabled = false
            Controller.remarkWhiteIpReq(entry, text)
            submitBtnId.enabled = true
        } else {
            Controller.setFavouriteRemark(favouriteIp, favouritePlan, text)
        }
    }

    onCloseRequested: close()
    Component.onCompleted: {
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        inputTextId.text = lastText
        inputTextId.forceActiveFocus()
    }

    Rectangle {
        x: 16; y: 52
        width: 350; height: 90
        radius: 8
        color: "#f9fbfd"
        border.width: 1
        border.color: inputTextId.activeFocus ? "#3c7fff" : "#E0E2E8"
        TextArea {
            id: inputTextId
            objectName: "remarkInput"
            anchors.fill: parent
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            selectByMouse: true
            font.pixelSize: 13
            color: "#222636"
            background: Item {}
            placeholderText: root.lastText === "" ? qsTr("Remark: Max number of letter is 100 !") + qmlLanguage.emptyString
                                                  : root.lastText
            property string accepted: ""
            onTextChanged: {
                if (text.replace(/\n/g, "").length <= root.maxLetters) {
                    accepted = text
                    return
                }
                var position = Math.min(cursorPosition, accepted.length)
                text = accepted
                cursorPosition = position
            }
        }
    }
    DTNorButton {
        id: submitBtnId
        objectName: "remarkSubmit"
        width: 118; height: 36
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        radius: 20
        color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
        disableColor: "#97ACC8"
        btText: qsTr("Submit") + qmlLanguage.emptyString
        textColor: "white"; bold: true; pixelSize: 14
        onClicked: root.submit()
    }
}
