import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The SOCKS5 API page in the real main window, against the stub.
PageCase {
    name: "Api"

    function openApi(returns) {
        open(returns)
        clickOn("apiProxyBtn")
        verify(find("apiPage").visible)
    }
    function lastLink() {
        var calls = Controller.callsOf(["createApiLink"])
        return calls.length === 0 ? "" : calls[calls.length - 1]
    }

    function test_start_port_data() {
        return [
            { tag: "50000", start: 50000, port: "55000" },
            { tag: "60535: the top", start: 60535, port: "65535" },
            { tag: "61000: past the top, an unprivileged fallback", start: 61000, port: "11000" }
        ]
    }
    function test_start_port(data) {
        openApi({ getStartPort: data.start })
        compare(fieldText("apiStartPort"), data.port)
        compare(fieldText("apiNum"), "1")
        compare(find("apiDataType").currentText, "txt")
        // Nothing is generated before the user changes something.
        compare(fieldText("apiLink"), "")
    }

    function test_num_data() {
        return [
            { tag: "100", typed: "100", text: "100" },
            { tag: "101 refused", typed: "101", text: "10" },
            { tag: "0", typed: "0", text: "0" }
        ]
    }
    function test_num(data) {
        openApi()
        find("apiNum").text = ""
        typeInto("apiNum", data.typed)
        compare(fieldText("apiNum"), data.text)
        // A language switch keeps what was typed.
        find("apiStartPort").text = ""
        typeInto("apiStartPort", "4000")
        qmlLanguage.setLanguage(0)
        compare(fieldText("apiStartPort"), "4000")
    }

    function test_every_change_regenerates_in_argument_order() {
        openApi()
        typeInto("apiZip", "9")
        compare(lastLink(), "createApiLink(,,,9,,1,55000,txt,,)")
        typeInto("apiStartIp", "10.0.")
        typeInto("apiEndIp", "10.1")
        find("apiCity").currentText = "Paris"
        compare(lastLink(), "createApiLink(,,Paris,9,,1,55000,txt,10.0.,10.1)")
        compare(fieldText("apiLink"), "link:||Paris|9||1|55000|txt|10.0.|10.1")
        // An address part above 255 cannot be typed.
        typeInto("apiEndIp", "256")
        compare(fieldText("apiEndIp"), "10.125")
    }

    function test_country_search_and_pick() {
        openApi({ searchCountryNameList: ["Germany", "Niger", "Nigeria"] })
        typeInto("apiCountry", "ger")
        compare(Controller.callsOf(["searchCountryNameList", "getStateNameList", "getCityNameList"]),
                ["searchCountryNameList(g)", "getStateNameList(g)", "getCityNameList(g,)",
                 "searchCountryNameList(ge)", "getStateNameList(ge)", "getCityNameList(ge,)",
                 "searchCountryNameList(ger)", "getStateNameList(ger)", "getCityNameList(ger,)"])
        verify(find("apiCountry").popupVisible)
        find("apiState").currentText = "Bavaria"
        find("apiCity").currentText = "Munich"
        Controller.clearCalls()
        // The same text in another case is no new search.
        find("apiCountry").currentText = "GER"
        compare(Controller.callsOf(["searchCountryNameList"]), [])
        find("apiCountry").selected("Germany")
        compare(find("apiState").currentText, "")
        compare(find("apiCity").currentText, "")
        compare(Controller.callsOf(["searchCountryNameList", "getStateNameList", "getCityNameList",
                                    "searchStateNameList", "searchCityNameList"]),
                ["getStateNameList(Germany)", "getCityNameList(Germany,)", "searchCountryNameList()"])
    }

    function test_generate_and_copy_data() {
        return [
            { tag: "generate signed out", button: "apiGenerateBtn", login: false, start: true, dialog: "qrc:/Login.qml",
              toast: "Please log in first!", tips: "", copied: false },
            { tag: "generate, engine stopped", button: "apiGenerateBtn", login: true, start: false, dialog: "",
              toast: "Please start the proxy first!", tips: "", copied: true },
            { tag: "generate, engine running", button: "apiGenerateBtn", login: true, start: true,
              dialog: "qrc:/Tips.qml", toast: "", tips: "Please copy the link below.", copied: true },
            { tag: "copy signed out", button: "apiCopyBtn", login: false, start: true, dialog: "qrc:/Login.qml",
              toast: "Please log in first!", tips: "", copied: false },
            { tag: "copy", button: "apiCopyBtn", login: true, start: false, dialog: "qrc:/Tips.qml", toast: "",
              tips: "Copy Success.", copied: true }
        ]
    }
    function test_generate_and_copy(data) {
        openApi({ getIsLogin: data.login, getIsStart: data.start, getLocalIp: "192.168.1.5", getLocalPort: 12400 })
        typeInto("apiZip", "7")
        var link = fieldText("apiLink")
        Controller.clearCalls()
        clickOn(data.button)
        compare(dialog(), data.dialog)
        compare(toast(), data.toast)
        if (data.tips !== "")
            compare(win.tips, data.tips)
        compare(Controller.callsOf(["Clipboard.setText"]), data.copied ? ["Clipboard.setText(" + link + ")"] : [])
        // The link field keeps its text whatever the outcome.
        compare(fieldText("apiLink"), link)
        if (data.button === "apiGenerateBtn")
            compare(win.$ip_port, "192.168.1.5:12400")
    }

    function test_guide_examples_use_the_local_address() {
        open({ getLocalIp: "192.168.1.5", getLocalPort: 12400 })
        clickOn("apiProxyBtn")
        var first = find("apiScenarioLink_0")
        verify(first.getText(0, first.length).indexOf(
            "http://192.168.1.5:12400/ip/numerous_bind?num=1&country=random&state=random&city=random") === 0)
        var last = find("apiScenarioLink_10")
        compare(last.getText(0, last.length), "http://192.168.1.5:12400/ip/set_todaylist_session?ip=xxx.xxx.xxx.xxx&port=45000")
        clickOn("apiDocumentTab")
        verify(find("apiDocument").visible)
        verify(!find("apiScenarios").visible)
    }

    function test_unlimited_variant() {
        open({ getIsLogin: true, getIsStart: true, getHelpUrl: "https://www.example.test/help/unlimit" })
        // The plan's tab is hidden; checking it is what a shown tab would do.
        find("soks5UnlimitPlan").checked = true
        clickOn("apiProxyBtn")
        verify(find("apiUnlimitPage").visible)
        verify(!find("apiPage").visible)
        compare(fieldText("apiUnlimitStartPort"), "56000")
        Controller.clearCalls()
        // Every change of an input runs Generate: the link is made and copied.
        typeInto("apiUnlimitNum", "0")
        compare(Controller.callsOf(["createApiLinkUnlimit", "Clipboard.setText"]),
                ["createApiLinkUnlimit(10,56000,txt)", "Clipboard.setText(unlimit:10|56000|txt)"])
        compare(dialog(), "qrc:/Tips.qml")
        compare(win.tips, "Please copy the link below.")
        find("loader2").source = ""
        clickOn("apiGuideBtn")
        compare(Controller.callsOf(["getHelpUrl", "jumpUrl"]),
                ["getHelpUrl(unlimit)", "jumpUrl(https://www.example.test/help/unlimit)"])
    }
}
