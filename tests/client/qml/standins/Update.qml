import QtQuick 2.15

// Stands in for the Update dialog, which its feature brings, so the frame's tests can open it.
Item {
    objectName: "UpdateStandin"
    anchors.fill: parent
}
