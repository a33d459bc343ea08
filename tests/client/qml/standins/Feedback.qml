import QtQuick 2.15

// Stands in for the feedback dialog: it shows the message dialog in a loader of its own.
Item {
    objectName: "FeedbackStandin"
    anchors.fill: parent
    Loader {
        id: loaderFeedbackId
        objectName: "loaderFeedback"
        anchors.fill: parent
    }
}
