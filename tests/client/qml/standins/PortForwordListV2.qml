import QtQuick 2.15

// Stands in for the PortForwordListV2 dialog, which its feature brings, so the frame's tests can open it.
Item {
    objectName: "PortForwordListV2Standin"
    anchors.fill: parent
}
