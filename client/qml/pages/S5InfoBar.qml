import QtQuick 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "../controls"

// The bar above the SOCKS5 lists: the account's IP balance (its expiry on the hidden unlimited
// plan, the account on the settings page), the local proxy address, the public IP the
// environment check found, and the local-proxy switch. The switch is one of three copies (the
// ISP and datacenter bars draw the others) of mainWindow.localProxyOn.
Item {
    id: root
    objectName: "s5Bar"
    width: 1096
    height: 110

    component Box: Rectangle {
        height: 90
        radius: 10
        color: "white"
    }
    component Caption: Text {
        font.pixelSize: 13
        color: "#97ACC8"
    }
    component Link: Text {
        signal clicked()
        font.pixelSize: 13
        color: "#166EFF"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.clicked()
        }
    }

    function refreshBalance() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        if (mainWindow.planPage === "unlimit") {
            mainWindow.expireRefreshing = true
            Controller.getUserExpTime()
        } else {
            mainWindow.ipNumsRefreshing = true
            Controller.getUserIpNumber()
        }
    }

    Row {
        spacing: 16
        Box {
            objectName: "balanceBox"
            width: 300
            Caption {
                x: 20; y: 16
                text: mainWindow.planPage === "setting" ? qsTr("Account") + qmlLanguage.emptyString
                    : mainWindow.planPage === "unlimit" ? qsTr("Expiration Time") + qmlLanguage.emptyString
                    : qsTr("Still Have") + qmlLanguage.emptyString
            }
            Row {
                x: 20; y: 44
                spacing: 6
                Text {
                    objectName: "balanceText"
                    text: mainWindow.planPage === "setting" ? mainWindow.accountName
                        : mainWindow.planPage === "unlimit" ? mainWindow.accountExpire : mainWindow.accountIpNums
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.bold: true
                    color: "#222636"
                }
                Text {
                    visible: mainWindow.planPage !== "setting" && mainWindow.planPage !== "unlimit"
                    anchors.baseline: parent.children[0].baseline
                    text: qsTr("IPs") + qmlLanguage.emptyString
                    font.pixelSize: 13
                    color: "#4D5466"
                }
                Image {
                    id: refreshIconId
                    objectName: "balanceRefresh"
                    visible: mainWindow.planPage !== "setting"
                    width: 18; height: 18
                    anchors.verticalCenter: parent.children[0].verticalCenter
                    source: "qrc:/image/refresh.png"
                    readonly property bool spinning: mainWindow.planPage === "unlimit" ? mainWindow.expireRefreshing
                                                                                      : mainWindow.ipNumsRefreshing
                    RotationAnimation on rotation {
                        running: refreshIconId.spinning
                        loops: Animation.Infinite
                        from: 0; to: 360; duration: 1000
                        onStopped: refreshIconId.rotation = 0
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.refreshBalance()
                    }
                }
            }
            Link {
                objectName: "rechargeLink"
                x: parent.width - width - 20; y: 16
                text: qsTr("Recharge") + qmlLanguage.emptyString
                onClicked: Controller.jumpUrl(Controller.getRechargeUrl(mainWindow.planPage === "unlimit" ? "unlimit" : ""))
            }
        }
        Box {
            objectName: "localProxyBox"
            width: 250
            Row {
                x: 20; y: 16
                spacing: 6
                Caption { text: qsTr("Local Proxy") + qmlLanguage.emptyString }
                Link {
                    objectName: "localProxyHelp"
                    text: "?"
                    onClicked: Controller.jumpUrl(Controller.getHelpUrl())
                }
            }
            Text {
                x: 20; y: 46
                text: Controller.getLocalIp() + ":random"
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: "#222636"
            }
        }
        Box {
            objectName: "localIpBox"
            width: 300
            Caption { x: 20; y: 16; text: qsTr("Local IP") + qmlLanguage.emptyString }
            Text {
                objectName: "localIpText"
                x: 20; y: 46
                text: mainWindow.localIpText
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: mainWindow.localIpColor
            }
            Link {
                objectName: "checkIpLink"
                x: parent.width - width - 20; y: 16
                text: qsTr("Check") + qmlLanguage.emptyString
                onClicked: {
                    mainWindow.listLoadingVisible = true
                    mainWindow.isCheckByUser = true
                    Controller.checkIp()
                }
            }
        }
        Box {
            objectName: "switchBox"
            width: 198
            Caption { x: 20; y: 16; text: qsTr("Proxy Switch") + qmlLanguage.emptyString }
            DTSwitchButton {
                id: switchId
                objectName: "localProxySwitch"
                x: 20; y: 46
                checked: mainWindow.localProxyOn
                // Only the window's rule may change it: a click here toggles nothing itself.
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: mainWindow.clickLocalProxy()
                }
            }
        }
    }
}
