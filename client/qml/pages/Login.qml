import QtQuick 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "controls"

// The sign-in dialog, in the main window's modal loader. It keeps nothing of the account: the
// fields start from the stored account and the answer is handled by the main page.
Item {
    id: root
    objectName: "loginDialog"
    anchors.fill: parent

    function close() { loader2Id.source = "" }
    function submit() {
        if (nameFieldId.text === "" || passwordFieldId.text === "")
            return
        Controller.login(nameFieldId.text, passwordFieldId.text)
    }

    Keys.onEscapePressed: close()
    Keys.onReturnPressed: submit()
    Keys.onEnterPressed: submit()

    Component.onCompleted: {
        nameFieldId.text = UserInfo.getUserName()
        passwordFieldId.text = UserInfo.getPassword()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
        nameFieldId.forceActiveFocus()
    }

    WindowDragArea {}

    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }
    Rectangle {
        id: card
        objectName: "loginCard"
        width: 440
        height: 420
        radius: 10
        color: "white"
        anchors.centerIn: parent
        // Clicks on the card must not reach the backdrop's drag area.
        MouseArea { anchors.fill: parent }

        Image {
            objectName: "loginClose"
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
        Image {
            id: logoId
            y: 36
            width: 155; height: 27
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/image/logo.png"
        }
        Text {
            id: titleId
            y: 80
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Log In") + qmlLanguage.emptyString
            font.pixelSize: 20
            font.bold: true
            color: "#222636"
        }
        Column {
            x: 50; y: 124
            width: parent.width - 100
            spacing: 8
            Text {
                text: qsTr("Username:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
            DTLineEditNormal {
                id: nameFieldId
                objectName: "loginName"
                width: parent.width; height: 40
                pixelSize: 14
                placeholderText: qsTr("Username") + qmlLanguage.emptyString
                KeyNavigation.tab: passwordFieldId
                Keys.onReturnPressed: root.submit()
                Keys.onEnterPressed: root.submit()
                Keys.onEscapePressed: root.close()
            }
            Item { width: 1; height: 4 }
            Text {
                text: qsTr("Password:") + qmlLanguage.emptyString
                font.pixelSize: 14
                color: "#222636"
            }
            DTLineEditNormal {
                id: passwordFieldId
                objectName: "loginPassword"
                width: parent.width; height: 40
                pixelSize: 14
                echoMode: TextInput.Password
                placeholderText: qsTr("Password") + qmlLanguage.emptyString
                KeyNavigation.tab: nameFieldId
                Keys.onReturnPressed: root.submit()
                Keys.onEnterPressed: root.submit()
                Keys.onEscapePressed: root.close()
            }
        }
        DTNorButton {
            objectName: "loginSubmit"
            y: 316
            width: parent.width - 100; height: 40
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 20
            color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
            btText: qsTr("Log In") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.submit()
        }
        Row {
            y: 372
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                text: qsTr("Don't have an account?") + qmlLanguage.emptyString
                font.pixelSize: 12
                color: "#7A858E"
            }
            Text {
                objectName: "loginSignUp"
                text: qsTr("Sign Up") + qmlLanguage.emptyString
                font.pixelSize: 12
                font.underline: true
                color: "#166EFF"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Controller.jumpUrl(Controller.getUserRegUrl(), false)
                }
            }
        }
    }
}
