import QtQml 2.15
import Qt.Controller 1.0

// Stands in for the clipboard: what a page puts there is recorded with the controller's calls.
QtObject {
    function setText(text) { Controller.record("Clipboard.setText", [text], undefined) }
}
