import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtGraphicalEffects 1.15
import Qt.Controller 1.0
import Qt.Clipboard 1.0
import "controls"

// The feedback dialog: a category, an e-mail address, a description and up to three pictures
// of at most 1 MiB each, sent to the service. Its own messages open inside it, in
// loaderFeedbackId, so that closing them returns to the form.
Item {
    id: root
    objectName: "feedbackDialog"
    anchors.fill: parent

    readonly property int maxPictures: 3
    readonly property int maxPictureBytes: 1048576
    property int categoryId: 0
    property var pictures: []

    function close() { loader2Id.source = "" }
    // Escape closes the message over the form first, then the form.
    function closeTop() {
        if (loaderFeedbackId.item)
            loaderFeedbackId.source = ""
        else
            close()
    }
    function langIndex() { return langComboxId.comboxIndex }
    function innerTips(text) {
        mainWindow.tips = text
        loaderFeedbackId.setSource("qrc:/Tips.qml", { feedback: true })
    }
    function outerTips(text) {
        mainWindow.tips = text
        loader2Id.source = "qrc:/Tips.qml"
    }
    function emailLooksWhole(text) { return text.indexOf("@") >= 0 && text.indexOf(".") >= 0 }

    // The files the user chose, as file URLs: all of them or none when they would make more
    // than three; each one alone refused when it is larger than 1 MiB.
    function addPictures(urls) {
        var chosen = []
        for (var i = 0; i < urls.length; ++i)
            chosen.push("" + urls[i])
        if (chosen.length + pictures.length > maxPictures) {
            innerTips(qsTr("You have uploaded more than 3 pictures."))
            return
        }
        var held = pictures.slice()
        for (var j = 0; j < chosen.length; ++j) {
            if (Controller.getFileSize(chosen[j]) > maxPictureBytes) {
                innerTips(qsTr("If the image size exceeds 1MB, please re-select the image."))
                continue
            }
            held.push(chosen[j])
        }
        pictures = held
    }
    function removePicture(slot) {
        var held = pictures.slice()
        held.splice(slot, 1)
        pictures = held
    }
    function submit() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        var email = emailFieldId.text
        var problem = problemFieldId.text
        if (categoryId === 0 || email === "" || problem === "" || !emailLooksWhole(email)) {
            innerTips(qsTr("Please select fill catory,email,problem!"))
            return
        }
        Controller.getSuggestionBoxReq(email, "" + categoryId, problem, pictures)
    }
    function copyAddress() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        clipboardId.setText(Controller.getSupportEmail())
    }

    Component.onCompleted: {
        var entries = Controller.getSuggestTypeList(langIndex())
        categoryBoxId.model = entries
        if (entries.length > 0)
            categoryBoxId.currentText = entries[0]
        categoryId = categoryBoxId.currentText === "" ? 0
                   : Controller.getSuggestTypeId(langIndex(), categoryBoxId.currentText)
        Controller.getSuggestionTypeReq()
        qmlLanguage.setLanguage(langComboxId.comboxIndex)
    }

    Clipboard { id: clipboardId }

    WindowDragArea {}

    // Made when first asked for: the dialog is a window of its own.
    Component {
        id: fileDialogComponent
        FileDialog {
            title: qsTr("Choose Images")
            folder: shortcuts.pictures
            selectMultiple: true
            nameFilters: [qsTr("Image Files (*.jpg *.png)")]
            onAccepted: root.addPictures(fileUrls)
        }
    }
    property var fileDialog: null
    function chooseFiles() {
        if (fileDialog === null)
            fileDialog = fileDialogComponent.createObject(root)
        fileDialog.open()
    }

    DropShadow {
        anchors.fill: card
        source: card
        radius: 16
        samples: 16
        color: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.15)
    }
    Rectangle {
        id: card
        objectName: "feedbackCard"
        width: 640
        height: 750
        radius: 10
        color: "white"
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }

        Text {
            x: 24; y: 20
            text: qsTr("Feedback") + qmlLanguage.emptyString
            font.pixelSize: 18; font.bold: true
            color: "#222636"
        }
        Image {
            objectName: "feedbackClose"
            x: parent.width - width - 20; y: 20
            width: 20; height: 20
            source: "qrc:/image/close.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }

        Rectangle {
            id: formId
            x: 24; y: 56
            width: parent.width - 48; height: 540
            radius: 8
            border.color: "#EFF2F5"
            color: "white"

            Column {
                x: 20; y: 16
                width: parent.width - 40
                spacing: 8

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTr("Fill in the fields below and one of our support agents will personally get back to you very soon.") + qmlLanguage.emptyString
                    font.pixelSize: 12
                    color: "#7A858E"
                }
                Row {
                    spacing: 2
                    Text { text: "*"; color: "#ff5764"; font.pixelSize: 13 }
                    Text { text: qsTr("Category") + qmlLanguage.emptyString; font.pixelSize: 13; color: "#222636" }
                }
                DTCombox3 {
                    id: categoryBoxId
                    objectName: "feedbackCategory"
                    z: 10
                    width: parent.width; height: 36
                    editEnbale: false
                    editClick: true
                    textSize: 13
                    placeholderText: qsTr("Optimization recommendations") + qmlLanguage.emptyString
                    popupHeight: Math.min(200, 40 * count)
                    onSelected: root.categoryId = Controller.getSuggestTypeId(root.langIndex(), text)
                }
                Row {
                    spacing: 2
                    Text { text: "*"; color: "#ff5764"; font.pixelSize: 13 }
                    Text { text: qsTr("Your email ") + qmlLanguage.emptyString; font.pixelSize: 13; color: "#222636" }
                }
                DTLineEditNormal {
                    id: emailFieldId
                    objectName: "feedbackEmail"
                    width: parent.width; height: 36
                    pixelSize: 13
                    placeholderText: qsTr("Enter your email") + qmlLanguage.emptyString
                    // Dots and plus signs are allowed before the "@"; the domain's dots are dots.
                    validator: RegExpValidator { regExp: /^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9_-]+(\.[a-zA-Z0-9_-]+)+$/ }
                    color: root.emailLooksWhole(text) ? "#222636" : "#ff5764"
                }
                Row {
                    spacing: 2
                    Text { text: "*"; color: "#ff5764"; font.pixelSize: 13 }
                    Text { text: qsTr("What's the problem?") + qmlLanguage.emptyString; font.pixelSize: 13; color: "#222636" }
                }
                ScrollView {
                    id: problemScrollId
                    width: parent.width; height: 130
                    clip: true
                    TextArea {
                        id: problemFieldId
                        objectName: "feedbackProblem"
                        // As wide as the view: an empty field is only as wide as its placeholder's
                        // shorter line otherwise, and the placeholder wraps there.
                        width: problemScrollId.availableWidth
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        font.pixelSize: 13
                        color: "#222636"
                        placeholderText: qsTr("Please write down your problems and suggestions for\nthis product...") + qmlLanguage.emptyString
                        background: Rectangle { color: "#f9fbfd"; radius: 8; border.color: problemFieldId.activeFocus ? "#3c7fff" : "#f9fbfd" }
                    }
                }
                Text {
                    text: qsTr("Add picture(Upload up to 3)") + qmlLanguage.emptyString
                    font.pixelSize: 13
                    color: "#222636"
                }
                Row {
                    spacing: 12
                    Rectangle {
                        objectName: "feedbackAddPicture"
                        width: 100; height: 100
                        radius: 8
                        color: "#F6F8FC"
                        border.color: "#E0E2E8"
                        Image { anchors.centerIn: parent; width: 24; height: 24; source: "qrc:/image/icon_addpic.png" }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.chooseFiles()
                        }
                    }
                    Repeater {
                        model: root.maxPictures
                        delegate: Rectangle {
                            objectName: "feedbackSlot_" + index
                            property string picture: index < root.pictures.length ? root.pictures[index] : ""
                            width: 100; height: 100
                            radius: 8
                            color: "#F6F8FC"
                            border.color: "#EFF2F5"
                            Image {
                                anchors.fill: parent
                                anchors.margins: 4
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                source: parent.picture
                            }
                            Image {
                                objectName: "feedbackRemove_" + index
                                visible: parent.picture !== ""
                                x: parent.width - width + 6; y: -6
                                width: 20; height: 20
                                source: "qrc:/image/close.png"
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.removePicture(index)
                                }
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTr("Only jpg/png format images are supported, and the image size cannot exceed 1M.") + qmlLanguage.emptyString
                    font.pixelSize: 12
                    color: "#97ACC8"
                }
            }
        }

        Row {
            x: 24; y: 612
            spacing: 8
            Text {
                text: qsTr("Connect us") + qmlLanguage.emptyString
                font.pixelSize: 13
                color: "#222636"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "feedbackAddress"
                text: Controller.getSupportEmail()
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "#166EFF"
                anchors.verticalCenter: parent.verticalCenter
            }
            DTNorButton {
                objectName: "feedbackCopy"
                width: 60; height: 26
                radius: 13
                color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                btText: qsTr("Copy") + qmlLanguage.emptyString
                textColor: "#166eff"; pixelSize: 12
                onClicked: root.copyAddress()
            }
        }
        Row {
            y: parent.height - 72
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            DTNorButton {
                objectName: "feedbackSubmit"
                width: 140; height: 40
                radius: 20
                color: "#166EFF"; buttonColor: "#166EFF"; borderColor: "transparent"
                btText: qsTr("Submit") + qmlLanguage.emptyString
                textColor: "white"; bold: true; pixelSize: 14
                onClicked: root.submit()
            }
            DTNorButton {
                objectName: "feedbackCancel"
                width: 140; height: 40
                radius: 20
                color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                btText: qsTr("Cancel") + qmlLanguage.emptyString
                textColor: "#166eff"; bold: true; pixelSize: 14
                onClicked: root.close()
            }
        }
    }

    Loader {
        id: loaderFeedbackId
        objectName: "loaderFeedback"
        anchors.fill: parent
        z: 10
    }

    Connections {
        target: Controller
        function onGetSuggestTypeStatus(status, message) {
            if (status)
                categoryBoxId.model = Controller.getSuggestTypeList(root.langIndex())
            else
                root.outerTips(message)
        }
        function onGetSuggestBoxStatus(status, message) {
            if (status) {
                mainWindow.showToast(qsTr("feedback success!"), false)
                root.close()
            } else {
                root.outerTips(message)
            }
        }
    }
}
