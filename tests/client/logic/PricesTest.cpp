// Price answers into plan tables, and the pricing page's queries over them.
#include <QJsonDocument>
#include <QTest>

#include "DataCenterPrice.h"
#include "ISPPriceInfo.h"
#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PriceInfo.h"
#include "TestMain.h"
#include "controller/logic/prices.h"

namespace {

// Text that fails to parse yields an empty object rather than an error, so a typo in a literal
// shows up as missing fields in the checks.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Reads one text property off a whole list, so that order and content are compared in a single
// QCOMPARE. The cast result is used at once, so the list must hold nothing but T objects.
template <typename T>
QStringList field(const QList<QObject*>& list, QString (T::*getter)() const) {
  QStringList values;
  for (QObject* o : list) values << (qobject_cast<T*>(o)->*getter)();
  return values;
}

}  // namespace

// Qt Test runs the private slots as tests, and success() once for each row of success_data(). The
// table tests feed a JSON literal to the function under test and cast the QObject lists it fills
// back to their concrete types.
class PricesTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test function or data row. No event loop turns between them to carry out
  // pending deleteLater() calls, so they are delivered here and do not pile up across tests.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void success_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::newRow("number 1") << QByteArray(R"({"code":1})") << true;
    QTest::newRow("1.0") << QByteArray(R"({"code":1.0})") << true;
    // Only the JSON number 1 counts as success; text and booleans are not converted.
    QTest::newRow("text 1") << QByteArray(R"({"code":"1"})") << false;
    QTest::newRow("true") << QByteArray(R"({"code":true})") << false;
    QTest::newRow("0") << QByteArray(R"({"code":0})") << false;
    QTest::newRow("missing") << QByteArray(R"({"msg":"x"})") << false;
  }
  void success() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QCOMPARE(isPriceSuccess(QJsonDocument::fromJson(answer).object()), ok);
  }

  void s5AndUnlimitedPackages() {
    QList<QObject*> s5 = s5Packages(json(R"({"d":[
        {"id":4,"num":100,"money":9.5,"discounts_price":8,"give_num":5,"tag":"Popular Plan"},
        {"id":5,"num":12.5,"money":"9","discounts_price":2147483648,"give_num":2147483648,"tag":7}]})")
                                        .value("d")
                                        .toArray());
    QCOMPARE(s5.size(), 2);
    auto* a = qobject_cast<PriceInfo*>(s5[0]);
    auto* b = qobject_cast<PriceInfo*>(s5[1]);
    QCOMPARE(a->getId(), 4);
    QCOMPARE(a->getNum(), 100);
    QCOMPARE(a->getPrice(), 9.5);
    QCOMPARE(a->getDiscPrice(), 8.0);
    QCOMPARE(a->getGiveNum(), 5);
    QCOMPARE(a->getName(), QString("Popular Plan"));
    QCOMPARE(b->getNum(), 0);              // 12.5 is no integer
    QCOMPARE(b->getPrice(), 0.0);          // "9" is no number
    // One past the largest 32-bit int still fits here because the price is a double; the same
    // number in give_num becomes 0.
    QCOMPARE(b->getDiscPrice(), 2147483648.0);
    QCOMPARE(b->getGiveNum(), 0);          // does not fit 32 bits
    // The tag is the number 7, not text, so the name stays empty.
    QCOMPARE(b->getName(), QString());
    releaseAll(s5);

    QList<QObject*> unlimited =
        unlimitPackages(json(R"({"d":[{"id":1,"duration":86400},{"id":3,"name":"Day"},{"id":3},5]})")
                            .value("d")
                            .toArray());
    // The bare 5 is no object but still gets an entry, so positions keep matching the answer.
    QCOMPARE(unlimited.size(), 4);
    QList<bool> defaults;
    for (QObject* o : unlimited) defaults << qobject_cast<PriceInfo*>(o)->getIsDefault();
    // The default mark follows id 3, with or without a name, and two entries may carry it.
    QCOMPARE(defaults, QList<bool>({false, true, true, false}));
    QCOMPARE(qobject_cast<PriceInfo*>(unlimited[0])->getDuration(), 86400);
    releaseAll(unlimited);
  }

  void datacenterTable() {
    DataCenterPrice dc;
    fillPriceTable(dc, json(R"({
      "GeoMap":[{"area":"Europe","regioncode":"DE","region":"Germany-Berlin"}],
      "PlanPkg":[{"id":1,"name":"季","order":3,"pack_type":"SEASONLY","pack_length":7776000},
                 {"id":2,"name":"a","order":1,"pack_type":"WEEKLY"},
                 {"id":3,"name":"b","order":2},{"id":4,"name":"c","order":1}],
      "PriceInfo":[{"id":9,"regioncode":"DE","total":4,"price":{"week":2},
                    "origion_price":{"month":10,"week":3}}],
      "Other":"skipped"})"),
                   true);
    // Orders 3, 1, 2, 1 become 1, 1, 2, 3; "a" and "c" share order 1 and keep their order from the
    // answer.
    sortByOrder(dc.packageList);
    QCOMPARE(field(dc.packageList, &PlanPkgInfo::getName), QStringList({"a", "c", "b", "季"}));
    QCOMPARE(qobject_cast<PlanPkgInfo*>(dc.packageList[3])->getTimeType(), QString("QUARTERLY"));
    // Rows follow the keys of "price": the "month" found only in "origion_price" makes none.
    QCOMPARE(dc.priceList.size(), 1);
    auto* p = qobject_cast<PriceInfo*>(dc.priceList[0]);
    QCOMPARE(p->getName(), QString("week"));
    // The list price comes from "origion_price" (3) and the discounted one from "price" (2).
    QCOMPARE(p->getPrice(), 3.0);
    QCOMPARE(p->getDiscPrice(), 2.0);
    QCOMPARE(p->getTotal(), 4);
    QCOMPARE(p->getRegionCode(), QString("DE"));
    QCOMPARE(p->getId(), 9);

    // Without GeoMap the regions stay; a PlanPkg that is no array keeps the packages.
    fillPriceTable(dc, json(R"({"PlanPkg":{},"PriceInfo":[]})"), true);
    QCOMPARE(dc.regionList.size(), 1);
    QCOMPARE(dc.packageList.size(), 4);
    // An empty array is still an array, so it replaces the old rows with none.
    QVERIFY(dc.priceList.isEmpty());
  }

  void ispTable() {
    DataCenterPrice isp;
    fillPriceTable(isp, json(R"({
      "PlanPkg":[{"id":1,"title":"Quarter","name":"x","order":5,"pack_type":"SEASONLY","pack_length":90},
                 {"id":2,"title":"Week","order":1,"pack_type":"WEEKLY","pack_length":7}],
      "PriceInfo":[{"id":9,"regioncode":"US","total":1,"price":{"week":2,"month":6}}]})"),
                   false);
    // With false as the last argument the name comes from "title", even where "name" is present.
    QCOMPARE(field(isp.packageList, &PlanPkgInfo::getName), QStringList({"Quarter", "Week"}));
    auto* quarter = qobject_cast<PlanPkgInfo*>(isp.packageList[0]);
    QCOMPARE(quarter->getTimeType(), QString("SEASONLY"));
    // The answer's order 5 is not taken over in this mode, and SEASONLY keeps its spelling instead
    // of becoming QUARTERLY.
    QCOMPARE(quarter->getOrder(), 0);
    QCOMPARE(quarter->getTimeLength(), 90);
    // QJsonObject walks its keys sorted, so "month" precedes "week" whatever the answer's order.
    QCOMPARE(field(isp.priceList, &PriceInfo::getName), QStringList({"month", "week"}));
    // Without "origion_price" the list price stays 0, and the amount is found only as the
    // discounted price.
    QCOMPARE(qobject_cast<PriceInfo*>(isp.priceList[0])->getPrice(), 0.0);
    QCOMPARE(qobject_cast<PriceInfo*>(isp.priceList[0])->getDiscPrice(), 6.0);
  }

  void planCountryTitles() {
    PlanCountryTables t = planCountryTables(json(R"({
      "week":[{"num":3,"price":1.5,"country_code":"US","country_name":"USA"}],
      "month":[{"country_code":"DE","country_name":"Germany"},{"country_code":"FR"}],
      "omitted":[{"country_code":"JP"}],
      "titlelist":[{"name":"week","time_length":7},{"name":"month","time_length":30},
                   {"name":"week","time_length":8},{"name":"nothing"}],
      "duration":{"week":"Weekly","month":"Monthly"}})"));
    // One package named twice; the omitted one is gone, its country prices stay.
    QCOMPARE(field(t.packages, &PriceInfo::getKeyName), QStringList({"week", "month", "week"}));
    // Both "week" rows are the same object, so the later time_length, 8, overwrites 7 for both.
    // "nothing" has no price array in the answer and gets no row.
    QCOMPARE(t.packages[0], t.packages[2]);
    QCOMPARE(qobject_cast<PriceInfo*>(t.packages[0])->getTimeLength(), 8);
    QCOMPARE(t.titles, QStringList({"Weekly", "Monthly", "Weekly"}));
    // Countries come in sorted key order: month (DE, FR), omitted (JP), week (US).
    QCOMPARE(field(t.countryPrices, &ISPPriceInfo::getCountryCode), QStringList({"DE", "FR", "JP", "US"}));
    QCOMPARE(qobject_cast<ISPPriceInfo*>(t.countryPrices[3])->getNum(), 3);
    // Replaced twice: each object released once (ASan sees a double release).
    releaseAll(t.packages);
    // Carries out the deletions now, so a double release would surface here, before the second set
    // of tables is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PlanCountryTables again = planCountryTables(json(R"({"a":[],"titlelist":[{"name":"a"},{"name":"a"}]})"));
    releaseAll(again.packages);
    releaseAll(t.countryPrices);
  }

  void areasAndPlans() {
    DataCenterPrice holder;
    fillPriceTable(holder, json(R"({
      "GeoMap":[{"area":"North America","regioncode":"US","region":"USA-Ohio"},
                {"area":"Europe","regioncode":"DE","region":"Germany"},
                {"area":"North America","regioncode":"CA","region":"Canada"},
                {"area":"Asia","regioncode":"RU","region":"Russia"}],
      "PriceInfo":[{"regioncode":"US","price":{"week":2}},{"regioncode":"US","price":{"week":9}},
                   {"regioncode":"CA","price":{"month":3}},{"regioncode":"DE","price":{"week":4}}]})"),
                   false);
    // The filter is trimmed, ignores case and matches inside the region name: "us" finds USA-Ohio
    // and also Russia, whose code is RU.
    QCOMPARE(areaNames(holder.regionList, " us "), QStringList({"Asia", "North America"}));
    // An empty filter keeps all areas, sorted and without repeats, though North America has two
    // regions.
    QCOMPARE(areaNames(holder.regionList, ""), QStringList({"Asia", "Europe", "North America"}));
    QList<QObject*> plans = plansOfArea(holder, "North America", "week", "");
    // The US has two weekly rows, 2 and 9, and only the first is kept; Canada has no weekly price.
    QCOMPARE(plans.size(), 1);
    QCOMPARE(qobject_cast<PriceInfo*>(plans[0])->getDiscPrice(), 2.0);
    QCOMPARE(plansOfArea(holder, "North America", "month", "").size(), 1);
    // "usa" leaves only the US, which has no monthly price; the one match above was Canada.
    QVERIFY(plansOfArea(holder, "North America", "month", "usa").isEmpty());
    QVERIFY(plansOfArea(holder, "Europe", "season", "").isEmpty());
  }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after the
// class.
ORV_QTEST_MAIN(PricesTest)
#include "PricesTest.moc"
