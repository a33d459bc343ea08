import QtQuick 2.15
import QtTest 1.15
import Qt.Controller 1.0

// The Pricing page in the real main window, against the stub: the SOCKS5 cards, the static-IP
// regions and the basket, and the price answers.
PageCase {
    name: "Pricing"

    // Two areas; JP and SG in Asia, two regions of one name in America; SG out of stock.
    readonly property var prices: ({ week: { JP: 2.01, US1: 3, US2: 4.5, SG: 1 },
                                     monthly: { JP: 5, US1: 7, SG: 2 } })
    function plan(code, duration, total) { return { qRegionCode: code, qName: duration, qTotal: total } }
    function scripted(extra) {
        var s = {
            getIsLogin: true,
            getISPPricingAreaList: function(search, type) { return type === "double_isp" ? ["Europe"] : ["America", "Asia"] },
            getDCPricingAreaList: ["Europe"],
            getISPPlanInfoByArea: function(area, duration, search, type) {
                return area === "Asia" ? [plan("JP", duration, 20), plan("SG", duration, 0)]
                     : area === "America" ? [plan("US1", duration, 20), plan("US2", duration, 5)] : [plan("DE", duration, 3)]
            },
            geISPRegionDanJia: function(duration, code, type) { return (prices[duration] || {})[code] || 0 },
            getISPRegionNameV2: function(code) { return code.indexOf("US") === 0 ? "United States" : code === "JP" ? "Japan" : code },
            getDaysByTimeType: function(duration) { return duration === "week" ? 7 : 30 },
            getS5Pricing: function(caption) {
                return caption !== "Enterprise Plan" ? [card(11, 10, 3), card(12, 20, 10), card(13, 45, 20), card(14, 80, 40)]
                                                  : [card(0, 5, 1)]
            }
        }
        for (var k in extra)
            s[k] = extra[k]
        return s
    }
    function card(id, price, num) { return { qId: id, qNum: num, qGiveNum: 0, qDiscPrice: price, qPrice: price * 2 } }
    function page() { return find("pricingPage") }
    function openIsp(extra) {
        open(scripted(extra))
        clickOn("pricingBtn")
        clickOn("pricingTab_isp")
        Controller.pricingRespStatus("ISPPlanCountry", true, "")
        waitForRendering(win.contentItem)
    }
    function regionCard(code) {
        var item = find("regionCard_" + code)
        return item
    }
    function press(code, button) {
        var b = findVisual(regionCard(code), button)
        verify(b !== null, button + " of " + code)
        mouseClick(b, b.width / 2, b.height / 2)
    }
    function typeCount(code, text) {
        var field = findVisual(regionCard(code), "cardCount")
        field.forceActiveFocus()
        field.selectAll()
        if (text === "")
            keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
        keyClick(Qt.Key_Return)
    }
    function rows() {
        var out = []
        for (var i = 0; i < page().basket.count; ++i) {
            var r = page().basket.get(i)
            out.push(r.code + ":" + r.num + "@" + r.price)
        }
        return out
    }

    function test_basket_data() {
        return [
            { tag: "plus three times: 3 x 2.01", act: function() { press("JP", "cardPlus"); press("JP", "cardPlus"); press("JP", "cardPlus") },
              rows: ["JP:3@2.01"], total: 3, price: "$6.03", field: ["JP", "3"] },
            { tag: "minus to zero removes the row", act: function() { press("JP", "cardPlus"); press("JP", "cardMinus") },
              rows: [], total: 0, price: "$0", field: ["JP", "0"] },
            { tag: "minus without a row", act: function() { press("JP", "cardMinus") }, rows: [], total: 0, price: "$0",
              field: ["JP", "0"] },
            { tag: "typed 50 at stock 20, then plus", act: function() { typeCount("US1", "50"); press("US1", "cardPlus") },
              rows: ["US1:21@3"], total: 21, price: "$63", field: ["US1", "21"] },
            { tag: "typed 0 removes the row", act: function() { typeCount("JP", "4"); typeCount("JP", "0") },
              rows: [], total: 0, price: "$0", field: ["JP", "0"] },
            { tag: "an empty field shows the count again", act: function() { typeCount("JP", "4"); typeCount("JP", "") },
              rows: ["JP:4@2.01"], total: 4, price: "$8.04", field: ["JP", "4"] },
            { tag: "two regions of one name", act: function() { press("US1", "cardPlus"); press("US2", "cardPlus"); press("US2", "cardPlus") },
              rows: ["US1:1@3", "US2:2@4.5"], total: 3, price: "$12", field: ["US2", "2"] },
            { tag: "out of stock does nothing", act: function() { press("SG", "cardPlus") }, rows: [], total: 0, price: "$0",
              field: ["SG", "0"] },
            { tag: "collapse and reopen", act: function() {
                press("JP", "cardPlus"); press("US1", "cardPlus")
                clickOn("areaHeader_Asia"); clickOn("areaHeader_America"); clickOn("areaHeader_America"); clickOn("areaHeader_Asia") },
              rows: ["JP:1@2.01", "US1:1@3"], total: 2, price: "$5.01", field: ["JP", "1"] },
            { tag: "a duration change re-prices collapsed regions and drops unpriced ones", act: function() {
                press("JP", "cardPlus"); press("US1", "cardPlus"); press("US2", "cardPlus")
                clickOn("areaHeader_Asia"); clickOn("duration_monthly") },
              rows: ["JP:1@5", "US1:1@7"], total: 2, price: "$12", field: ["US1", "1"] }
        ]
    }
    function test_basket(data) {
        openIsp()
        data.act()
        compare(rows(), data.rows)
        compare(page().selectDCTotalInt, data.total)
        compare(find("basketTotalPrice").text, data.price)
        compare(findVisual(regionCard(data.field[0]), "cardCount").text, data.field[1])
    }

    function test_signed_out_actions_data() {
        return [
            { tag: "plus", act: function() { press("JP", "cardPlus") } },
            { tag: "type button", act: function() { clickOn("ispType_double_isp") } },
            { tag: "search", act: function() { clickOn("pricingSearchBtn") } },
            { tag: "Empty", act: function() { clickOn("basketEmpty") } },
            { tag: "Buy Plan", act: function() { clickOn("basketBuy") } }
        ]
    }
    function test_signed_out_actions(data) {
        openIsp({ getIsLogin: false })
        Controller.clearCalls()
        data.act()
        compare(dialog(), "qrc:/Login.qml")
        compare(toast(), "Please log in first!")
        compare(rows(), [])
        compare(Controller.callsOf(["ispPay", "addISPPayList", "getISPPricingAreaList"]), [])
    }

    function test_buy_basket() {
        openIsp()
        press("JP", "cardPlus"); press("JP", "cardPlus"); press("JP", "cardPlus")
        press("US2", "cardPlus")
        Controller.clearCalls()
        clickOn("basketBuy")
        compare(Controller.callsOf(["clearDCPayList", "clearISPPayList", "addISPPayList", "addDCPayList", "ispPay", "daterCenterPay"]),
                ["clearDCPayList()", "clearISPPayList()", "addISPPayList(JP,2.01,3)", "addISPPayList(US2,4.5,1)",
                 "ispPay(7,4,10.53,isp)"])
    }

    function test_type_and_tab_changes_empty_the_basket() {
        openIsp()
        press("JP", "cardPlus")
        typeInto("pricingSearchField", " Jap ")
        Controller.clearCalls()
        clickOn("ispType_double_isp")
        compare(rows(), [])
        compare(page().searchStr, "Jap")
        compare(Controller.callsOf(["getISPPricingAreaList"]), ["getISPPricingAreaList(Jap,double_isp)"])
        compare(page().areaList, ["Europe"])
        // A plan answer keeps the areas of the chosen type and selects WEEKLY again.
        clickOn("duration_monthly")
        Controller.pricingRespStatus("ISPPlanCountry", true, "")
        compare(page().areaList, ["Europe"])
        compare(page().selectDCDuration, "week")
        press("DE", "cardPlus")
        compare(rows().length, 1)
        clickOn("pricingTab_dc")
        compare(rows(), [])
        compare(fieldText("pricingSearchField"), "")
        // The ISP answer leaves the datacenter tab's areas.
        Controller.pricingRespStatus("DCPlanCountry", true, "")
        compare(page().areaList, ["Europe"])
        page().areaList = []
        Controller.pricingRespStatus("ISPPlanCountry", true, "")
        compare(page().areaList, [])
    }

    function test_restocking() {
        openIsp()
        Controller.clearCalls()
        mouseClick(findVisual(regionCard("SG"), "cardStock"), 5, 5)
        compare(Controller.callsOf(["autoUploadSuggest"]), ["autoUploadSuggest([autoupload:price],isp plan restocking region:SG)"])
        compare(dialog(), "qrc:/Tips.qml")
        compare(win.tips, "Replenishment is in progress.")
    }

    function test_s5_cards() {
        open(scripted())
        clickOn("pricingBtn")
        Controller.pricingRespStatus("S5Plan", true, "")
        waitForRendering(win.contentItem)
        compare(page().packageId, 13)
        compare(findVisual(find("s5Card_0"), "s5CardPerIp").text, "$3.33  /IP")
        compare(findVisual(find("s5Card_0"), "s5CardCount").text, "3IP")
        Controller.clearCalls()
        clickOn("s5Card_0")
        mouseClick(findVisual(find("s5Card_1"), "s5CardBuy"), 10, 10)
        compare(Controller.callsOf(["paymentToExplorerByPC"]), ["paymentToExplorerByPC(package=ips&id=12)"])
        clickOn("enterprisePlanTab")
        waitForRendering(win.contentItem)
        compare(Controller.callsOf(["getS5Pricing"]).pop(), "getS5Pricing(Enterprise Plan)")
        compare(page().packageId, 0)
        mouseClick(findVisual(find("s5Card_0"), "s5CardBuy"), 10, 10)
        compare(toast(), "Please choose one plan to buy")
        compare(Controller.callsOf(["paymentToExplorerByPC"]).length, 1)
    }

    function test_answers_data() {
        return [
            { tag: "PayOrder opens the link without the token", type: "PayOrder", status: true, msg: "https://pay.example.test/o/1",
              calls: ["jumpUrl(https://pay.example.test/o/1,false)"], tips: "" },
            { tag: "PayOrder refused", type: "PayOrder", status: false, msg: "order failed", calls: [], tips: "order failed" },
            { tag: "S5 plan refused", type: "S5Plan", status: false, msg: "GetS5Plan fail:down", calls: [], tips: "GetS5Plan fail:down" }
        ]
    }
    function test_answers(data) {
        open(scripted())
        clickOn("pricingBtn")
        Controller.clearCalls()
        Controller.pricingRespStatus(data.type, data.status, data.msg)
        compare(Controller.callsOf(["jumpUrl"]), data.calls)
        compare(dialog(), data.tips === "" ? "" : "qrc:/Tips.qml")
        if (data.tips !== "")
            compare(win.tips, data.tips)
        verify(!find("pricingLoading").visible)
    }

    function test_language_change_on_the_isp_tab() {
        openIsp()
        press("JP", "cardPlus")
        Controller.clearCalls()
        Controller.langChanged()
        compare(Controller.callsOf(["getS5PlanReq", "getISPPlanCountryApiReqV2", "getDCPlanCountryApiReq"]),
                ["getS5PlanReq()", "getISPPlanCountryApiReqV2()"])
        compare(rows(), [])
    }

    function test_screenshots_data() {
        return [{ tag: "en", index: 0 }, { tag: "zh", index: 1 }]
    }
    function test_screenshots(data) {
        open(scripted({ getDCPlanInfoByArea: [plan("DE", "week", 3)], getDCRegionDanJia: 1.5 }))
        chooseLanguage(data.index)
        clickOn("pricingBtn")
        Controller.pricingRespStatus("S5Plan", true, "")
        waitForRendering(win.contentItem)
        picture("pricing-" + data.tag + "-s5.png")
        clickOn("pricingTab_isp")
        Controller.pricingRespStatus("ISPPlanCountry", true, "")
        press("JP", "cardPlus"); press("US1", "cardPlus")
        waitForRendering(win.contentItem)
        picture("pricing-" + data.tag + "-isp.png")
        clickOn("pricingTab_dc")
        Controller.pricingRespStatus("DCPlanCountry", true, "")
        press("DE", "cardPlus")
        waitForRendering(win.contentItem)
        picture("pricing-" + data.tag + "-dc.png")
        chooseLanguage(0)
    }
}
