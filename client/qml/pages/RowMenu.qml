import QtQuick 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0

// The one row menu of every list of the main page. A list opens it on a right click with
//   open(opener, row, x, y)
// where opener is
//   "line"      the SOCKS5, unlimited and static-IP line lists: Connect, Forward, the port range
//   "today"     the today lists: the three and "Add To Favorites"
//   "favourite" the favourite lists: the three and "Remove Favorites" for an online row,
//               "Remove Favorites" alone for an offline one
// row is the clicked line (only its qOnLine is read) and x, y the click in the coordinates of
// the menu's parent, the list area; the menu stays inside its 864 x 539 part. The list sets the
// main window's selection (selectIp, selectArea, isRecharge, ...) before it opens the menu.
// Every entry runs its action on that selection, closes the menu, then emits its signal, so the
// opener can refresh what it shows. "Forward Port To Proxy" opens the port chooser beside the
// menu; the menu closes when the chooser is done. A click beside the menu closes both.
Item {
    id: root
    objectName: "rowMenu"
    anchors.fill: parent
    visible: false
    z: 140

    // The port chooser of the pages; main.qml hands it in.
    property Item chooser: null
    property string opener: ""
    property var row: null
    readonly property bool online: row ? !!row.qOnLine : false
    readonly property bool showBinding: opener !== "favourite" || online
    readonly property bool showAdd: opener === "today"
    readonly property bool showRemove: opener === "favourite"
    readonly property int menuWidth: 236
    readonly property int menuHeight: opener === "today" || (opener === "favourite" && online) ? 160
                                      : (opener === "favourite" ? 60 : 128)
    readonly property int areaWidth: 864
    readonly property int areaHeight: 539
    property string portRange: ""
    // The menu's place in the list area, once clamped.
    property alias menuX: boxId.x
    property alias menuY: boxId.y

    signal connectChosen()
    signal forwardChosen()
    signal rangeChosen()
    signal addFavouriteChosen()
    signal removeFavouriteChosen()
    signal closed()

    // The area text of a line as the service reads it: country-city-state, "random" for an
    // empty part. A "-" inside a name stays as it is.
    function areaText(line) {
        return line.qCountry + "-" + (line.qCity === "" ? "random" : line.qCity) + "-"
                + (line.qState === "" ? "random" : line.qState)
    }
    // The main window's selection from a clicked row. A bind from a today or favourite row
    // needs a charge when its line is expired or was bound on another device; an offline row
    // leaves that as it was.
    function select(line, index, followRecharge) {
        mainWindow.selectIp = line.qIp
        mainWindow.selectServer = line.qProxyIp
        mainWindow.selectSn = line.qSn
        mainWindow.selectSessionId = line.qSessionId
        mainWindow.selectRegion = line.qRegion
        mainWindow.selectIndex = index
        mainWindow.selectArea = areaText(line)
        if (followRecharge && line.qOnLine)
            mainWindow.isRecharge = line.qIsExpired || line.qIsFromOtherDevice
    }
    // A click with any button on a row of a list of lines: the row is selected, then the click
    // is refused (signed out, engine stopped, and with needsOnline an offline line) or, for the
    // right button, the menu opens. A favourite's offline line gets its short menu and the
    // offline notice. False when the click was refused.
    function clickRow(which, line, index, button, px, py, needsOnline) {
        select(line, index, which === "today" || which === "favourite")
        if (!Controller.getIsLogin()) {
            mainWindow.toastWarningBound(function() { return qsTr("Please login first!") })
            return false
        }
        if (!Controller.getIsStart()) {
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
            return false
        }
        var offline = !line.qOnLine
        if (offline && needsOnline && which !== "favourite") {
            mainWindow.toastWarningBound(function() { return qsTr("Line Offline!") })
            return false
        }
        if (button !== Qt.RightButton)
            return true
        if (offline && which === "favourite")
            mainWindow.toastWarningBound(function() { return qsTr("Line Offline!") })
        open(which, line, px, py)
        return true
    }

    function open(which, line, px, py) {
        opener = which
        row = line
        portRange = Controller.getPortRange()
        var left = px, top = py
        if (left > areaWidth - menuWidth - 10)
            left = areaWidth - menuWidth - 10
        if (top > areaHeight - menuHeight)
            top = areaHeight - menuHeight - 10
        boxId.x = left
        boxId.y = top
        visible = true
        // Entries bound since the last language switch are English until it is applied again.
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }
    function close() {
        if (!visible)
            return
        visible = false
        if (chooser && chooser.visible)
            chooser.visible = false
        closed()
    }

    // Where the chooser opens beside the menu, in the menu parent's coordinates.
    function chooserPlace() {
        var left = boxId.x > areaWidth - menuWidth - (chooser ? chooser.width : 156) - 10
                ? boxId.x - (chooser ? chooser.width : 156) - 5 : boxId.x + menuWidth + 10
        return Qt.point(left, boxId.y)
    }
    function openChooser() {
        if (!chooser)
            return
        var place = chooserPlace()
        var at = root.parent.mapToItem(chooser.parent, place.x, place.y)
        chooser.model = Controller.getPortInfoList()
        // Kept inside the card it is drawn on.
        var top = Math.max(0, Math.min(at.y, chooser.parent.height - chooser.height - 10))
        chooser.openAt(at.x, top)
    }

    // ---- the actions ----
    function bindLine(bind) {
        var charge = mainWindow.isToday ? mainWindow.isRecharge : true
        bind(mainWindow.selectSessionId, mainWindow.selectIp, 0, mainWindow.selectServer, mainWindow.selectSn, 0,
             mainWindow.selectArea, mainWindow.selectRegion, charge, true)
    }
    // False when the check-URL switch is on and no address is given: only the dialog opens.
    function checkAndBind() {
        var url = mainWindow.checkUrlText
        if (url === "") {
            mainWindow.showTipsBound(function() {
                return qsTr("The proxy detection function has been enabled,\nPlease enter the website to be detected.")
            })
            return false
        }
        Controller.prependCheckUrlHistoryList(url)
        Controller.checkPortSession(mainWindow.selectSessionId, mainWindow.selectIp, 0, mainWindow.selectServer,
                                    mainWindow.selectSn, mainWindow.selectArea, mainWindow.selectRegion, true, url)
        loader2Id.source = "qrc:/CheckIpProxyStateList.qml"
        mainWindow.checkUrlHistory = Controller.getCheckUrlHistoryList()
        Controller.checkUrlChange(url)
        return true
    }
    function connectUnused() {
        var page = mainWindow.planPage
        if (page === "socks5") {
            if (!mainWindow.isToday && Controller.getCheckSwitch() === 1) {
                if (!checkAndBind())
                    return
            } else {
                bindLine(Controller.setPortSession)
            }
        } else if (page === "resid") {
            bindLine(Controller.setPortSessionResid)
        } else if (page === "unlimit") {
            bindLine(Controller.setPortSessionS5U)
        } else if (page === "isp" && ispProxyListBtnId.checked) {
            Controller.bindISPOneIp(mainWindow.selectISPRegion, mainWindow.selectPoolTag, mainWindow.selectIp,
                                    mainWindow.selectDayType, mainWindow.selectCountry, mainWindow.selectState,
                                    mainWindow.selectCity, 0, mainWindow.selectIspType)
        } else if (page === "isp") {
            Controller.setPortISP(mainWindow.selectSessionId, mainWindow.selectIp, 0, mainWindow.selectDuration,
                                  mainWindow.selectExpire, true, mainWindow.selectISPRegion)
        } else if (page === "dc") {
            Controller.setPortDC(mainWindow.selectSessionId, mainWindow.selectIp, 0, mainWindow.selectDuration,
                                 mainWindow.selectExpire, true, mainWindow.selectISPRegion)
        }
        mainWindow.reloadPlanLists(page)
    }
    // The hidden entry: the application proxy's driver is started and the line is bound to the
    // program port, where the driver sends the chosen programs' traffic.
    function connectForProcessProxy() {
        Controller.startProgramProxyThread()
        var charge = mainWindow.isToday ? mainWindow.isRecharge : true
        Controller.setPortSession(mainWindow.selectSessionId, mainWindow.selectIp, Controller.getPortForProgrameProxy(),
                                  mainWindow.selectServer, mainWindow.selectSn, 0, mainWindow.selectArea,
                                  mainWindow.selectRegion, charge, true)
    }
    function addFavourite() {
        var page = mainWindow.planPage
        var set = page === "resid" ? Controller.setFavouriteResid
                : page === "unlimit" ? Controller.setFavouriteUnlimit : Controller.setFavourite
        set(UserInfo.getUserName(), mainWindow.selectIp, mainWindow.selectArea, mainWindow.selectSn,
            mainWindow.selectServer, mainWindow.selectSessionId)
        favouritePagesId.reload()
    }
    function removeFavourite() {
        var page = mainWindow.planPage
        var remove = page === "resid" ? Controller.setDislikeIPResid
                   : page === "unlimit" ? Controller.setDislikeIPUnlimit : Controller.setDislikeIP
        remove(UserInfo.getUserName(), mainWindow.selectIp, mainWindow.selectSn, mainWindow.selectServer,
               mainWindow.selectSessionId)
        favouritePagesId.reload()
    }
    function choose(key) {
        if (key === "connect") {
            connectUnused()
            close()
            connectChosen()
        } else if (key === "process") {
            connectForProcessProxy()
            close()
            connectChosen()
        } else if (key === "forward") {
            openChooser()
            forwardChosen()
        } else if (key === "range") {
            close()
            rangeChosen()
        } else if (key === "add") {
            addFavourite()
            close()
            addFavouriteChosen()
        } else if (key === "remove") {
            removeFavourite()
            close()
            removeFavouriteChosen()
        }
    }

    Connections {
        target: root.chooser
        function onFinished() { root.close() }
    }

    // A click beside the menu closes it.
    MouseArea {
        objectName: "rowMenuOutside"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: root.close()
    }

    Item {
        id: boxId
        objectName: "rowMenuBox"
        width: root.menuWidth
        height: root.menuHeight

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
            MouseArea { anchors.fill: parent; acceptedButtons: Qt.LeftButton | Qt.RightButton }
        }
        Column {
            id: itemsId
            x: 4
            width: parent.width - 8
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: [
                    { key: "connect", text: QT_TR_NOOP("Connect An Unused port") },
                    { key: "forward", text: QT_TR_NOOP("Forward Port To Proxy") },
                    { key: "range", text: QT_TR_NOOP("Forword ") },
                    { key: "add", text: QT_TR_NOOP("Add To Favorites") },
                    { key: "remove", text: QT_TR_NOOP("Remove Favorites") },
                    { key: "process", text: QT_TR_NOOP("Connect For Process Proxy") }
                ]
                delegate: Rectangle {
                    id: entryId
                    objectName: "rowMenu_" + modelData.key
                    // The process-proxy entry is never shown: the application proxy's pages are hidden.
                    readonly property bool shown: modelData.key === "process" ? false
                                                : modelData.key === "add" ? root.showAdd
                                                : modelData.key === "remove" ? root.showRemove : root.showBinding
                    property string label: qsTr(modelData.text) + (modelData.key === "range" ? root.portRange : "")
                                           + qmlLanguage.emptyString
                    visible: shown
                    width: itemsId.width
                    height: shown ? 36 : 0
                    radius: 6
                    color: entryArea.containsMouse ? "#F0F4FC" : "white"
                    Text {
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: entryId.label
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: modelData.key === "remove" ? "#FF5764" : "#222636"
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.choose(modelData.key)
                    }
                }
            }
        }
    }
}
