import QtQuick 2.15

// Stands in for the Login dialog, which its feature brings, so the frame's tests can open it.
Item {
    objectName: "LoginStandin"
    anchors.fill: parent
}
