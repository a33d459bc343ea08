import QtQuick 2.15
import Qt.Controller 1.0
import "../controls"

// The search bar above the SOCKS5 line list and today list. Typing in a box only narrows the
// popups of the boxes; the lists are fetched by Search alone. Each tab keeps its own country,
// state, city and IP range, which the frame's restoreFilters puts back into the boxes.
Item {
    id: root
    objectName: "searchBar"
    width: 1096
    height: 82

    // The first-run guide frames the filters by this name.
    Item { objectName: "searchRect"; anchors.fill: parent }

    // The today tab is shown (else the line-list tab).
    property bool todayTab: false

    property string s5ProxyCountry: ""
    property string s5TodayCountry: ""
    property string s5ProxyState: ""
    property string s5TodayState: ""
    property string s5ProxyCity: ""
    property string s5TodayCity: ""
    property string s5ProxyStartIp: ""
    property string s5TodayStartIp: ""
    property string s5ProxyEndIp: ""
    property string s5TodayEndIp: ""
    // The country text last looked up: a change of letter case alone looks nothing up.
    property string serch: ""

    readonly property int boxWidth: 220
    readonly property int boxHeight: 36

    function popupHeightFor(count) { return Math.min(300, count * 38 + 10) }

    // A text set by a selection, by Clear or by a tab's restore starts no lookup.
    function setQuietly(box, text) {
        box.isDropSelect = true
        box.currentText = text
        box.isDropSelect = false
    }
    function setFieldQuietly(field, text) {
        field.isDropSelect = true
        field.text = text
        field.isDropSelect = false
    }
    function prefix() { return todayTab ? "s5Today" : "s5Proxy" }
    function remember(name, text) {
        root[prefix() + name] = text
        publish()
    }
    // The frame fetches with these.
    // The bind type the today list is filtered by is the controller's value, whatever language
    // the box shows it in.
    function bindTypeValue() {
        var text = bindTypeBoxId.currentText
        var values = bindTypeBoxId.model || []
        for (var i = 0; i < values.length; ++i)
            if (text === values[i] || text === qmlLanguage.translateValue("LineValue", values[i]))
                return values[i]
        return text
    }
    function publish() {
        mainWindow.s5Filter = { country: s5ProxyCountry, state: s5ProxyState, city: s5ProxyCity,
                                postal: zipBoxId.text, isp: ispBoxId.currentText,
                                startIp: s5ProxyStartIp, endIp: s5ProxyEndIp }
        mainWindow.todayFilter = { country: s5TodayCountry, state: s5TodayState, city: s5TodayCity,
                                   bindType: root.bindTypeValue(),
                                   startIp: s5TodayStartIp, endIp: s5TodayEndIp }
    }
    function closePopups() {
        countryBoxId.popup.close()
        stateBoxId.popup.close()
        cityBoxId.popup.close()
        ispBoxId.popup.close()
        bindTypeBoxId.popup.close()
    }
    function restore(tab) {
        var from = tab === "todayList" ? "s5Today" : "s5Proxy"
        setQuietly(countryBoxId, root[from + "Country"])
        setQuietly(stateBoxId, root[from + "State"])
        setQuietly(cityBoxId, root[from + "City"])
        setFieldQuietly(startIpBoxId, root[from + "StartIp"])
        setFieldQuietly(endIpBoxId, root[from + "EndIp"])
        closePopups()
    }

    function clear() {
        var boxes = [countryBoxId, stateBoxId, cityBoxId, ispBoxId, bindTypeBoxId]
        for (var i = 0; i < boxes.length; ++i)
            setQuietly(boxes[i], "")
        setFieldQuietly(zipBoxId, "")
        setFieldQuietly(startIpBoxId, "")
        setFieldQuietly(endIpBoxId, "")
        var names = ["Country", "State", "City", "StartIp", "EndIp"]
        for (var n = 0; n < names.length; ++n)
            root[prefix() + names[n]] = ""
        publish()
        closePopups()
        if (todayTab)
            mainWindow.todayListModel = Controller.getTodayProxyServerInfo()
    }

    function search() {
        if (!Controller.getIsLogin()) {
            mainWindow.pleaseLogIn()
            return
        }
        mainWindow.listLoadingVisible = true
        noDataTipRectId.visible = false
        if (todayTab) {
            mainWindow.todayListModel = Controller.searchTodayList(countryBoxId.currentText, stateBoxId.currentText,
                                                                   cityBoxId.currentText, root.bindTypeValue(),
                                                                   startIpBoxId.text, endIpBoxId.text)
            // The today search answers at once; a refused range has said so in its own dialog.
            mainWindow.listLoadingVisible = false
            mainWindow.showNoDataWhenEmpty(mainWindow.todayListModel)
        } else {
            Controller.getLineList(countryBoxId.currentText, stateBoxId.currentText, cityBoxId.currentText,
                                   zipBoxId.text, ispBoxId.currentText, startIpBoxId.text, endIpBoxId.text,
                                   mainWindow.getLineNum)
        }
    }

    // The main page fills the area boxes when an area list arrives.
    readonly property var areaBoxes: [countryBoxId, stateBoxId, cityBoxId]
    Component.onCompleted: {
        countryBoxId.model = Controller.searchCountryNameList("")
        publish()
    }
    Keys.onReturnPressed: search()
    Keys.onEnterPressed: search()

    Connections {
        target: mainWindow
        function onRestoreFilters(view) {
            if (view === "proxyList" || view === "todayList")
                root.restore(view)
        }
    }

    Row {
        id: boxRowId
        spacing: 12

        DTCombox3 {
            id: countryBoxId
            objectName: "countryBox"
            property bool isDropSelect: false
            width: root.boxWidth; height: root.boxHeight
            selectFillColor: "white"
            placeholderText: qsTr("Country") + qmlLanguage.emptyString
            popupHeight: root.popupHeightFor(count)
            onComboxTextChanged: {
                if (isDropSelect || isSelecting)
                    return
                root.remember("Country", text)
                if (text.toLowerCase() === root.serch.toLowerCase())
                    return
                root.serch = text
                model = Controller.searchCountryNameList(text)
                stateBoxId.model = Controller.getStateNameList(text)
                cityBoxId.model = Controller.getCityNameList(text, "")
                popup.open()
            }
            onSelected: {
                root.remember("Country", text)
                stateBoxId.model = Controller.getStateNameList(text)
                cityBoxId.model = Controller.getCityNameList(text, "")
                root.setQuietly(stateBoxId, "")
                root.setQuietly(cityBoxId, "")
                root.remember("State", "")
                root.remember("City", "")
                stateBoxId.popup.close()
                cityBoxId.popup.close()
                model = Controller.searchCountryNameList("")
            }
        }
        DTCombox3 {
            id: stateBoxId
            objectName: "stateBox"
            property bool isDropSelect: false
            width: root.boxWidth; height: root.boxHeight
            selectFillColor: "white"
            placeholderText: qsTr("State") + qmlLanguage.emptyString
            popupHeight: root.popupHeightFor(count)
            onComboxTextChanged: {
                if (isDropSelect || isSelecting)
                    return
                root.remember("State", text)
                model = Controller.searchStateNameList(countryBoxId.currentText, text)
                cityBoxId.model = Controller.getCityNameList(countryBoxId.currentText, text)
                popup.open()
            }
            onSelected: {
                root.remember("State", text)
                root.setQuietly(cityBoxId, "")
                root.remember("City", "")
                cityBoxId.popup.close()
                model = Controller.searchStateNameList(countryBoxId.currentText, "")
                cityBoxId.model = Controller.getCityNameList(countryBoxId.currentText, text)
            }
        }
        DTCombox3 {
            id: cityBoxId
            objectName: "cityBox"
            property bool isDropSelect: false
            width: root.boxWidth; height: root.boxHeight
            selectFillColor: "white"
            placeholderText: qsTr("City") + qmlLanguage.emptyString
            popupHeight: root.popupHeightFor(count)
            onComboxTextChanged: {
                if (isDropSelect || isSelecting)
                    return
                root.remember("City", text)
                model = Controller.searchCityNameList(countryBoxId.currentText, stateBoxId.currentText, text)
                popup.open()
            }
            onSelected: {
                root.remember("City", text)
                model = Controller.searchCityNameList(countryBoxId.currentText, stateBoxId.currentText, "")
            }
        }
        DTCombox3 {
            id: ispBoxId
            objectName: "ispBox"
            property bool isDropSelect: false
            visible: !root.todayTab
            width: root.boxWidth; height: root.boxHeight
            selectFillColor: "white"
            placeholderText: qsTr(" ISP ") + qmlLanguage.emptyString
            model: mainWindow.asnEntries
            popupHeight: root.popupHeightFor(count)
            onComboxTextChanged: {
                if (isDropSelect || isSelecting)
                    return
                root.publish()
                model = Controller.searchAsn(text)
                popup.open()
            }
            onSelected: {
                root.publish()
                model = Controller.searchAsn("")
            }
        }
        DTCombox3 {
            id: bindTypeBoxId
            objectName: "bindTypeBox"
            property bool isDropSelect: false
            visible: root.todayTab
            width: root.boxWidth; height: root.boxHeight
            selectFillColor: "white"
            editEnbale: false
            placeholderText: qsTr("Bind type") + qmlLanguage.emptyString
            model: Controller.getBindTypeList()
            valueContext: "LineValue"
            popupHeight: root.popupHeightFor(count)
            onSelected: root.publish()
            onComboxTextChanged: if (!isDropSelect) root.publish()
        }
    }

    Row {
        y: root.boxHeight + 10
        spacing: 12

        DTLineEditNormal {
            id: zipBoxId
            objectName: "zipBox"
            property bool isDropSelect: false
            visible: !root.todayTab
            width: root.boxWidth; height: root.boxHeight
            backColor: "white"
            placeholderText: qsTr("Zip code") + qmlLanguage.emptyString
            color: "#333333"
            KeyNavigation.tab: startIpBoxId
            onTextChanged: if (!isDropSelect) root.publish()
        }
        // The two ends of the range: digits and at most three dots; one segment alone is shown
        // red, since a range needs at least the A and B segments.
        DTLineEditNormal {
            id: startIpBoxId
            objectName: "startIpBox"
            property bool isDropSelect: false
            width: root.boxWidth; height: root.boxHeight
            backColor: "white"
            placeholderText: "0.0.0.0"
            validator: RegExpValidator { regExp: /\d*\.?\d*\.?\d*\.?\d*/ }
            color: text !== "" && text.indexOf(".") < 0 ? "#ff5764" : "#333333"
            onTextChanged: if (!isDropSelect) root.remember("StartIp", text)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "-"
            color: "#97ACC8"
            font.pixelSize: 14
        }
        DTLineEditNormal {
            id: endIpBoxId
            objectName: "endIpBox"
            property bool isDropSelect: false
            width: root.boxWidth; height: root.boxHeight
            backColor: "white"
            placeholderText: "255.255.255.255"
            validator: RegExpValidator { regExp: /\d*\.?\d*\.?\d*\.?\d*/ }
            color: text !== "" && text.indexOf(".") < 0 ? "#ff5764" : "#333333"
            onTextChanged: if (!isDropSelect) root.remember("EndIp", text)
        }
        Item {
            width: 20; height: root.boxHeight
            Image {
                objectName: "ipHelpIcon"
                anchors.centerIn: parent
                width: 16; height: 16
                source: "qrc:/image/blueTanhao.png"
                MouseArea {
                    id: ipHelpAreaId
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }
            Rectangle {
                objectName: "ipHelpBubble"
                visible: ipHelpAreaId.containsMouse
                x: -width / 2 + 10
                y: -height - 6
                z: 50
                width: ipHelpColumnId.width + 20
                height: ipHelpColumnId.height + 16
                radius: 6
                color: "#5B6478"
                Column {
                    id: ipHelpColumnId
                    anchors.centerIn: parent
                    spacing: 2
                    Text {
                        text: qsTr("Please fill in the A and B segments of the IP ") + qmlLanguage.emptyString
                        color: "white"
                        font.pixelSize: 12
                    }
                    Row {
                        Text {
                            text: qsTr("example: ") + qmlLanguage.emptyString
                            color: "white"
                            font.pixelSize: 12
                        }
                        Text {
                            text: "192.168 - 192.169"
                            color: "#7FB0FF"
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        y: root.boxHeight + 10
        spacing: 12
        DTNorButton {
            objectName: "clearBtn"
            width: 100; height: root.boxHeight
            radius: 6
            color: "#E7EFFD"; buttonColor: "#E7EFFD"; borderColor: "transparent"
            btText: qsTr("Clear") + qmlLanguage.emptyString
            textColor: "#166eff"; bold: true; pixelSize: 14
            onClicked: root.clear()
        }
        DTNorButton {
            objectName: "searchBtn"
            width: 100; height: root.boxHeight
            radius: 6
            color: "#166eff"; buttonColor: "#166eff"; borderColor: "transparent"
            btText: qsTr("Search") + qmlLanguage.emptyString
            textColor: "white"; bold: true; pixelSize: 14
            onClicked: root.search()
        }
    }
}
