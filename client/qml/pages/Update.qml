import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.UpdateInfo 1.0
import "controls"

// The update dialog, in the main window's second loader: the offer and its release notes, the
// download's progress, and the hand-over of the verified package to the desktop's installer.
// A package that cannot be handed over, or a download that fails, is said so; the dialog can
// then be left unless the update is forced.
Item {
    id: root
    objectName: "updateDialog"
    anchors.fill: parent

    property bool downloading: false

    function close() { loader3Id.source = "" }
    // The whole-number percentage of a progress report; -1 while the size is not known.
    function percentOf(current, total) {
        if (!(total > 0))
            return -1
        return Math.round(Math.min(current, total) / total * 100)
    }
    function start() {
        Controller.stopProxy()
        downloading = true
        updateBtnId.visible = false
        cancelBtnId.visible = false
        Controller.downloadUpdateFile(UpdateInfo.getDownUrl())
    }
    // The dialog says what failed. An optional update ends the download's state and leaves
    // "Cancel" as its one way out; a forced one cannot be refused, so its dialog keeps the
    // progress bar and offers no button.
    // The translation is installed only while the language is applied: the text is bound, so
    // applying it again shows it in the chosen language.
    function failed(textOf) {
        var forced = UpdateInfo.getForceUpate()
        downloading = forced
        textAreaId.text = Qt.binding(function() { return textOf() + qmlLanguage.emptyString })
        updateBtnId.visible = false
        cancelBtnId.visible = !forced
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    Component.onCompleted: {
        textAreaId.text = UpdateInfo.getIsNeedUpdate() ? UpdateInfo.getDesc()
                                                        : "The ORVANET you are currently using is the lastest version"
        if (UpdateInfo.getForceUpate())
            cancelBtnId.visible = false
        if (!UpdateInfo.getIsNeedUpdate())
            updateBtnId.visible = false
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    WindowDragArea {}

    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.15)
    }
    Rectangle {
        id: card
        objectName: "updateCard"
        width: 480
        height: 380
        radius: 10
        color: "white"
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }

        Text {
            x: 24; y: 22
            text: qsTr("Update") + qmlLanguage.emptyString
            font.pixelSize: 18; font.bold: true
            color: "#222636"
        }
        Image {
            visible: false
            x: parent.width - width - 20; y: 22
            width: 20; height: 20
            source: "qrc:/image/close.png"
        }
        Item {
            objectName: "updateProgress"
            visible: root.downloading
            x: 24; y: 60
            width: parent.width - 48; height: 20
            Rectangle {
                id: barBackId
                width: parent.width - 56; height: 8
                radius: 4
                anchors.verticalCenter: parent.verticalCenter
                color: "#E7EFFD"
                Rectangle {
                    id: barId
                    objectName: "updateBar"
                    property real fraction: 0
                    width: parent.width * fraction; height: parent.height
                    radius: 4
                    color: "#166EFF"
                }
            }
            Text {
                id: percentTextId
                objectName: "updatePercent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 12
                color: "#166EFF"
            }
        }
        ScrollView {
            x: 24; y: 92
            width: parent.width - 48; height: 210
            clip: true
            TextArea {
                id: textAreaId
                objectName: "updateText"
                readOnly: true
                wrapMode: TextEdit.Wrap
                // Release notes come from the service: shown as they are, never as markup.
                textFormat: TextEdit.PlainText
                font.pixelSize: 13
                color: "#333333"
                background: Rectangle { color: "#F6F8FC"; radius: 6 }
            }
        }
        Row {
            y: parent.height - 60
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            DTNorButton {
                id: updateBtnId
                objectName: "updateBtn"
                width: 120; height: 36
                radius: 18
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: qsTr("Update") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: root.start()
            }
            DTNorButton {
                id: cancelBtnId
                objectName: "updateCancel"
                width: 120; height: 36
                radius: 18
                color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                btText: qsTr("Cancel") + qmlLanguage.emptyString
                textColor: "#166eff"; bold: true; pixelSize: 14
                onClicked: root.close()
            }
        }
    }

    Connections {
        target: Controller
        function onSendDownloadUpdatePraProgress(currentValue, maxValue) {
            var percent = root.percentOf(currentValue, maxValue)
            if (percent < 0)
                return
            barId.fraction = percent / 100
            percentTextId.text = percent + "%"
        }
        function onSendDownloadFileSuccess() {
            if (Controller.runProgrameByName(Controller.getUpdateFileName()))
                Qt.quit()
            else
                root.failed(function() { return qsTr("The update package could not be handed to the installer.") })
        }
        function onSendDownloadFileFail(message) {
            root.failed(function() { return qsTranslate("Controller", message) })
        }
    }
}
