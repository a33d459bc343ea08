import QtQuick 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0

// The main page's side of the environment check: its verdict gates the local proxy. A pass
// signs the stored account in (or switches the proxy on when signed in already); a refusal
// stops the engine and keeps the switch off; a lost answer only turns the switch off.
Item {
    id: root
    // The start-up's own check answers while the start-up sequence still runs: its failure dialog
    // opens once the sequence has run.
    function openDialog(url) {
        mainWindow.openDialogAfterStart(url)
    }

    // The SOCKS5 bar's Check shows the list's indicator, the static-IP bars' the window's.
    function hideLoading() {
        mainWindow.checkIpLoading = false
        mainWindow.listLoadingVisible = false
        startupLoadingId.visible = false
    }
    function tipBound(textOf) {
        mainWindow.tips = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
    }
    function showStrip(region) {
        notChinaTipRectId.visible = region
        networkTipRectId.visible = !region
    }
    function copyToDcBar() {
        mainWindow.dcCurrentIpText = mainWindow.currentIpText
        mainWindow.dcCurrentIpColor = mainWindow.currentIpColor
    }

    Connections {
        target: Controller
        function onCheckIpStatus(status, ip, message, code) {
            hideLoading()
            mainWindow.currentIpText = ip
            if (status) {
                mainWindow.currentIpColor = "#242634"
                if (mainWindow.isCheckByUser)
                    mainWindow.showTipsBound(function() {
                        return qsTr("Check IP Status:") + qsTr("The current environment can use ORV Proxy Manager normally.")
                    })
                notChinaTipRectId.visible = false
                networkTipRectId.visible = false
                mainWindow.isCheck = true
                if (!Controller.getIsLogin())
                    Controller.login(UserInfo.getUserName(), UserInfo.getPassword())
                else
                    mainWindow.localProxySwitch(true)
            } else {
                mainWindow.isCheck = false
                mainWindow.stopEngine()
                mainWindow.showPlanLists()
                mainWindow.currentIpColor = "red"
                if (code === -1) {
                    tipBound(function() { return qsTr("Sorry not supported in current region!") })
                    openDialog("qrc:/Tips2.qml")
                    showStrip(true)
                } else {
                    // The service's words stay in the page's text; the dialog shows none of them.
                    tipBound(function() { return qsTr("please check your network environment") + message })
                    openDialog("qrc:/Tips3.qml")
                    showStrip(false)
                }
                mainWindow.localProxySwitch(false)
            }
            copyToDcBar()
        }
        function onCheckIpStatusTimeout() {
            hideLoading()
            mainWindow.currentIpColor = "red"
            mainWindow.dcCurrentIpColor = "red"
            tipBound(function() { return qsTr("please check your network environment") })
            openDialog("qrc:/Tips3.qml")
            showStrip(false)
            mainWindow.localProxySwitch(false)
        }
    }
}
