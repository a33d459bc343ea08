import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// What the page tests share: the real main window against the controller stub, opened and
// started up, and finding and clicking its items by object name.
TestCase {
    property var win: null

    function open(returns) {
        Controller.reset()
        Controller.script(returns || {})
        var component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win !== null)
        tryCompare(win, "visible", true)
        waitForRendering(win.contentItem)
        Controller.uiFinished()
        compare(win.qmlStatus, 1)
        Controller.clearCalls()
    }
    function cleanup() {
        if (win)
            win.destroy()
        win = null
        wait(0)
    }
    // Delegates of views and repeaters are no object children of the window: the visual tree
    // holds them.
    function findVisual(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var lists = [item.children || []]
        if (item.contentItem && item.contentItem !== item)
            lists.push([item.contentItem])
        for (var l = 0; l < lists.length; ++l)
            for (var i = 0; i < lists[l].length; ++i) {
                var found = findVisual(lists[l][i], name)
                if (found)
                    return found
            }
        return null
    }
    function find(name) {
        var item = findChild(win, name) || findVisual(win.contentItem, name)
        verify(item !== null, "no object named " + name)
        return item
    }
    function clickOn(name) {
        // Let positioners place what the last step showed or hid.
        wait(20)
        var item = find(name)
        verify(item.visible, name + " is hidden")
        mouseClick(item, item.width / 2, item.height / 2)
    }
    function typeInto(name, text) {
        clickOn(name)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function fieldText(name) {
        return find(name).text
    }
    // The language the header's selector shows and the pages use.
    function chooseLanguage(index) {
        var language = find("selectLangRect")
        language.comboxIndex = index
        language.currentText = language.model[index]
        qmlLanguage.setLanguage(index)
    }
    // The window as drawn, kept beside the desktop tests' pictures.
    function picture(name) {
        var saved = false
        verify(win.contentItem.grabToImage(function(result) { saved = result.saveToFile(guiArtefacts + "/" + name) }))
        tryVerify(function() { return saved }, 5000, name + " saved")
    }
    function dialog() {
        return "" + find("loader2").source
    }
    function toast() {
        return find("tipsText").text
    }
}
