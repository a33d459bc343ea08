import QtQuick 2.15
import "controls"

// The first-run guide over the main window: one step at a time darkens all but one control and
// explains it. The steps of the SOCKS5 ("s5"), ISP ("isp") and datacenter ("dc") guides are
// below; the main page ends the guide on wizardFinished.
Item {
    id: root
    objectName: "userGuide"
    anchors.fill: parent
    z: 5000

    property string page: ""
    property var model: stepsOf(page)
    readonly property int count: model.length
    property int currentIndex: 0

    signal wizardFinished()

    function step(target, width, height, text, arrow, gap) {
        return { targetObjectName: target, desWidth: width, desHeight: height, descript: text,
                 arrowType: arrow || "up", dashGap: gap === undefined ? 14 : gap }
    }
    function stepsOf(name) {
        if (name === "s5")
            return [
                step("topSwitchRect", 420, 157, QT_TRANSLATE_NOOP("UserGuide", "Click here to switch between the purchased proxies plan."), "up", 6),
                step("s5walletRect", 420, 157, QT_TRANSLATE_NOOP("UserGuide", "Check your balance here after purchasing S5 Proxies Plan.")),
                step("selectLangRect", 398, 157, QT_TRANSLATE_NOOP("UserGuide", "Select languages.")),
                step("notifyRect", 398, 157, QT_TRANSLATE_NOOP("UserGuide", "Push the latest current activity and version.")),
                step("loginRect", 372, 157, QT_TRANSLATE_NOOP("UserGuide", "Click Login and Logout to view the proxies balance.")),
                step("searchRect", 398, 157, QT_TRANSLATE_NOOP("UserGuide", "Set the proxy filter parameters to find IPs with\nthe desired criteria.")),
                step("bottomRect", 626, 203, QT_TRANSLATE_NOOP("UserGuide", "Country Code displays all the proxies area code parameters.\n\nClicking Refresh will refresh the current proxy page.\n\nAll bound IPs will be displayed in the Port Forward List. \nyou can copy and release IPs and ports."), "down"),
                step("leftOperRect", 520, 182, QT_TRANSLATE_NOOP("UserGuide", "Proxy List shows all IPs, you can bind IPs here.\n\nTodayList shows IPs that have been bound within 24 hours.\n\nFavourites folder displays the IPs that have been favourited before."), "left"),
                // A frame at the usual gap would cross the "Feedback" link right above the update link.
                step("updateRect", 308, 112, QT_TRANSLATE_NOOP("UserGuide", "Click to update to the latest version."), "left", 4)
            ]
        if (name === "isp")
            return [
                step("ispOperRect", 552, 140, QT_TRANSLATE_NOOP("UserGuide", "Select the region and duration of the purchased Static ISP proxies,\nand you can pick a suitable IP among all the displayed IPs for bonding.")),
                step("allowIpRect", 460, 132, QT_TRANSLATE_NOOP("UserGuide", "Before using Static ISP proxies, add a local IP to the IP Allowlist.")),
                step("ispListBtnRect", 318, 140, QT_TRANSLATE_NOOP("UserGuide", "ISP List shows all the bound static IPs.\n\nIP Allowlist shows all added local IPs."), "left")
            ]
        if (name === "dc")
            return [
                step("allowIpRect", 460, 132, QT_TRANSLATE_NOOP("UserGuide", "Before using Static ISP proxies, add a local IP to the IP Allowlist."))
            ]
        return []
    }
    function next() {
        currentIndex += 1
        if (currentIndex >= count)
            wizardFinished()
    }

    // The guide takes every click; dragging it moves the window.
    WindowDragArea {}

    Repeater {
        model: root.model
        delegate: UserGuidePage {
            objectName: "guideStep_" + index
            anchors.fill: parent
            visible: index === root.currentIndex
            targetObjectName: modelData.targetObjectName
            descript: modelData.descript
            arrowType: modelData.arrowType
            desWidth: modelData.desWidth
            desHeight: modelData.desHeight
            dashGap: modelData.dashGap
            onNextStep: root.next()
            onSkip: root.wizardFinished()
        }
    }
}
