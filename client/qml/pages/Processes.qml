import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Qt.Controller 1.0
import "controls"

// The Processes page: the programs whose traffic the application proxy sends through the
// program port. The frame keeps the grid's model (mainWindow.programListModel) and reloads it
// from the controller after each change.
Item {
    id: root
    objectName: "processesPage"

    property alias programIp: programIpTextId.text

    function reload() {
        mainWindow.programListModel = Controller.getProcessInfoList()
    }
    function addFiles(urls) {
        for (var i = 0; i < urls.length; ++i) {
            console.log("dropped:", urls[i])
            Controller.addPrograme("" + urls[i])
            reload()
        }
    }
    function removeProgram(name) {
        console.log("删除进程")
        Controller.delPrograme(name)
        reload()
    }
    // Made on first use: the dialog keeps settings of its own.
    function openChooser() {
        var chooser = programChooserComponent.createObject(root)
        chooser.open()
    }

    // ---- the proxy IP bar ----
    Rectangle {
        id: ipBarId
        objectName: "programIpBar"
        x: 20; y: 0
        width: parent.width - 40; height: 56
        radius: 8
        color: "white"
        Image {
            id: programIconId
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/image/icon_program.png"
        }
        Text {
            anchors.left: programIconId.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("main", "Proxy IP Address") + qmlLanguage.emptyString
            font.pixelSize: 16
            font.bold: true
            color: "#1E2B3C"
        }
        Text {
            id: programIpTextId
            objectName: "programIpText"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font.pixelSize: 16
            color: "#166eff"
        }
    }

    // ---- the program grid ----
    Rectangle {
        id: panelId
        objectName: "programPanel"
        x: 20; y: 72
        width: parent.width - 40; height: 420
        radius: 8
        color: "white"
        Text {
            id: dragTextId
            x: 20; y: 18
            width: parent.width - 40
            text: qsTranslate("main", "Drag the .exe files of the applications to the list below that you are going to apply proxy :") + qmlLanguage.emptyString
            font.pixelSize: 14
            font.bold: true
            color: "#1E2B3C"
            elide: Text.ElideRight
        }
        Image {
            id: programBgId
            x: 20
            anchors.top: dragTextId.bottom
            anchors.topMargin: 16
            width: parent.width - 40
            height: parent.height - y - 20
            source: "qrc:/image/programBg.png"

            DropArea {
                id: dropAreaId
                objectName: "programDropArea"
                anchors.fill: parent
                onDropped: {
                    if (drop.hasUrls)
                        root.addFiles(drop.urls)
                }
                GridView {
                    id: programGridId
                    objectName: "programGrid"
                    anchors.fill: parent
                    anchors.margins: 12
                    clip: true
                    interactive: false
                    cellWidth: 80; cellHeight: 80
                    model: mainWindow.programListModel
                    delegate: Item {
                        id: cellId
                        objectName: "programCell_" + modelData.qName
                        width: 80; height: 80
                        readonly property bool isAdd: modelData.qId < 0
                        Rectangle {
                            id: tileId
                            objectName: "programTile"
                            width: 50; height: 50
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 4
                            radius: 8
                            color: "#F2F6FC"
                            clip: true
                            Image {
                                anchors.centerIn: parent
                                width: cellId.isAdd ? 50 : 28; height: width
                                source: cellId.isAdd
                                        ? (tileAreaId.containsMouse ? "qrc:/image/btn_add_proxy_s.png" : "qrc:/image/btn_add_proxy_n.png")
                                        : modelData.qImage
                            }
                            MouseArea {
                                id: tileAreaId
                                objectName: "programTileArea"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: cellId.isAdd ? Qt.ArrowCursor : Qt.PointingHandCursor
                                onClicked: if (modelData.qId === -1) root.openChooser()
                            }
                        }
                        Image {
                            objectName: "programDeleteBadge"
                            width: 16; height: 16
                            x: tileId.x + tileId.width - 10; y: tileId.y - 6
                            visible: !cellId.isAdd && (tileAreaId.containsMouse || badgeAreaId.containsMouse)
                            source: "qrc:/image/btn_delete.png"
                            MouseArea {
                                id: badgeAreaId
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.removeProgram(modelData.qName)
                            }
                        }
                        Text {
                            objectName: "programName"
                            anchors.top: tileId.bottom
                            anchors.topMargin: 6
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.qName
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: "#1E2B3C"
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    // ---- the buttons ----
    Row {
        x: 20; y: 508
        spacing: 16
        DTNorButton {
            objectName: "stopProcessesProxyBtn"
            width: 200; height: 40
            radius: 20
            color: "#FFEAEC"; buttonColor: "#FFEAEC"; borderColor: "transparent"
            btText: qsTranslate("main", "Stop Processes Proxy") + qmlLanguage.emptyString
            textColor: "#ff5764"; bold: true; pixelSize: 14
            onClicked: {
                Controller.stopProgramProxy()
                programIpTextId.text = ""
            }
        }
        DTNorButton {
            objectName: "goProxyListBtn"
            visible: false
            width: 160; height: 40
            radius: 20
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTranslate("main", "Go Proxy List") + qmlLanguage.emptyString
            textColor: "#166eff"; bold: true; pixelSize: 14
            onClicked: proxyListBtnId.checked = true
        }
        DTNorButton {
            objectName: "clearBrowserInfoBtn"
            visible: false
            width: 160; height: 40
            radius: 20
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTranslate("main", "Clear Browser Info") + qmlLanguage.emptyString
            textColor: "#166eff"; bold: true; pixelSize: 14
            // Clearing ends the listed browsers: the user says so first.
            onClicked: clearConfirmId.visible = true
        }
    }

    // ---- the confirmation before browsers are ended ----
    Rectangle {
        id: clearConfirmId
        objectName: "clearBrowserConfirm"
        visible: false
        anchors.centerIn: parent
        width: 420; height: 160
        radius: 8
        color: "white"
        border.color: "#C9D8F2"
        z: 5
        Text {
            x: 20; y: 24
            width: parent.width - 40
            wrapMode: Text.WordWrap
            text: qsTranslate("main", "The listed browsers will be closed and their caches cleared. Continue?") + qmlLanguage.emptyString
            font.pixelSize: 14
            color: "#1E2B3C"
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 12
            DTNorButton {
                objectName: "clearBrowserCancelBtn"
                width: 100; height: 36
                radius: 6
                color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                btText: qsTranslate("main", "Cancel") + qmlLanguage.emptyString
                textColor: "#166eff"; bold: true; pixelSize: 14
                onClicked: clearConfirmId.visible = false
            }
            DTNorButton {
                objectName: "clearBrowserOkBtn"
                width: 100; height: 36
                radius: 6
                color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                btText: qsTranslate("main", "OK") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: {
                    clearConfirmId.visible = false
                    Controller.clearBrowserCache(true, true, true, true)
                }
            }
        }
    }

    Component {
        id: programChooserComponent
        FileDialog {
            title: "Choose Program"
            folder: shortcuts.desktop
            selectExisting: true
            selectMultiple: false
            selectFolder: false
            nameFilters: [qsTranslate("main", "Applications") + " (*.desktop)", qsTranslate("main", "All files") + " (*)"]
            onAccepted: {
                console.log("choice exe:", fileUrl)
                Controller.addPrograme("" + fileUrl)
                root.reload()
                destroy()
            }
            onRejected: destroy()
        }
    }
}
