import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The settings page in the real main window, against the stub.
PageCase {
    name: "Settings"

    function openSettings(returns) {
        open(returns)
        clickOn("settingBtn")
        verify(find("settingsPage").visible)
    }

    function test_fields_data() {
        return [
            { tag: "begin holds the range start", field: "beginPortEdit", typed: "", text: "50000" },
            { tag: "number holds the count", field: "portNumberEdit", typed: "", text: "100" },
            { tag: "begin above 65535 refused", field: "beginPortEdit", typed: "70000", text: "7000" },
            { tag: "begin still short stays as typed", field: "beginPortEdit", typed: "10", text: "10" },
            { tag: "begin 65535", field: "beginPortEdit", typed: "65535", text: "65535" },
            { tag: "number 500", field: "portNumberEdit", typed: "500", text: "500" },
            { tag: "number 501 refused", field: "portNumberEdit", typed: "501", text: "50" },
            { tag: "number with leading zeros", field: "portNumberEdit", typed: "050", text: "050" },
            { tag: "number of four digits refused", field: "portNumberEdit", typed: "0050", text: "005" },
            { tag: "number 0", field: "portNumberEdit", typed: "0", text: "0" },
            { tag: "letters refused", field: "portNumberEdit", typed: "1a2", text: "12" }
        ]
    }
    function test_fields(data) {
        openSettings()
        if (data.typed !== "") {
            find(data.field).text = ""
            typeInto(data.field, data.typed)
        }
        compare(fieldText(data.field), data.text)
    }

    function test_engine_stopped_only_tips() {
        openSettings({ getIsStart: false })
        typeInto("portNumberEdit", "7")
        clickOn("usedBtn")
        compare(toast(), "Please start the proxy first!")
        compare(Controller.callsOf(["setPortNumStr", "getPortRange"]), [])
        compare(find("rangeReport").text, "")
        compare(win.rowMenuRangeText, "")
    }

    function test_engine_running_reports_and_sets_the_menu_entry() {
        openSettings({ getIsStart: true, setPortNumStr: "Port 50000 can be used \n\n1 port can be used \n0 port occupied",
                       getPortRange: "50000-50000" })
        find("portNumberEdit").text = ""
        typeInto("portNumberEdit", "1")
        find("beginPortEdit").text = ""
        // An incomplete begin reaches the range change as typed.
        typeInto("beginPortEdit", "10")
        clickOn("usedBtn")
        compare(Controller.callsOf(["setPortNumStr", "getPortRange"]), ["setPortNumStr(10,1)", "getPortRange()"])
        compare(find("rangeReport").text, "Port 50000 can be used \n\n1 port can be used \n0 port occupied")
        compare(win.rowMenuRangeText, "Forword 50000-50000")
        // The fields keep what was typed.
        compare(fieldText("beginPortEdit"), "10")
        compare(toast(), "")
    }
}
