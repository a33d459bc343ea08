import QtQuick 2.15

// Stands in for the renewal dialog: it shows the message dialog in a loader of its own.
Item {
    objectName: "RenewalStandin"
    anchors.fill: parent
    Loader {
        id: loaderRenewId
        objectName: "loaderRenew"
        anchors.fill: parent
    }
}
