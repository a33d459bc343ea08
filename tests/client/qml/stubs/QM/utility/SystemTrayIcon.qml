import QtQuick 2.15

// The tray icon of the pages' Qt Quick tests; available says whether a tray "exists".
Item {
    property url icon
    property string toolTip
    property var menu: null
    property bool available: true
    signal triggered()
    function isAvailable() { return available }
}
