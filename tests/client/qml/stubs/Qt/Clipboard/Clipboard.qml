import QtQml 2.15
import "../Controller/log.js" as Log

// Stands in for the clipboard: a copy shows among the controller stub's calls, in their order.
QtObject {
    function setText(text) { Log.calls.push("Clipboard.setText(" + text + ")") }
}
