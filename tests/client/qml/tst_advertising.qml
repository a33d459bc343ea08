import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The advertisement carousels of the real main window against the stub: the start-up overlay
// (kind 1) and the side panel (kind 2), shown from the fake service's own pictures.
PageCase {
    name: "Advertising"

    // Pictures that exist on disk, as the start-up download leaves them.
    function picturePath(name) {
        return ("" + Qt.resolvedUrl("../../fakes/pictures/" + name)).replace(/^file:\/\//, "")
    }
    readonly property var startPictures: [picturePath("ad_welcome.png"), picturePath("ad_static.jpg")]
    readonly property var sidePictures: [picturePath("side_speed.png"), picturePath("side_support.jpg"),
                                         picturePath("ad_welcome.png")]
    function links(kind, index) { return "https://www.example.com/ad/" + kind + "/" + index }
    function withPictures(start, side) {
        return {
            "getclientSourceImgDownSuccList:1": start,
            "getclientSourceImgDownSuccList:2": side,
            searchClientSourceImgUrl: links
        }
    }
    function overlay() { return find("startAdvertising") }
    function inside(owner, name) {
        var item = findChild(find(owner), name)
        verify(item !== null, "no " + name + " in " + owner)
        return item
    }
    function carousel(owner) { return inside(owner, "advertising") }
    function clickItem(item) {
        wait(20)
        verify(item.visible)
        mouseClick(item, item.width / 2, item.height / 2)
    }
    // Clicks at the centre of the window: under the overlay's dark layer, the feedback link.
    function clickFeedbackLink() {
        var link = find("sideLink_feedback")
        var at = link.mapToItem(win.contentItem, link.width / 2, link.height / 2)
        mouseClick(win.contentItem, at.x, at.y)
    }
    function shownPicture(owner) {
        var view = carousel(owner)
        var shown = []
        for (var i = 0; i < view.count; ++i)
            if (inside(owner, "advertisingPicture_" + i).visible)
                shown.push(i)
        return shown
    }

    // ---- the carousel ----

    function test_carousel_turns_and_dots_pick() {
        open(withPictures([], sidePictures))
        var view = carousel("sideAdvertising")
        verify(view.visible)
        compare([view.imgType, view.switchSize, view.count, view.imgIndex], [2, 10, 3, 0])
        compare(shownPicture("sideAdvertising"), [0])
        for (var i = 0; i < 3; ++i) {
            var dot = inside("sideAdvertising", "advertisingDot_" + i)
            compare([dot.width, dot.height], [10, 10])
        }
        // Every picture loads from its file.
        for (var p = 0; p < 3; ++p)
            tryCompare(inside("sideAdvertising", "advertisingPicture_" + p), "status", Image.Ready)
        // The turn: 3500 ms to the next picture, after the last back to the first. A pick
        // starts it afresh.
        clickItem(inside("sideAdvertising", "advertisingDot_0"))
        var started = Date.now()
        tryCompare(view, "imgIndex", 1, 5000)
        verify(Date.now() - started >= 3000, "turned after " + (Date.now() - started) + " ms")
        clickItem(inside("sideAdvertising", "advertisingDot_2"))
        compare(view.imgIndex, 2)
        compare(shownPicture("sideAdvertising"), [2])
        // A pick starts the turn afresh: the picked picture stays its whole time.
        wait(2000)
        compare(view.imgIndex, 2)
        tryCompare(view, "imgIndex", 0, 3000)
        compare(shownPicture("sideAdvertising"), [0])
    }

    function test_carousel_hides_without_pictures_data() {
        return [
            { tag: "none of either kind", start: [], side: [], overlay: false, panel: false },
            { tag: "start-up pictures only", start: ["a"], side: [], overlay: true, panel: false },
            { tag: "side pictures only", start: [], side: ["b"], overlay: false, panel: true }
        ]
    }
    function test_carousel_hides_without_pictures(data) {
        var real = { a: startPictures[0], b: sidePictures[0] }
        open(withPictures(data.start.map(function(k) { return real[k] }), data.side.map(function(k) { return real[k] })))
        compare(overlay().visible, data.overlay)
        compare(find("wholeBlackRect").visible, data.overlay)
        compare(carousel("startAdvertising").visible, data.overlay)
        compare(carousel("sideAdvertising").visible, data.panel)
        // The side panel keeps its room: the links under it stay where they are.
        compare(find("sideAdvertising").height, 96)
        compare(find("sideLink_website").y, 96 + 50)
    }

    // ---- the start-up overlay ----

    function test_overlay_geometry() {
        open(withPictures(startPictures, []))
        var box = overlay()
        compare([box.width, box.height], [440, 440])
        var at = box.mapToItem(win.contentItem, 0, 0)
        compare([at.x, at.y], [(win.width - 440) / 2, (win.height - 440) / 2])
        verify(box.z > find("loader2").z)
        compare(carousel("startAdvertising").switchSize, 15)
        verify(win.advertisingShown)
    }

    function test_overlay_clicks_data() {
        return [
            { tag: "the picture opens its link", target: "advertisingPicture", dot: -1,
              opened: ["searchClientSourceImgUrl(1,0)", "jumpUrl(https://www.example.com/ad/1/0)"] },
            { tag: "the picture on show after a pick", target: "advertisingPicture", dot: 1,
              opened: ["searchClientSourceImgUrl(1,1)", "jumpUrl(https://www.example.com/ad/1/1)"] },
            { tag: "the close button opens nothing", target: "startAdvertisingClose", dot: -1, opened: [] }
        ]
    }
    function test_overlay_clicks(data) {
        open(withPictures(startPictures, []))
        verify(overlay().visible)
        // The dark layer takes every click beside the overlay.
        clickFeedbackLink()
        compare(dialog(), "")
        verify(overlay().visible)
        if (data.dot >= 0)
            clickItem(inside("startAdvertising", "advertisingDot_" + data.dot))
        Controller.clearCalls()
        clickItem(data.target === "startAdvertisingClose" ? find(data.target) : inside("startAdvertising", data.target))
        compare(Controller.callsOf(["searchClientSourceImgUrl", "jumpUrl"]), data.opened)
        verify(!overlay().visible)
        verify(!find("wholeBlackRect").visible)
        verify(find("bgRect").enabled)
        // The window takes clicks again.
        clickFeedbackLink()
        compare(dialog(), "qrc:/Feedback.qml")
    }

    function test_overlay_under_a_dialog_keeps_the_dark_layer() {
        open(withPictures(startPictures, []))
        win.loadComponent("qrc:/Tips.qml")
        tryCompare(find("loader2"), "status", Loader.Ready)
        find("loader2").source = ""
        // The dialog went, the advertisement is still up: the layer stays.
        verify(find("wholeBlackRect").visible)
        clickItem(find("startAdvertisingClose"))
        verify(!find("wholeBlackRect").visible)
    }

    // ---- the side panel ----

    function test_side_panel_clicks_data() {
        return [
            { tag: "first picture", pictures: 3, dot: -1, link: "https://www.example.com/ad/2/0",
              opened: ["searchClientSourceImgUrl(2,0)", "jumpUrl(https://www.example.com/ad/2/0)"] },
            { tag: "picked picture", pictures: 3, dot: 2, link: "https://www.example.com/ad/2/2",
              opened: ["searchClientSourceImgUrl(2,2)", "jumpUrl(https://www.example.com/ad/2/2)"] },
            { tag: "a picture without a link", pictures: 3, dot: -1, link: "",
              opened: ["searchClientSourceImgUrl(2,0)"] },
            { tag: "no picture", pictures: 0, dot: -1, link: "", opened: [] }
        ]
    }
    function test_side_panel_clicks(data) {
        var returns = withPictures([], sidePictures.slice(0, data.pictures))
        if (data.link === "")
            returns.searchClientSourceImgUrl = ""
        open(returns)
        if (data.dot >= 0)
            clickItem(inside("sideAdvertising", "advertisingDot_" + data.dot))
        Controller.clearCalls()
        var panel = find("sideAdvertising")
        mouseClick(panel, panel.width / 2, 30)
        compare(Controller.callsOf(["searchClientSourceImgUrl", "jumpUrl"]), data.opened)
        // The panel stays.
        compare(carousel("sideAdvertising").visible, data.pictures > 0)
    }

    function test_screenshots_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_screenshots(data) {
        open(withPictures(startPictures, sidePictures))
        chooseLanguage(data.index)
        for (var p = 0; p < 2; ++p)
            tryCompare(inside("startAdvertising", "advertisingPicture_" + p), "status", Image.Ready)
        waitForRendering(win.contentItem)
        picture("pages-advertising-" + data.tag + ".png")
        chooseLanguage(0)
    }
}
