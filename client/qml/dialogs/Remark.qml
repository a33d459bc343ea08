import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import "controls"

// The remark dialog of a favourite line or an allow-list entry: at most 100 characters, line
// breaks not counted; an empty remark is sent as well.
Item {
    id: root
    objectName: "remarkDialog"
    anchors.fill: parent
    focus: true

    property string planType: ""
    property int inputId: 0
    property string lastText: ""
    property string ip: ""
    readonly property int maxLetters: 100

    function close() { loader2Id.source = "" }
    function submit() {
        var text = inputTextId.text
        if (planType === "whiteIPList") {
            // The remark request blocks while it waits: no second submit meanwhile.
            submitBtnId.enabled = false
            Controller.remarkWhiteIpReq(inputId, text)
            submitBtnId.enabled = true
            close()
        } else {
            var favouriteIp = root.ip, favouritePlan = root.planType
            close()
            Controller.setFavouriteRemark(favouriteIp, favouritePlan, text)
        }
    }

    Keys.onEscapePressed: close()
    Component.onCompleted: {
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        inputTextId.text = lastText
        inputTextId.forceActiveFocus()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point grab
        onPressed: grab = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            mainWindow.x += mouse.x - grab.x
            mainWindow.y += mouse.y - grab.y
        }
    }
    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }
    Rectangle {
        id: card
        width: 382
        height: 220
        radius: 10
        color: "white"
        anchors.centerIn: parent

        Text {
            x: 16; y: 17
            text: qsTr("Remark") + qmlLanguage.emptyString
            font.bold: true
            font.pixelSize: 14
            color: "#222636"
        }
        Image {
            objectName: "remarkClose"
            width: 20; height: 20
            x: parent.width - width - 20
            y: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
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
}
