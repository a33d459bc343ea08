import QtQuick 2.15

// Stands in for the proxy-check result dialog, which its feature brings, so the port chooser's
// tests can open it.
Item {
    objectName: "CheckIpProxyStateListStandin"
    anchors.fill: parent
}
