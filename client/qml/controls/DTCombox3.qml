import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15

// A selector with a typing field: the field shows the chosen entry, the popup lists the entries.
Control {
    id: root
    implicitWidth: 192
    implicitHeight: 30

    property color backColor: "transparent"
    property color fillColor: "white"
    property color borderColor: "#E0E2E8"
    property int backRadius: 8
    property color selectFillColor: "#F0F4FC"
    property string placeholderText: "random"
    property var model: []
    readonly property int count: model ? (model.length !== undefined ? model.length : (model.count || 0)) : 0
    property int comboxIndex: 0
    property alias popup: popupId
    property alias currentText: field.text
    property int textSize: 14
    property bool editEnbale: true
    property bool editClick: true
    property int popupHeight: 300
    property bool acrossArea: false
    property bool suffixFlag: false
    property alias popupVisible: popupId.visible
    property bool isSelecting: false
    property bool addEmptyButton: false
    property alias validator: field.validator

    signal comboxTextChanged(string text)
    signal selected(string text)

    // The translation context of entries that are the controller's values (bind types): they are
    // shown in the chosen language, the value itself stays what the model holds.
    property string valueContext: ""
    function entryText(entry) {
        if (valueContext !== "")
            return qmlLanguage.translateValue(valueContext, "" + entry)
        if (!suffixFlag)
            return "" + entry
        return "" + entry + " " + (("" + entry) === "1" ? qsTr("Day") : qsTr("Days"))
    }

    background: Rectangle {
        color: root.selectFillColor
        radius: 8
        border.width: 1
        border.color: field.activeFocus ? "#3c7fff" : root.borderColor
    }

    TextField {
        id: field
        x: 9
        width: root.width - root.height
        height: root.height
        enabled: root.editEnbale
        color: "#333333"
        font.pixelSize: 12
        selectionColor: "#3c7fff"
        selectByMouse: true
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        background: Item {}
        placeholderText: ""
        onTextChanged: root.comboxTextChanged(text)
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text === "" && !field.activeFocus
            text: root.placeholderText
            color: "#b7c2cc"
            font.pixelSize: 12
        }
    }

    Image {
        id: arrow
        visible: root.count > 0
        anchors.right: parent.right
        anchors.rightMargin: (root.height - 12) / 2
        anchors.verticalCenter: parent.verticalCenter
        source: area.containsMouse ? "qrc:/image/btn_xialajiantou_s.png" : "qrc:/image/btn_xialajiantou_n.png"
    }

    MouseArea {
        id: area
        x: root.editClick ? 0 : root.width - root.height
        width: root.editClick ? root.width : root.height
        height: root.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (root.count > 0)
                popupId.open()
            field.enabled = true
            field.forceActiveFocus()
        }
        // Typing goes to the field while the mouse is over it.
        onEntered: field.enabled = true
        onExited: field.enabled = root.editEnbale && field.activeFocus
        propagateComposedEvents: true
    }

    Popup {
        id: popupId
        y: root.height + 5
        width: root.width
        height: root.popupHeight + (root.addEmptyButton ? 32 : 0)
        padding: 0
        background: Item {
            RectangularGlow {
                visible: !root.acrossArea
                anchors.fill: parent
                glowRadius: 8
                spread: 0.5
                color: "#F5F5F5"
                cornerRadius: root.backRadius + glowRadius
            }
            Rectangle {
                anchors.fill: parent
                color: root.fillColor
                radius: root.acrossArea ? 0 : root.backRadius
                border.width: root.acrossArea ? 1 : 0
                border.color: root.borderColor
            }
        }
        contentItem: Item {
            ListView {
                id: list
                width: parent.width
                height: root.popupHeight
                clip: true
                model: root.model
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    width: list.width
                    height: 32
                    color: rowArea.containsMouse ? root.selectFillColor : root.fillColor
                    radius: root.acrossArea ? 0 : root.backRadius
                    Text {
                        x: 16
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        // Entries are areas, ISP names and the user's own addresses: never markup.
                        textFormat: Text.PlainText
                        font.pixelSize: root.textSize
                        color: rowArea.containsMouse ? "#3c7fff" : "#222636"
                        text: root.entryText(modelData)
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            root.isSelecting = true
                            root.comboxIndex = index
                            popupId.close()
                            field.text = root.entryText(modelData)
                            root.isSelecting = false
                            root.selected(field.text)
                        }
                    }
                }
            }
            Text {
                visible: root.addEmptyButton
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                text: qsTr("Empty")
                font.underline: true
                font.pixelSize: 12
                color: "#3c7fff"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        root.model = []
                        popupId.close()
                    }
                }
            }
        }
    }
}
