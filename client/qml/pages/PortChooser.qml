import QtQuick 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0

// The port chooser beside a list row's menu: every port of the range with its state; a click
// binds the line the row menu stored in the main window's selection to that port. What may be
// bound where is the controller's to decide; the outcome arrives later with the bind answer.
Item {
    id: root
    objectName: "portChooser"
    width: 156
    height: 650
    visible: false

    property alias model: listId.model
    // The row menu hides itself and clears its list's current row on this.
    signal finished()

    // The caller sets the model first; rows made since the last language switch are English
    // until the language is applied again.
    function openAt(px, py) {
        x = px
        y = py
        visible = true
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }
    function close() {
        visible = false
        finished()
    }

    function rowText(entry) {
        if (entry.qPort === Controller.getPortForProgrameProxy())
            return ""
        if (entry.qUsed)
            return entry.qPort + qsTr("(used)")
        if (!entry.qUsable)
            return entry.qPort + qsTr("(unusable)")
        return entry.qPort + qsTr("(free)")
    }

    // The three line plans share their rules; only the bind call differs.
    function bindLine(bind, port, usable) {
        if (mainWindow.isToday && !mainWindow.isRecharge)
            bind(mainWindow.selectSessionId, mainWindow.selectIp, port, mainWindow.selectServer, mainWindow.selectSn,
                 port, mainWindow.selectArea, mainWindow.selectRegion, false, usable)
        else
            bind(mainWindow.selectSessionId, mainWindow.selectIp, port, mainWindow.selectServer, mainWindow.selectSn,
                 0, mainWindow.selectArea, mainWindow.selectRegion, true, usable)
    }

    // False when the click ended without a bind call being made.
    function checkAndBind(port, usable) {
        mainWindow.listLoadingVisible = false
        var address = mainWindow.checkUrlText
        if (address === "") {
            mainWindow.showTipsBound(function() {
                return qsTr("The proxy detection function has been enabled,\nPlease enter the website to be detected.")
            })
            return false
        }
        Controller.prependCheckUrlHistoryList(address)
        Controller.checkPortSession(mainWindow.selectSessionId, mainWindow.selectIp, port, mainWindow.selectServer,
                                    mainWindow.selectSn, mainWindow.selectArea, mainWindow.selectRegion, usable, address)
        loader2Id.source = "qrc:/CheckIpProxyStateList.qml"
        mainWindow.checkUrlHistory = Controller.getCheckUrlHistoryList()
        Controller.checkUrlChange(address)
        return true
    }

    function choose(entry) {
        var port = entry.qPort, usable = entry.qUsable
        mainWindow.listLoadingVisible = true
        var bound = true
        var page = mainWindow.planPage
        if (page === "socks5") {
            if (!mainWindow.isToday && Controller.getCheckSwitch() === 1)
                bound = checkAndBind(port, usable)
            else
                bindLine(Controller.setPortSession, port, usable)
        } else if (page === "resid") {
            bindLine(Controller.setPortSessionResid, port, usable)
        } else if (page === "unlimit") {
            bindLine(Controller.setPortSessionS5U, port, usable)
        } else if (page === "isp" && ispProxyListBtnId.checked) {
            // The service would hand out an IP for a port another program holds: refused here
            // as the engine binds refuse it.
            if (!usable) {
                mainWindow.listLoadingVisible = false
                mainWindow.showTipsBound(function() {
                    return qsTr("The selected port is unusable, please select another port.")
                })
                bound = false
            } else {
                Controller.bindISPOneIp(mainWindow.selectISPRegion, mainWindow.selectPoolTag, mainWindow.selectIp,
                                        mainWindow.selectDayType, mainWindow.selectCountry, mainWindow.selectState,
                                        mainWindow.selectCity, port, mainWindow.selectIspType)
            }
        } else if (page === "isp") {
            Controller.setPortISP(mainWindow.selectSessionId, mainWindow.selectIp, port, mainWindow.selectDuration,
                                  mainWindow.selectExpire, usable, mainWindow.selectISPRegion)
        } else if (page === "dc") {
            Controller.setPortDC(mainWindow.selectSessionId, mainWindow.selectIp, port, mainWindow.selectDuration,
                                 mainWindow.selectExpire, usable, mainWindow.selectISPRegion)
        }
        if (bound)
            mainWindow.reloadPlanLists(page)
        close()
    }


    RectangularGlow {
        anchors.fill: parent
        glowRadius: 6
        spread: 0.3
        color: "#1A052253"
        cornerRadius: 8 + glowRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "white"
    }
    ListView {
        id: listId
        objectName: "portChooserList"
        anchors.fill: parent
        anchors.margins: 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            id: rowId
            objectName: "portRow_" + modelData.qPort
            width: listId.width
            height: 32
            radius: 6
            enabled: true
            color: rowArea.containsMouse && enabled ? "#F0F4FC" : "white"
            property string label: root.rowText(modelData) + qmlLanguage.emptyString
            Text {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: rowId.label
                font.pixelSize: 13
                color: !rowId.enabled ? "#B7C2CC" : (modelData.qUsed || !modelData.qUsable ? "#97ACC8" : "#222636")
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    rowId.enabled = false
                    root.choose(modelData)
                    rowId.enabled = true
                }
            }
        }
    }
}
