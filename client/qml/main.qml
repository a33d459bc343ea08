import QtQuick 2.15
import QtQuick.Window 2.15
import Qt.Controller 1.0

// The main window. The frame with its plan tabs, tray and dialogs comes in on top of this.
Window {
    id: mainWindow
    objectName: "mainWindow"
    width: 1200
    height: 760
    visible: true
    title: "Orvanet S5 Proxy " + Controller.getShowVersion()
}
