import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The hidden Processes page in the real main window against the controller stub: its grid,
// drops, delete badge and buttons, and the main page's handlers of the engine's start outcome
// and of the program port's bound line.
TestCase {
    id: testCase
    name: "Processes"

    property var win: null
    readonly property var programs: [
        { qId: 0, qName: "firefox", qImage: "qrc:/image/icon_program.png" },
        { qId: 1, qName: "a-very-long-program-name", qImage: "qrc:/image/icon_program.png" },
        { qId: -1, qName: "add", qImage: "" }
    ]

    function open(returns) {
        Controller.reset()
        Controller.script(returns || {})
        var component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        tryCompare(win, "visible", true)
        Controller.uiFinished()
        Controller.clearCalls()
    }
    function cleanup() {
        if (win)
            win.destroy()
        win = null
        wait(0)
    }
    function find(name, parent) {
        var item = findChild(parent || win, name)
        verify(item !== null, "no object named " + name)
        return item
    }
    // The grid's cells are the view's, not the window's children.
    function cell(index) {
        var item = find("programGrid").itemAtIndex(index)
        verify(item !== null, "no cell " + index)
        return item
    }
    function showPage() {
        find("programeProxyBtn").checked = true
        waitForRendering(win.contentItem)
        return find("processesPage")
    }

    function test_tab_is_hidden_and_loads_the_grid() {
        open({ getProcessInfoList: programs })
        verify(!find("programeProxyBtn").visible)
        verify(!find("processesPageLoader").visible)
        var page = showPage()
        verify(find("processesPageLoader").visible)
        compare(Controller.callsOf(["getProcessInfoList"]), ["getProcessInfoList()"])
        compare(find("programGrid").count, 3)
        var name = find("programName", cell(1))
        compare(name.width, 80)
        verify(name.truncated)
        compare(find("programTile", cell(0)).width, 50)
        verify(!find("goProxyListBtn").visible)
        verify(!find("clearBrowserInfoBtn").visible)
    }

    function test_drops_add_one_by_one_and_reload() {
        open({ getProcessInfoList: programs })
        var page = showPage()
        Controller.clearCalls()
        page.addFiles(["file:///opt/a/firefox.desktop", "file:///usr/bin/curl", "file:///usr/bin/curl"])
        compare(Controller.callsOf(["addPrograme", "getProcessInfoList"]),
                ["addPrograme(file:///opt/a/firefox.desktop)", "getProcessInfoList()",
                 "addPrograme(file:///usr/bin/curl)", "getProcessInfoList()",
                 "addPrograme(file:///usr/bin/curl)", "getProcessInfoList()"])
    }

    function test_delete_badge_and_add_tile() {
        open({ getProcessInfoList: programs })
        showPage()
        var first = cell(0)
        var badge = find("programDeleteBadge", first)
        verify(!badge.visible)
        var tile = find("programTileArea", first)
        mouseMove(tile, 25, 25)
        tryCompare(badge, "visible", true)
        compare(tile.cursorShape, Qt.PointingHandCursor)
        Controller.clearCalls()
        Controller.script({ getProcessInfoList: programs.slice(1) })
        mouseClick(badge, 8, 8)
        compare(Controller.callsOf(["delPrograme", "getProcessInfoList"]),
                ["delPrograme(firefox)", "getProcessInfoList()"])
        tryCompare(find("programGrid"), "count", 2)
        // The add tile has no badge and no hand.
        var add = cell(1)
        compare(add.objectName, "programCell_add")
        mouseMove(find("programTileArea", add), 25, 25)
        wait(50)
        verify(!find("programDeleteBadge", add).visible)
        compare(find("programTileArea", add).cursorShape, Qt.ArrowCursor)
    }

    function test_stop_button_and_bound_ip() {
        open({ getProcessInfoList: programs })
        showPage()
        Controller.bindPortForProgramProxyStatus(true, "203.0.113.7")
        compare(find("programIpText").text, "203.0.113.7")
        Controller.clearCalls()
        mouseClick(find("stopProcessesProxyBtn"))
        compare(Controller.callsOf(["stopProgramProxy"]), ["stopProgramProxy()"])
        compare(find("programIpText").text, "")
        Controller.bindPortForProgramProxyStatus(true, "<b>x</b>")
        compare(find("programIpText").textFormat, Text.PlainText)
        win.clearProgramIp()
        compare(find("programIpText").text, "")
    }

    function test_clearing_browsers_waits_for_the_confirmation() {
        open()
        showPage()
        find("clearBrowserInfoBtn").clicked()
        verify(find("clearBrowserConfirm").visible)
        mouseClick(find("clearBrowserCancelBtn"))
        verify(!find("clearBrowserConfirm").visible)
        compare(Controller.callsOf(["clearBrowserCache"]), [])
        find("clearBrowserInfoBtn").clicked()
        mouseClick(find("clearBrowserOkBtn"))
        compare(Controller.callsOf(["clearBrowserCache"]), ["clearBrowserCache(true,true,true,true)"])
    }

    function test_start_outcome_shows_only_the_fixed_tips_data() {
        return [
            { tag: "success", status: true, tip: "proxy start success!" },
            { tag: "failure", status: false, tip: "proxy start fail!" }
        ]
    }
    function test_start_outcome_shows_only_the_fixed_tips(data) {
        open()
        Controller.proxyClientMessage(data.status, "the engine's own words")
        compare(find("tipsText").text, data.tip)
        compare(find("tipsRect").opacity, 1)
        Controller.sendLocalPort("10300")
        compare(Controller.callList(), [])
    }

    function test_engine_status_asks_for_the_socks5_lines() {
        open()
        Controller.sendServerStatus(false, "down")
        compare(Controller.callsOf(["getLineList"]), [])
        Controller.sendServerStatus(true, "")
        compare(Controller.callsOf(["getLineList"]), ["getLineList(,,,,,,,100)"])
    }
}
