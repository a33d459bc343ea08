import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.Controller 1.0
import Qt.Clipboard 1.0
import "../controls"

// The API page of the SOCKS5 (and residential) plan: a generator of the batch-bind link that the
// user's own programs call on the engine, and a guide with example links and the parameters.
// Nothing of it is kept: the filters start afresh at every start.
Item {
    id: root
    objectName: "apiPage"

    // Regeneration starts once the controls hold their start values.
    property bool ready: false
    // True while the page itself sets a box's text, so that the change starts no search.
    property bool settingText: false
    property string lastCountrySearch: ""

    // Ports below 1024 need privileges the engine does not have; a start port past the top of
    // the port space falls back to the first unprivileged one the port searches use.
    function startPortDefault() {
        var port = Controller.getStartPort() + 5000
        return port > 65535 ? 11000 : port
    }
    function link() {
        return Controller.createApiLink(countryId.currentText, stateId.currentText, cityId.currentText, zipId.text,
                                        ispId.currentText, numId.text, startPortId.text, dataTypeId.currentText,
                                        startIpId.text, endIpId.text)
    }
    function regenerate() {
        if (ready)
            linkId.text = link()
    }
    function setQuietly(box, text) {
        settingText = true
        box.currentText = text
        settingText = false
    }
    function refreshAddress() {
        mainWindow.$ip_port = Controller.getLocalIp() + ":" + Controller.getLocalPort()
    }
    function generate() {
        refreshAddress()
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        linkId.text = link()
        clipboardId.setText(linkId.text)
        linkId.ensureVisible(0)
        if (!Controller.getIsStart())
            mainWindow.toastWarningBound(function() { return qsTr("Please start the proxy first!") })
        else
            mainWindow.showTipsBound(function() { return qsTr("Please copy the link below.") })
    }
    function copy() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        clipboardId.setText(linkId.text)
        mainWindow.showTipsBound(function() { return qsTr("Copy Success.") })
    }

    // The main page fills the area boxes when an area list arrives.
    readonly property var areaBoxes: [countryId, stateId, cityId]
    // Set once, not bound: a language switch re-evaluates bindings and would undo what was typed.
    Component.onCompleted: {
        startPortId.text = "" + startPortDefault()
        countryId.model = Controller.searchCountryNameList("")
        ready = true
    }

    Clipboard { id: clipboardId }

    // ---- the generator ----
    Rectangle {
        id: generatorId
        width: parent.width
        height: 226
        radius: 10
        color: "white"

        Column {
            x: 20; y: 16
            spacing: 10
            Row {
                spacing: 16
                z: 3
                DTCombox3 {
                    id: countryId
                    objectName: "apiCountry"
                    width: 220; height: 36
                    placeholderText: qsTr("Country") + qmlLanguage.emptyString
                    onComboxTextChanged: {
                        root.regenerate()
                        if (isSelecting || root.settingText || !root.ready)
                            return
                        if (text.toLowerCase() === root.lastCountrySearch.toLowerCase())
                            return
                        root.lastCountrySearch = text
                        model = Controller.searchCountryNameList(text)
                        stateId.model = Controller.getStateNameList(text)
                        cityId.model = Controller.getCityNameList(text, "")
                        popup.open()
                    }
                    onSelected: {
                        stateId.model = Controller.getStateNameList(text)
                        cityId.model = Controller.getCityNameList(text, "")
                        root.setQuietly(stateId, "")
                        root.setQuietly(cityId, "")
                        stateId.popup.close()
                        cityId.popup.close()
                        model = Controller.searchCountryNameList("")
                    }
                }
                DTCombox3 {
                    id: stateId
                    objectName: "apiState"
                    width: 220; height: 36
                    placeholderText: qsTr("State") + qmlLanguage.emptyString
                    onComboxTextChanged: {
                        root.regenerate()
                        if (isSelecting || root.settingText || !root.ready)
                            return
                        model = Controller.searchStateNameList(countryId.currentText, text)
                        cityId.model = Controller.getCityNameList(countryId.currentText, text)
                    }
                    onSelected: {
                        cityId.model = Controller.getCityNameList(countryId.currentText, text)
                        root.setQuietly(cityId, "")
                        model = Controller.searchStateNameList(countryId.currentText, "")
                    }
                }
                DTCombox3 {
                    id: cityId
                    objectName: "apiCity"
                    width: 220; height: 36
                    placeholderText: qsTr("City") + qmlLanguage.emptyString
                    onComboxTextChanged: {
                        root.regenerate()
                        if (isSelecting || root.settingText || !root.ready)
                            return
                        model = Controller.searchCityNameList(countryId.currentText, stateId.currentText, text)
                    }
                    onSelected: model = Controller.searchCityNameList(countryId.currentText, stateId.currentText, "")
                }
                DTCombox3 {
                    id: ispId
                    objectName: "apiIsp"
                    width: 220; height: 36
                    placeholderText: qsTr(" ISP ") + qmlLanguage.emptyString
                    model: mainWindow.asnEntries
                    onComboxTextChanged: {
                        root.regenerate()
                        if (isSelecting || root.settingText || !root.ready)
                            return
                        model = Controller.searchAsn(text)
                        popup.open()
                    }
                }
            }
            Row {
                spacing: 16
                z: 2
                DTLineEditNormal {
                    id: zipId
                    objectName: "apiZip"
                    width: 220; height: 36
                    placeholderText: qsTr("Zip Code") + qmlLanguage.emptyString
                    onTextChanged: root.regenerate()
                }
                DTLineEditNormal {
                    id: startPortId
                    objectName: "apiStartPort"
                    width: 220; height: 36
                    placeholderText: qsTr("Start Port") + qmlLanguage.emptyString
                    validator: RegularExpressionValidator { regularExpression: /^(?:[0-9]{1,4}|[0-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$/ }
                    onTextChanged: root.regenerate()
                }
                DTLineEditNormal {
                    id: numId
                    objectName: "apiNum"
                    width: 220; height: 36
                    placeholderText: qsTr("Num") + qmlLanguage.emptyString
                    validator: RegularExpressionValidator { regularExpression: /^(?:[0-9]{1,2}|100)$/ }
                    text: "1"
                    onTextChanged: root.regenerate()
                }
                DTCombox3 {
                    id: dataTypeId
                    objectName: "apiDataType"
                    width: 220; height: 36
                    placeholderText: qsTr("DataType") + qmlLanguage.emptyString
                    editEnbale: false
                    popupHeight: 64
                    model: ["txt", "json"]
                    currentText: "txt"
                    onComboxTextChanged: root.regenerate()
                }
            }
            Row {
                spacing: 16
                DTLineEditNormal {
                    id: startIpId
                    objectName: "apiStartIp"
                    width: 220; height: 36
                    placeholderText: "0.0.0.0"
                    validator: RegularExpressionValidator {
                        regularExpression: /^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0?[0-9]?[0-9])\.){0,3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0?[0-9]?[0-9])?$/
                    }
                    onTextChanged: root.regenerate()
                }
                DTLineEditNormal {
                    id: endIpId
                    objectName: "apiEndIp"
                    width: 220; height: 36
                    placeholderText: "255.255.255.255"
                    validator: startIpId.validator
                    onTextChanged: root.regenerate()
                }
                DTNorButton {
                    objectName: "apiGenerateBtn"
                    width: 120; height: 36
                    radius: 6
                    color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
                    btText: qsTr("Generate") + qmlLanguage.emptyString
                    textColor: "white"; bold: true; pixelSize: 14
                    onClicked: root.generate()
                }
            }
            Row {
                spacing: 16
                DTLineEditNormal {
                    id: linkId
                    objectName: "apiLink"
                    width: 708; height: 36
                    readOnly: true
                    placeholderText: qsTr("Link") + qmlLanguage.emptyString
                }
                DTNorButton {
                    objectName: "apiCopyBtn"
                    width: 120; height: 36
                    radius: 6
                    color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
                    btText: qsTr("Copy") + qmlLanguage.emptyString
                    textColor: "#166eff"; bold: true; pixelSize: 14
                    onClicked: root.copy()
                }
            }
            Row {
                spacing: 4
                Text { text: "*"; color: "#ff5764"; font.pixelSize: 12 }
                Text {
                    width: 1000
                    wrapMode: Text.WordWrap
                    text: qsTr("In API mode, as soon as a link in the API is extracted, or repeatedly requested in a web page, the corresponding IP usage is immediately deducted from the balance.") + qmlLanguage.emptyString
                    color: "#7A858E"
                    font.pixelSize: 12
                }
            }
        }
    }

    // ---- the guide ----
    Rectangle {
        anchors.top: generatorId.bottom
        anchors.topMargin: 12
        width: parent.width
        height: 322
        radius: 10
        color: "white"
        ApiGuide {
            anchors.fill: parent
            anchors.margins: 16
            address: "http://" + mainWindow.$ip_port
        }
    }
}
