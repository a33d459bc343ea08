import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/controls"

// The shared controls on their own: what a click emits, what the combo box yields, what the
// switches do by themselves.
Item {
    id: stage
    width: 400
    height: 300

    DTNorButton { id: button; width: 100; height: 40; btText: "Go"; btMesg: "m" }
    AnimationButton { id: animated; x: 200 }
    DTSwitchButton { id: toggle; y: 60 }
    DTCombox3 { id: combo; y: 120; model: ["1", "7"]; suffixFlag: true }
    DTCombox3 { id: emptyCombo; y: 200; model: [] }
    // Where the platform cannot move windows itself (here, as on X without a window manager), the
    // drag moves the window by the pointer's steps.
    Item { id: dragStage; x: 300; y: 200; width: 100; height: 100; WindowDragArea { id: drag } }

    SignalSpy { id: clicks; target: button; signalName: "clicked" }
    SignalSpy { id: mesgs; target: button; signalName: "clickedWithMesg" }
    SignalSpy { id: animatedClicks; target: animated; signalName: "clicked" }
    SignalSpy { id: chosen; target: combo; signalName: "selected" }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_button_clicks_data() {
            return [
                { tag: "enabled", enabled: true, clicks: 1 },
                { tag: "disabled", enabled: false, clicks: 0 }
            ]
        }
        function test_button_clicks(data) {
            clicks.clear()
            mesgs.clear()
            button.enabled = data.enabled
            mouseClick(button)
            compare(clicks.count, data.clicks)
            compare(mesgs.count, data.clicks)
            if (data.clicks > 0)
                compare(mesgs.signalArguments[0][0], "m")
            button.enabled = true
        }

        function test_disabled_button_keeps_its_disabled_look_on_hover() {
            button.disableColor = "#cccccc"
            button.pressedColor = "#0000ff"
            button.enabled = false
            mouseMove(button, 10, 10)
            compare("" + button.color, "#cccccc")
            button.enabled = true
            compare("" + button.color, "#0000ff")
            mouseMove(stage, 390, 290)
        }

        function test_button_icon_follows_a_change_of_look_data() {
            return [
                { tag: "icon to text", from: "qrc:/image/icon_search.png", to: "" },
                { tag: "text to icon", from: "", to: "qrc:/image/icon_search.png" }
            ]
        }
        function test_button_icon_follows_a_change_of_look(data) {
            var icon = findChild(button, "buttonIcon")
            button.btIcon = data.from
            mouseMove(button, 10, 10)
            mouseMove(stage, 390, 290)
            compare("" + icon.source, data.from)
            button.btIcon = data.to
            compare("" + icon.source, data.to)
            compare(icon.visible, data.to !== "")
            button.btIcon = ""
        }

        function test_animation_button_only_reports_the_click() {
            animatedClicks.clear()
            mouseClick(animated)
            compare(animatedClicks.count, 1)
            compare(animated.switchState, false)
        }

        function test_switch_toggles() {
            var before = toggle.checked
            mouseClick(toggle)
            compare(toggle.checked, !before)
        }

        function test_combo_suffix_data() {
            return [
                { tag: "one day", row: 0, text: "1 Day" },
                { tag: "seven days", row: 1, text: "7 Days" }
            ]
        }
        function test_combo_suffix(data) {
            compare(combo.entryText(combo.model[data.row]), data.text)
        }

        function test_combo_choice() {
            chosen.clear()
            mouseClick(combo)
            verify(combo.popupVisible)
            // The second row of the popup, 5 pixels below the box.
            mouseClick(combo, 40, combo.height + 5 + 32 + 16)
            compare(chosen.count, 1)
            compare(combo.comboxIndex, 1)
            compare(combo.currentText, "7 Days")
            verify(!combo.popupVisible)
        }

        function test_drag_without_a_system_move_follows_the_pointer() {
            var window = drag.Window.window
            var start = Qt.point(window.x, window.y)
            mousePress(drag, 10, 10)
            mouseMove(drag, 40, 30)
            compare(Qt.point(window.x, window.y), Qt.point(start.x + 30, start.y + 20))
            mouseRelease(drag, 40, 30)
            window.x = start.x
            window.y = start.y
        }

        function test_empty_combo_opens_nothing() {
            mouseClick(emptyCombo)
            verify(!emptyCombo.popupVisible)
        }
    }
}
