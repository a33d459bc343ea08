import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "controls"

// The account controls of the header ("Log In" while signed out, the account picture with its
// popup while signed in) and the main page's handlers of the account signals, which fill the
// account fields of the main window and show failures. Nothing of the account is kept here.
Item {
    id: root
    objectName: "loginRect"
    width: 96
    height: 36

    property bool signedIn: false

    function showTips(text) {
        mainWindow.tips = text
        loader2Id.source = "qrc:/Tips.qml"
    }

    function fillAccount() {
        mainWindow.accountName = UserInfo.getUserName()
        mainWindow.accountEmail = UserInfo.getEmail()
        mainWindow.accountIpNums = "" + UserInfo.getIpNums()
        mainWindow.accountIspNums = "" + UserInfo.getIspTotal()
        mainWindow.accountExpire = UserInfo.getExpireTimeStr()
        mainWindow.isS5UnlimitValid = mainWindow.accountExpire.indexOf("*") < 0
    }
    function clearAccount() {
        mainWindow.accountName = "--"
        mainWindow.accountEmail = "--"
        mainWindow.accountIpNums = "--"
        mainWindow.accountIspNums = "--"
        mainWindow.accountDcNums = "--"
        mainWindow.accountExpire = "--"
    }
    function logInOrOut() {
        if (Controller.getIsLogin())
            Controller.loginOut()
        else
            loader2Id.source = "qrc:/Login.qml"
    }

    DTNorButton {
        id: loginBtnId
        objectName: "loginBtn"
        visible: !root.signedIn
        anchors.verticalCenter: parent.verticalCenter
        width: 96; height: 32
        radius: 16
        color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
        btText: qsTr("Log In") + qmlLanguage.emptyString
        textColor: "white"; bold: true; pixelSize: 13
        onClicked: root.logInOrOut()
    }
    DTNorButton {
        id: signUpBtnId
        objectName: "signUpBtn"
        visible: false
        anchors.left: loginBtnId.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 80; height: 32
        radius: 16
        borderColor: "#166EFF"
        btText: qsTr("Sign Up") + qmlLanguage.emptyString
        textColor: "#166EFF"; pixelSize: 13
        onClicked: Controller.jumpUrl(Controller.getUserCenterUrl(), false)
    }
    Item {
        id: accountBtnId
        objectName: "accountBtn"
        visible: root.signedIn
        anchors.verticalCenter: parent.verticalCenter
        width: 56; height: 32
        Image {
            width: 32; height: 32
            source: "qrc:/image/avatar.png"
        }
        Image {
            x: 40
            width: 12; height: 12
            anchors.verticalCenter: parent.verticalCenter
            source: accountArea.containsMouse ? "qrc:/image/arrow_down_s.png" : "qrc:/image/arrow_down_n.png"
        }
        MouseArea {
            id: accountArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: popupId.open()
        }
    }

    Popup {
        id: popupId
        objectName: "accountPopup"
        x: accountBtnId.width - width
        y: accountBtnId.y + accountBtnId.height + 10
        width: 300
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Item {
            DropShadow {
                anchors.fill: popupBack
                source: popupBack
                radius: 16
                samples: 16
                color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.15)
            }
            Rectangle {
                id: popupBack
                anchors.fill: parent
                radius: 10
                color: "white"
            }
        }
        contentItem: Column {
            padding: 16
            spacing: 10

            Row {
                spacing: 10
                Image { width: 40; height: 40; source: "qrc:/image/avatar.png" }
                Column {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "popupUserName"
                        width: 210
                        text: mainWindow.accountName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 14; font.bold: true
                        color: "#222636"
                    }
                    Text {
                        objectName: "popupEmail"
                        width: 210
                        text: qsTr("E-mail:") + qmlLanguage.emptyString + " " + mainWindow.accountEmail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: "#7A858E"
                    }
                }
            }
            Repeater {
                model: [
                    { key: "s5", title: QT_TR_NOOP("SOCKS5 Residential"), lead: QT_TR_NOOP("Still Have"), plan: "", shown: true },
                    { key: "unlimit", title: QT_TR_NOOP("S5 Unlimited Residential"), lead: QT_TR_NOOP("Expiration Time"), plan: "unlimit", shown: false },
                    { key: "isp", title: QT_TR_NOOP("ISP "), lead: QT_TR_NOOP("Still Have"), plan: "ISP", shown: true },
                    { key: "dc", title: QT_TR_NOOP("DC Proxies"), lead: QT_TR_NOOP("Available"), plan: "DC", shown: true }
                ]
                delegate: Rectangle {
                    objectName: "popupBox_" + modelData.key
                    visible: modelData.shown
                    width: 268; height: 64
                    radius: 8
                    color: "#F6F8FC"
                    Text {
                        x: 12; y: 10
                        text: qsTr(modelData.title) + qmlLanguage.emptyString
                        font.pixelSize: 12
                        color: "#7A858E"
                    }
                    Row {
                        x: 12; y: 34
                        spacing: 4
                        visible: modelData.key !== "unlimit" || mainWindow.isS5UnlimitValid
                        Text {
                            text: qsTr(modelData.lead) + qmlLanguage.emptyString
                            font.pixelSize: 12
                            color: "#222636"
                        }
                        Text {
                            objectName: "popupCount_" + modelData.key
                            text: modelData.key === "s5" ? mainWindow.accountIpNums
                                  : modelData.key === "isp" ? mainWindow.accountIspNums
                                  : modelData.key === "dc" ? mainWindow.accountDcNums
                                  : mainWindow.accountExpire
                            textFormat: Text.PlainText
                            font.pixelSize: 14; font.bold: true
                            color: "#166EFF"
                        }
                        Text {
                            visible: modelData.key !== "unlimit"
                            text: qsTr("IPs") + qmlLanguage.emptyString
                            font.pixelSize: 12
                            color: "#222636"
                        }
                    }
                    Row {
                        x: 12; y: 34
                        spacing: 4
                        visible: modelData.key === "unlimit" && !mainWindow.isS5UnlimitValid
                        Image { source: "qrc:/image/icon_xiaotishi.png"; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: qsTr("Tips") + qmlLanguage.emptyString; font.pixelSize: 12; color: "#ff5764" }
                        Text { text: qsTr("You haven't topped up") + qmlLanguage.emptyString; font.pixelSize: 12; color: "#ff5764" }
                    }
                    DTNorButton {
                        objectName: "popupRecharge_" + modelData.key
                        x: parent.width - width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 76; height: 26
                        radius: 13
                        color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                        btText: qsTr("Recharge") + qmlLanguage.emptyString
                        textColor: "#166eff"; pixelSize: 12
                        onClicked: Controller.jumpUrl(Controller.getRechargeUrl(modelData.plan))
                    }
                }
            }
            Item {
                width: 268; height: 36
                DTNorButton {
                    objectName: "popupUpdate"
                    visible: false
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70; height: 26
                    borderColor: "transparent"
                    btText: qsTr("Update") + qmlLanguage.emptyString
                    textColor: "#166eff"; pixelSize: 12
                    onClicked: {
                        popupId.close()
                        mainWindow.isCheckByUser = true
                        Controller.checkUpdate()
                    }
                }
                DTNorButton {
                    objectName: "popupLogOut"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 110; height: 32
                    radius: 16
                    borderColor: "#FF5764"
                    border.width: 1; border.color: "#FF5764"
                    textX: 38
                    btText: qsTr("Log Out") + qmlLanguage.emptyString
                    textColor: "#FF5764"; pixelSize: 13
                    Image {
                        x: 16; width: 16; height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/image/icon_logout.png"
                    }
                    onClicked: {
                        popupId.close()
                        root.logInOrOut()
                    }
                }
            }
        }
    }

    Connections {
        target: Controller
        function onLoginStatus(status, message) {
            if (status) {
                mainWindow.checkUrlHistory = Controller.getCheckUrlHistoryList()
                // A token renewal signs in again in the background: a dialog the user has open
                // (a feedback being typed) stays as it is.
                if (String(loader2Id.source) === "qrc:/Login.qml")
                    loader2Id.source = ""
                root.fillAccount()
                root.signedIn = true
                if (mainWindow.isCheck === true)
                    mainWindow.localProxySwitch(true)
            } else {
                mainWindow.tips = qsTr("login fail:") + message
                if (!Controller.getIsLogin())
                    loader2Id.source = "qrc:/Tips.qml"
            }
        }
        function onLoginOutStatus(status, message) {
            if (status) {
                loader2Id.source = "qrc:/Login.qml"
                root.clearAccount()
                root.signedIn = false
                mainWindow.localProxySwitch(false)
                mainWindow.todayListModel = []
                mainWindow.favouriteListModel = []
                mainWindow.ispListModel = []
                mainWindow.allowListModel = []
            } else {
                root.showTips(qsTr("log out fail:") + message)
            }
        }
        function onLoginTimeout() {
            mainWindow.tips = qsTr("login timeout,please retry login")
            if (!Controller.getIsLogin())
                loader2Id.source = "qrc:/Tips.qml"
        }
        function onLoginOutTimeout() { console.log("loginOutTimeout") }
        function onGetConfigStatus(status, message) { console.log("getConfigStatus", status) }
        function onGetConfigTimeout() { console.log("getConfigTimeout") }
        function onGetUserIpNumsStatus(status, message) {
            mainWindow.ipNumsRefreshing = false
            if (status)
                mainWindow.accountIpNums = "" + UserInfo.getIpNums()
            else if (mainWindow.planPage === "socks5")
                root.showTips(qsTr("get user ip nums fail:") + message)
        }
        function onGetUserIpNumsStatusTimeout() { mainWindow.ipNumsRefreshing = false }
        function onGetUserExpTimeStatus(status, message) {
            mainWindow.expireRefreshing = false
            if (status) {
                mainWindow.accountExpire = UserInfo.getExpireTimeStr()
                mainWindow.isS5UnlimitValid = mainWindow.accountExpire.indexOf("*") < 0
            } else {
                mainWindow.isS5UnlimitValid = false
                if (mainWindow.planPage === "unlimit")
                    root.showTips(qsTr("get user expire time fail:") + message)
            }
        }
        function onGetUserExpTimeout() { mainWindow.expireRefreshing = false }
        function onGetUserFlowStatus(status, message) {
            mainWindow.flowRefreshing = false
            if (status) {
                mainWindow.flowExpire = UserInfo.getExpireFlowTimeStr()
                mainWindow.flowBalance = "" + UserInfo.getFlowBalance()
            } else if (mainWindow.planPage === "resid") {
                root.showTips(qsTr("get user flow fail:") + message)
            }
        }
        function onGetUserISPIpNumsStatus(ispNum) { mainWindow.ispNumsRefreshing = false }
    }
}
