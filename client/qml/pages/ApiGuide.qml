import QtQuick 2.15
import QtQuick.Controls 2.15
import "../controls"

// The API page's guide: example links on the local address and the batch-bind parameters.
Item {
    id: root
    objectName: "apiGuide"

    // "http://" and the local address of the engine's interface.
    property string address: ""

    readonly property string blue: "#166EFF"
    readonly property string rest: "&state=random&city=random&isp=random&zip=random&t=txt&port=30000"
    // Each example: the title's plain and blue parts, the link's route before, in and after blue.
    readonly property var scenarios: [
        { title: QT_TR_NOOP("Select a random proxy for "), mark: QT_TR_NOOP(" any country"),
          before: "/ip/numerous_bind?num=1&", link: "country=random", after: rest },
        { title: QT_TR_NOOP("Select a random proxy for "), mark: QT_TR_NOOP("United States"),
          before: "/ip/numerous_bind?num=1&", link: "country=US", after: rest },
        { title: QT_TR_NOOP("Select a random proxy from "), mark: QT_TR_NOOP("US, State: NewYork"),
          before: "/ip/numerous_bind?num=1&", link: "country=US&state=New York&city=random",
          after: "&isp=random&zip=random&t=txt&port=30000" },
        { title: QT_TR_NOOP("Select a random proxy from "), mark: QT_TR_NOOP("US, State: NewYork, City: NewYork"),
          before: "/ip/numerous_bind?num=1&", link: "country=US&state=New York&city=New York City",
          after: "&isp=random&zip=random&t=txt&port=30000" },
        { title: QT_TR_NOOP("Select a random proxy "), mark: QT_TR_NOOP("ZIP code is 00000"),
          before: "/ip/numerous_bind?num=1&country=random&state=random&city=random&isp=random&", link: "zip=00000",
          after: "&t=txt&port=30000" },
        { title: QT_TR_NOOP("Select a proxy of the specified ISP operator "), mark: QT_TR_NOOP("isp is Iolani School"),
          before: "/ip/numerous_bind?num=1&", link: "isp=Iolani School",
          after: "&country=random&state=random&city=random&zip=random&t=txt&port=30000" },
        { title: QT_TR_NOOP("Extract 5 IPs at once, set  "), mark: "num=5",
          before: "/ip/numerous_bind?", link: "num=5", after: "&country=random" + rest },
        { title: QT_TR_NOOP("Select a random proxy from "), mark: QT_TR_NOOP("port 50000"),
          before: "/ip/numerous_bind?num=1&country=random&state=random&city=random&isp=random&zip=random&t=txt&",
          link: "port=50000", after: "" },
        { title: QT_TR_NOOP("If you want to use the proxy with a "), mark: QT_TR_NOOP("specified IP segment"),
          before: "/ip/numerous_bind?num=1&t=txt&", link: "startip=192.168.1.1&endip=192.168.1.255", after: "" },
        { title: QT_TR_NOOP("Get all available IPs purchased through API"), mark: "",
          before: "/ip/get_todaylist", link: "", after: "" },
        { title: QT_TR_NOOP("Specify the "), mark: QT_TR_NOOP("available IP to bind the specified port"),
          before: "/ip/set_todaylist_session?", link: "ip=xxx.xxx.xxx.xxx&port=45000", after: "" }
    ]
    readonly property var parameters: [
        ["num", true, QT_TR_NOOP("Number of IPs extracted")],
        ["country", false, QT_TR_NOOP("Country where the IP is located")],
        ["state", false, QT_TR_NOOP("State where the IP is located")],
        ["city", false, QT_TR_NOOP("City where the IP is located")],
        ["port", true, QT_TR_NOOP("Ports used to bind IPs")],
        ["isp", false, QT_TR_NOOP("IP-based operator")],
        ["zip", false, QT_TR_NOOP("zip code")],
        ["t", true, QT_TR_NOOP("IP return format, txt or json")],
        ["startip", false, QT_TR_NOOP("Starting end of IP screening")],
        ["endip", false, QT_TR_NOOP("End of IP Screening")]
    ]

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    function inBlue(text) {
        return text === "" ? "" : "<font color=\"" + blue + "\">" + escaped(text) + "</font>"
    }

    DTExclusiveGroup { id: tabsGroupId }
    Row {
        id: tabsId
        spacing: 24
        DTExclusiveTab {
            id: scenarioTabId
            objectName: "apiScenarioTab"
            width: 120; height: 36
            checked: true
            exclusiveGroup: tabsGroupId
            backColor: "transparent"
            bottomLineClick: true
            textColor: checked ? "#166EFF" : "#242633"
            text: qsTr("Scenario") + qmlLanguage.emptyString
        }
        DTExclusiveTab {
            id: documentTabId
            objectName: "apiDocumentTab"
            width: 140; height: 36
            exclusiveGroup: tabsGroupId
            backColor: "transparent"
            bottomLineClick: true
            textColor: checked ? "#166EFF" : "#242633"
            text: qsTr("API Document") + qmlLanguage.emptyString
        }
    }

    ScrollView {
        objectName: "apiScenarios"
        anchors.top: tabsId.bottom
        anchors.topMargin: 10
        width: parent.width
        anchors.bottom: parent.bottom
        visible: scenarioTabId.checked
        clip: true
        Column {
            spacing: 12
            Repeater {
                model: root.scenarios
                delegate: Column {
                    spacing: 4
                    Text {
                        textFormat: Text.StyledText
                        font.pixelSize: 13
                        font.bold: true
                        color: "#222636"
                        text: root.escaped(qsTr(modelData.title)) + root.inBlue(qsTr(modelData.mark)) + qmlLanguage.emptyString
                    }
                    TextEdit {
                        objectName: "apiScenarioLink_" + index
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.RichText
                        font.pixelSize: 12
                        color: "#7A858E"
                        text: root.escaped(root.address + modelData.before) + root.inBlue(modelData.link)
                              + root.escaped(modelData.after)
                    }
                }
            }
        }
    }

    ScrollView {
        objectName: "apiDocument"
        anchors.top: tabsId.bottom
        anchors.topMargin: 10
        width: parent.width
        anchors.bottom: parent.bottom
        visible: documentTabId.checked
        clip: true
        Column {
            spacing: 6
            Text {
                text: qsTr("Request parameter") + qmlLanguage.emptyString
                font.pixelSize: 14; font.bold: true; color: "#222636"
            }
            Row {
                Repeater {
                    model: [[QT_TR_NOOP("Param Name"), 160], [QT_TR_NOOP("Required"), 120], [QT_TR_NOOP("Description"), 500]]
                    Text {
                        width: modelData[1]
                        text: qsTr(modelData[0]) + qmlLanguage.emptyString
                        font.pixelSize: 12; font.bold: true; color: "#7A858E"
                    }
                }
            }
            Repeater {
                model: root.parameters
                Row {
                    Text { width: 160; text: modelData[0]; font.pixelSize: 12; color: "#222636" }
                    Text { width: 120; text: modelData[1] ? "√" : "×"; font.pixelSize: 12; color: "#222636" }
                    Text { width: 500; text: qsTr(modelData[2]) + qmlLanguage.emptyString; font.pixelSize: 12; color: "#222636" }
                }
            }
            Item { width: 1; height: 8 }
            Text {
                text: qsTr("Response example:") + qmlLanguage.emptyString
                font.pixelSize: 14; font.bold: true; color: "#222636"
            }
            Row {
                Text { width: 160; text: qsTr("Param Name") + qmlLanguage.emptyString; font.pixelSize: 12; font.bold: true; color: "#7A858E" }
                Text { width: 500; text: qsTr("Description") + qmlLanguage.emptyString; font.pixelSize: 12; font.bold: true; color: "#7A858E" }
            }
            Row {
                Text { width: 160; text: "ip"; font.pixelSize: 12; color: "#222636" }
                Text { width: 500; text: qsTr("Local proxy") + qmlLanguage.emptyString; font.pixelSize: 12; color: "#222636" }
            }
            Row {
                Text { width: 160; text: "port"; font.pixelSize: 12; color: "#222636" }
                Text { width: 500; text: qsTr("Ports used to bind IPs") + qmlLanguage.emptyString; font.pixelSize: 12; color: "#222636" }
            }
        }
    }
}
