// Plans, prices and purchases on a headless controller: answers into the price holders, one
// round trip over HTTPS to the fake service, and the payment pages the browser is asked to open.
#include <QDateTime>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DesktopOpener.h"
#include "FakeService.h"
#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PriceInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

// Feeds plan and price answers to the controller and checks the tables, totals and payment links
// it derives from them. Some cases pass JSON straight to an answer handler through respond; others
// go through the fake HTTPS service and check the recorded forms too, and the browser is replaced
// by an opener that records addresses. One controller is shared by the whole class and not reset
// between cases, so a case that changes the language, the login or a pay list has to put it back
// or clear it before use.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

class PricingTest : public QObject {
  Q_OBJECT

 private:
  // Declared first, so the folder outlives the service and the opener that were given its path.
  QTemporaryDir dir;
  std::unique_ptr<FakeService> fake;
  Controller* c = nullptr;
  std::unique_ptr<DesktopOpener> opener;

  // Calls the handler directly, without the network, and returns the status signals it emitted.
  // The handler takes its answer by non-const reference, hence the named object. Text that is not
  // a JSON object reaches it as an empty one.
  QList<QVariantList> respond(void (Controller::*handler)(QJsonObject&, const QString&), const QByteArray& body) {
    QSignalSpy spy(c, &Controller::pricingRespStatus);
    QJsonObject answer = json(body);
    (c->*handler)(answer, QString());
    // Destroys what the handler released with deleteLater before the caller looks at the lists, so
    // that a bad release shows up in the case that caused it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return spy;
  }

 private slots:
  void initTestCase() {
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    // Set before the controller is first fetched, so that it starts with the fake's addresses.
    qputenv("ORV_SERVICE_CONFIG", fake->serviceJson().toLocal8Bit());
    opener = std::make_unique<DesktopOpener>(dir.path());
    QVERIFY(opener->ready());
    c = Controller::getInstance();
  }

  void s5Answers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("packages");  // afterwards; the list before holds one
    QTest::newRow("code 1") << QByteArray(R"({"code":1,"data":[{"id":1},{"id":2}]})") << true << "" << 2;
    // Success without data empties the list; it does not keep the old one.
    QTest::newRow("code 1, no data") << QByteArray(R"({"code":1})") << true << "" << 0;
    // Only the number 1 counts as success; the same digit as text is a failure and keeps the list.
    QTest::newRow("text 1") << QByteArray(R"({"code":"1","msg":"busy","data":[]})") << false
                            << "GetS5Plan fail:busy" << 1;
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"msg":"no"})") << false << "GetS5Plan fail:no" << 1;
    QTest::newRow("no code") << QByteArray(R"({"msg":"x"})") << false << "GetS5Plan fail:x" << 1;
  }
  void s5Answers() {
    QFETCH(QByteArray, body);
    QFETCH(bool, status);
    QFETCH(QString, message);
    QFETCH(int, packages);
    // Puts one known package in place, so a refused answer has something to keep and an accepted
    // one something to replace.
    respond(&Controller::dealGetS5Plan, R"({"code":1,"data":[{"id":9,"tag":"Popular Plan"}]})");
    const QList<QVariantList> emitted = respond(&Controller::dealGetS5Plan, body);
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted[0], QVariantList({"S5Plan", status, message}));
    QCOMPARE(c->pricing.s5PriceList.size(), packages);
    QCOMPARE(c->getPricingListInfo("isp"), c->pricing.s5PriceList);
    // After a refusal the package set up above must still be found by its tag.
    if (!status) QCOMPARE(c->getS5Pricing("Popular Plan").size(), 1);
  }

  void ispTablesKeepWhatAnAnswerLacks() {
    // The first data block fills the tables for isp and the second those for double_isp, while the
    // region names and codes come from allGeoMap.
    respond(&Controller::dealGetISPPlanPriceV2, R"({"code":1,
      "data":{"GeoMap":[{"area":"America","regioncode":"US","region":"USA"}],
              "PlanPkg":[{"title":"Week","pack_type":"SEASONLY","pack_length":7}],
              "PriceInfo":[{"regioncode":"US","total":3,"price":{"week":2.5}}]},
      "data2":{"GeoMap":[{"area":"Europe","regioncode":"DE","region":"Germany"}]},
      "allGeoMap":[{"regioncode":"US","region":"USA"},{"regioncode":"DE","region":"Germany"}]})");
    QCOMPARE(c->getISPRegionList(), QStringList({"USA", "Germany"}));
    QCOMPARE(c->getISPRegionCodeByName("Germany"), QString("DE"));
    QCOMPARE(c->getISPRegionNameV2("DE"), QString("Germany"));
    QCOMPARE(c->getISPDurationList(), QStringList({"Week"}));
    // The length is given in days and returned in seconds: 7 * 86400 = 604800.
    QCOMPARE(c->getISPDuration("Week"), 7 * 86400);
    QCOMPARE(c->geISPRegionDanJia("week", "US"), 2.5);
    // Prices are looked up by region code; a region's name finds nothing and gives 0.
    QCOMPARE(c->geISPRegionDanJia("week", "USA"), 0.0);
    QCOMPARE(c->getISPPlanInfoByArea("America", "week", "", "isp").size(), 1);
    // Without a type the same search finds nothing, although the isp table has the area.
    QVERIFY(c->getISPPlanInfoByArea("America", "week").isEmpty());
    // The search text is trimmed and compared without regard to case, and it matches the region
    // Germany while the result names its area.
    QCOMPARE(c->getISPPricingAreaList(" GER ", "double_isp"), QStringList({"Europe"}));
    QVERIFY(c->getISPPricingAreaList("", "native_ct_isp").isEmpty());

    // An accepted answer with nothing in it: the region list is emptied, but the second table and
    // the durations stay as the first answer left them.
    const QList<QVariantList> emitted = respond(&Controller::dealGetISPPlanPriceV2, R"({"code":1,"data":{}})");
    QCOMPARE(emitted[0], QVariantList({"ISPPlanCountry", true, ""}));
    QVERIFY(c->getISPRegionList().isEmpty());                               // no allGeoMap
    QCOMPARE(c->getISPPricingAreaList("", "double_isp"), QStringList({"Europe"}));  // no data2
    QCOMPARE(c->getISPDurationList(), QStringList({"Week"}));
    // A JSON true is no number 1 either, so it is refused.
    QCOMPARE(respond(&Controller::dealGetISPPlanPriceV2, R"({"code":true,"msg":"m"})")[0],
             QVariantList({"ISPPlanCountry", false, "dealGetISPPlanPriceV2 fail:m"}));
  }

  void datacenterTables() {
    c->identity.lang = QStringLiteral("traditional");
    respond(&Controller::dealGetDCPlanPrice, R"({"code":1,"data":{
      "GeoMap":[{"area":"Asia","regioncode":"JP","region":"Japan"}],
      "PlanPkg":[{"name":"季","order":2,"pack_type":"SEASONLY","pack_length":7776000},
                 {"name":"週","order":1,"pack_type":"weekly","pack_length":604800}],
      "PriceInfo":[{"regioncode":"JP","total":0,"price":{"week":1.2},"origion_price":{"week":2,"month":9}}]}})");
    QCOMPARE(c->getDCDurationList(), QStringList({"週", "季"}));
    // The search also matches the English name of the package, not only the title shown in the
    // current language.
    QCOMPARE(c->searchDCDurationList("QUART"), QStringList({"季"}));
    // The length is in seconds here: 7776000 / 86400 = 90 days.
    QCOMPARE(c->getDaysByTimeType("season"), 90);
    QCOMPARE(c->getDCRegionDanJia("week", "JP"), 1.2);
    QCOMPARE(c->getDCRegionName("JP"), QString("Japan"));
    QCOMPARE(c->getDCPricingAreaList(), QStringList({"Asia"}));
    QCOMPARE(c->getDCPlanInfoByArea("Asia", "week").size(), 1);
    // The month appears only under origion_price, and a period without an entry in price lists no
    // plan.
    QVERIFY(c->getDCPlanInfoByArea("Asia", "month").isEmpty());
    // The names follow the language at once, without a new answer. The setting also has to stay
    // en, since a later case expects that value in its form.
    c->identity.lang = QStringLiteral("en");
    QCOMPARE(c->getDCDurationList(), QStringList({"WEEKLY", "QUARTERLY"}));
    QCOMPARE(c->getISPTypeList(), QStringList({"SINGLE ISP", "DUAL ISP", "LOCAL ISP"}));
  }

  // A title list naming one package twice lists it twice; replacing the list releases it once.
  void planCountryReplacedTwice() {
    const QByteArray body = R"({"code":1,"data":{"week":[{"country_code":"US","country_name":"USA","price":3}],
      "titlelist":[{"name":"week","time_length":7},{"name":"week","time_length":7}],
      "duration":{"week":"Weekly"}}})";
    // The second round replaces a list in which one package stands twice; releasing it once per
    // entry would delete it twice.
    for (int round = 0; round < 2; ++round) {
      QCOMPARE(respond(&Controller::dealGetISPPlanCountry, body)[0], QVariantList({"ISPPlanCountry", true, ""}));
      QCOMPARE(c->pricing.ispPlanCountryList.size(), 2);
    }
    QCOMPARE(c->getISPDurationString(), QStringList({"Weekly", "Weekly"}));
    QCOMPARE(c->getRegionCode("USA"), QString("US"));
    QCOMPARE(c->getRegionDanJia("week", "USA"), 3.0);
    QCOMPARE(c->getRegionListV2("week"), QStringList({"USA"}));
    QCOMPARE(c->getRegionCount(1), 0);
    QCOMPARE(c->getRegionCount(2), 0);
    QCOMPARE(c->getISPDuration("Weekly"), 7 * 86400);  // a plan-country entry by its title
  }

  // Over HTTPS: the form the fake records, the answer filled in, a repeat within a second not sent.
  void ispPricesFromTheFake() {
    QVERIFY(fake->push("api", "/api/get_isp_country",
                       {FakeService::reply(200, json(R"({"code":1,"allGeoMap":[{"regioncode":"FR","region":"France"}]})"))}));
    QSignalSpy spy(c, &Controller::pricingRespStatus);
    c->getISPPlanCountryApiReqV2("double_isp");
    // Falls within a second of the first call, so only one form may be recorded below.
    c->getISPPlanCountryApiReqV2("double_isp");
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.at(0), QVariantList({"ISPPlanCountry", true, ""}));
    QCOMPARE(c->getISPRegionList(), QStringList({"France"}));
    const QJsonArray sent = fake->records("api", "/api/get_isp_country");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(FakeService::field(sent[0], "isp_type"), QString("double_isp"));
    QCOMPARE(FakeService::field(sent[0], "lang"), QString("en"));
  }

  void money() {
    c->clearDCPayList();
    c->addDCPayList("US", 2.01, 3);
    // Totals are whole thousandths: 2.01 * 3 = 6.03 gives 6030, and another 2.01 * 7 = 14.07
    // brings it to 20100.
    QCOMPARE(c->getDCPayTotal(), qint64(6030));
    c->addDCPayList("DE", 2.01, 7);
    QCOMPARE(c->getDCPayTotal(), qint64(20100));
    c->clearDCPayList();
    QCOMPARE(c->getDCPayTotal(), qint64(0));
    c->addISPPayList("US", 1, 10);
    QCOMPARE(c->getISPPayTotal(), qint64(10000));
    c->clearISPPayList();
  }

  void paymentPages() {
    const QString payment = c->addresses.paymentUrl + "/?client_type=10&search=";
    // Without a login the addresses must carry no autologin part.
    c->account.isLogin = false;
    opener->clear();
    // Each page is waited for before the next, so that they are recorded in order.
    c->clearDCPayList();
    c->addDCPayList("A", 99, 2);
    // The page gets the count and price passed here, not a sum from the pay list, which would be
    // 99 * 2 = 198.
    c->daterCenterPay(7, 2, 7.9);
    QCOMPARE(opener->opened(1).size(), 1);
    c->clearISPPayList();
    // An empty pay list still opens a page, with an empty array in its data.
    c->ispPay(30, 0, 0);
    QCOMPARE(opener->opened(2).size(), 2);
    c->paymentToExplorerByPC("package=ips&id=12");
    QCOMPARE(opener->opened(3),
             QStringList({payment + QByteArray(R"({"dataCenterList":[{"country_code":"A","input_num":2}],"time":7,"total":2,"totalPrice":7.9})")
                                        .toBase64(QByteArray::Base64UrlEncoding),
                          payment + QByteArray(R"({"ispType":"","staticSelectList":[],"time":30,"total":0,"totalPrice":0})")
                                        .toBase64(QByteArray::Base64UrlEncoding),
                          payment + "cGFja2FnZT1pcHMmaWQ9MTI="}));

    UserInfo* user = UserInfo::getInstance();
    user->token = QStringLiteral("tok");
    // The token is stamped with the current time, so it counts as fresh when the address is built.
    user->tokenUTC = uint(QDateTime::currentSecsSinceEpoch());
    c->account.isLogin = true;
    opener->clear();
    c->paymentToExplorerByPC("package=unlimited_s5&id=3");
    const QStringList opened = opener->opened(1);
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].endsWith("&autologin=tok"));
    // The login and the token live in shared objects, so both are cleared again for what follows.
    c->account.isLogin = false;
    user->token.clear();

    QCOMPARE(c->getRechargeUrl("isp"), c->addresses.rechargeS5Url);
    QCOMPARE(c->getRechargeUrl(""), c->addresses.rechargeS5Url);
    QCOMPARE(c->getRechargeUrl("DC"), c->addresses.rechargeDCUrl);
    QVERIFY(c->getRenewUrl().endsWith("/ucenter/staticip/"));
  }

  // The shop's blocking posts: an accepted order asks for its link once, from inside its answer.
  void ordersAndCoupons() {
    QVERIFY(fake->push("shop", "/user/add_order",
                       {FakeService::reply(200, json("{\"code\":1,\"ret_data\":{\"order\":\"A-17\"}}"))}));
    // Two replies for two requests: the accepted order takes the first from inside its own answer,
    // and the direct call for A-18 takes the second.
    QVERIFY(fake->push("shop", "/pay/paypal_pay",
                       {FakeService::reply(200, json("{\"code\":1,\"ret_data\":{\"link\":\"https://pay.example.test/x\"}}")),
                        FakeService::reply(200, json("{\"code\":0,\"msg\":\"closed\"}"))}));
    QSignalSpy pricing(c, &Controller::pricingRespStatus);
    c->addOrderApiReq(12, "paypal", "ips", 10);
    // No wait is needed, as the call returns only after both exchanges. The order itself emits
    // nothing on success; the one signal comes from the link.
    QCOMPARE(pricing.size(), 1);
    QCOMPARE(pricing.at(0), QVariantList({"PayOrder", true, "https://pay.example.test/x"}));
    const QJsonArray orders = fake->records("shop", "/user/add_order");
    QCOMPARE(orders.size(), 1);
    QStringList names;
    for (const QJsonValue& part : orders[0].toObject().value("parts").toArray())
      names << part.toObject().value("name").toString();
    QCOMPARE(names, QStringList({"package_id", "pay_type", "type", "client_type", "coupon_code", "lang"}));
    // An order without a coupon still sends the field, with an empty value.
    QCOMPARE(FakeService::field(orders[0], "coupon_code"), QString(""));
    QCOMPARE(FakeService::field(orders[0], "package_id"), QString("12"));
    const QJsonArray links = fake->records("shop", "/pay/paypal_pay");
    QCOMPARE(links.size(), 1);
    QCOMPARE(FakeService::field(links[0], "order_id"), QString("A-17"));

    c->payOrderApiReq("A-18");
    QCOMPARE(pricing.size(), 2);
    QCOMPARE(pricing.at(1), QVariantList({"PayOrder", false, "dealPayOrder fail:closed"}));

    QVERIFY(fake->push("shop", "/user/add_order", {FakeService::reply(200, json("{\"code\":\"1\",\"ret_data\":{\"order\":\"B\"}}"))}));
    c->addOrderISPApiReq("isp", "paypal", "static", 3, "US", 10, "SAVE");
    // Still the two requests for A-17 and A-18: the code 1 sent as text is refused, so no link is
    // asked for.
    QCOMPARE(fake->records("shop", "/pay/paypal_pay").size(), 2);  // no link asked for a refused order
    // The fake keeps its records across calls, so this order is the second one.
    QCOMPARE(FakeService::field(fake->records("shop", "/user/add_order").at(1), "num"), QString("3"));

    QVERIFY(fake->push("shop", "/get_order_pay_status", {FakeService::reply(200, json("{\"code\":2,\"msg\":\"unpaid\"}"))}));
    QSignalSpy remark(c, &Controller::remarkWhiteIPListStatus);
    c->resultOrderApiReq(17);
    c->getCouponCodeApiReq("SAVE", 12, "ips", "new");
    // Both the order result and the coupon report through this signal, in the order of the calls.
    QCOMPARE(remark.size(), 2);
    QCOMPARE(remark.at(0), QVariantList({false, "unpaid"}));
    QCOMPARE(remark.at(1), QVariantList({true, ""}));
    QCOMPARE(FakeService::field(fake->records("shop", "/getCouponCodeInfo").at(0), "buy_type"), QString("new"));
  }
};

ORV_QTEST_MAIN(PricingTest)
#include "PricingTest.moc"
