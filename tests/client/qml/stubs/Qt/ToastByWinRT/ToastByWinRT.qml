import QtQml 2.15

// Records the system notifications a page raises.
QtObject {
    property var sent: []
    function sendToast(title, text) { sent = sent.concat([[title, text]]) }
}
