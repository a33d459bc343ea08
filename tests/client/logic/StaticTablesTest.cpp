// The ISP type, duration and region tables of the static-IP pages over injected plan tables.
#include <QTest>
#include <memory>

#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PriceInfo.h"
#include "TestMain.h"
#include "controller/logic/statictables.h"

namespace {

// Owns the objects of a few plan tables for one test.
struct Tables {
  // Parent of each object the helpers below create, so they are deleted together with the Tables.
  // The lists hold plain pointers and own nothing.
  QObject owner;
  QList<QObject*> dcPackages, ispPackages, ispCountries, dcPrices;
  QList<QObject*> singleRegions, dualRegions, localRegions;

  // The unit of length depends on the table: datacenter packages hold seconds (604800 for a week),
  // ISP packages hold days (7). A number in the wrong unit would not be caught here and would only
  // show in the computed duration.
  void package(QList<QObject*>& list, const QString& name, const QString& timeType, int length) {
    auto* pkg = new PlanPkgInfo(&owner);
    pkg->setName(name);
    pkg->setTimeType(timeType);
    pkg->setTimeLength(length);
    list << pkg;
  }
  void country(const QString& name, int days) {
    auto* price = new PriceInfo(&owner);
    price->setName(name);
    price->setTimeLength(days);
    ispCountries << price;
  }
  void region(QList<QObject*>& list, const QString& code, const QString& name) {
    auto* region = new ISPRegionInfo(&owner);
    region->setRegionCode(code);
    region->setRegionName(name);
    list << region;
  }
  // The price key, such as "week", is stored in the name field; together with the region code it
  // identifies the entry for unitPriceOf.
  void price(const QString& key, const QString& code, double disc) {
    auto* price = new PriceInfo(&owner);
    price->setName(key);
    price->setRegionCode(code);
    price->setDiscPrice(disc);
    dcPrices << price;
  }
};

}  // namespace

class StaticTablesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row goes from a shown name to its key and back to a name in the given language. The way
  // back need not return the input: "LOCAL MAINSTREAM ISP" becomes native_isp, whose English name
  // is "LOCAL ISP". Text that matches no name passes through unchanged, case included, and without
  // a language the key itself is shown.
  void ispTypes_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");  // ispTypeName of the key
    QTest::newRow("en single") << "en" << "SINGLE ISP" << "isp" << "SINGLE ISP";
    QTest::newRow("en dual") << "en" << "DUAL ISP" << "double_isp" << "DUAL ISP";
    QTest::newRow("pricing local") << "en" << "LOCAL MAINSTREAM ISP" << "native_isp" << "LOCAL ISP";
    QTest::newRow("en local") << "en" << "LOCAL ISP" << "native_isp" << "LOCAL ISP";
    QTest::newRow("zh single") << "traditional" << "單ISP" << "isp" << "單ISP";
    QTest::newRow("zh dual") << "traditional" << "雙ISP" << "double_isp" << "雙ISP";
    QTest::newRow("zh local") << "traditional" << "本地主流運營商ISP" << "native_isp" << "本地主流運營商ISP";
    QTest::newRow("key passes") << "en" << "isp" << "isp" << "SINGLE ISP";
    QTest::newRow("empty") << "en" << "" << "" << "";
    QTest::newRow("other key") << "en" << "native_ct_isp" << "native_ct_isp" << "native_ct_isp";
    QTest::newRow("no language") << "" << "DUAL ISP" << "double_isp" << "double_isp";
    QTest::newRow("lower case name") << "en" << "single isp" << "single isp" << "single isp";
  }
  void ispTypes() {
    QFETCH(QString, lang);
    QFETCH(QString, in);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QCOMPARE(ispTypeKey(in), key);
    QCOMPARE(ispTypeName(key, lang), name);
  }

  // The order is single, dual, local. A language other than "en" and "traditional" gives an empty
  // list, even "zh".
  void ispTypeLists() {
    QCOMPARE(ispTypeList("en"), QStringList({"SINGLE ISP", "DUAL ISP", "LOCAL ISP"}));
    QCOMPARE(ispTypeList("traditional"), QStringList({"單ISP", "雙ISP", "本地主流運營商ISP"}));
    QVERIFY(ispTypeList("").isEmpty());
    QVERIFY(ispTypeList("zh").isEmpty());
  }

  // A title ending in "Day" is settled by the number in front of it, at 86400 seconds a day, and
  // gives 0 when that is no number. Other titles are looked up by package name first: "WEEKLY"
  // takes 3 days from its package instead of the fixed week, and "HALF" takes the package's 180
  // days over the country entry's 1. "MONTHLY" is in neither table and gets the fixed 30 days.
  void durations_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("seconds");
    QTest::newRow("MONTHLY") << "MONTHLY" << 2592000;
    QTest::newRow("MONYHLY") << "MONYHLY" << 2592000;
    QTest::newRow("lower case") << "monthly" << 0;
    QTest::newRow("DAILY") << "DAILY" << 86400;
    QTest::newRow("TWO-WEEK") << "TWO-WEEK" << 1209600;
    QTest::newRow("TWO-MONTH") << "TWO-MONTH" << 5184000;
    QTest::newRow("QUARTERLY") << "QUARTERLY" << 7776000;
    QTest::newRow("7Day") << "7Day" << 604800;
    QTest::newRow("30Day") << "30Day" << 2592000;
    QTest::newRow("7 day") << "7 day" << 0;
    QTest::newRow("Day") << "Day" << 0;
    QTest::newRow("xDay") << "xDay" << 0;
    QTest::newRow("Day beats table") << "WEEKLYDay" << 0;
    // 99999 * 86400 is 8639913600, more than a 32-bit int can hold, so the answer is 0 rather than
    // a wrapped number.
    QTest::newRow("too many days") << "99999Day" << 0;
    QTest::newRow("package title") << "WEEKLY" << 3 * 86400;          // the package wins
    QTest::newRow("country entry") << "BIWEEKLY" << 14 * 86400;
    QTest::newRow("package before country") << "HALF" << 180 * 86400;
    QTest::newRow("unknown") << "YEARLY" << 0;
  }
  void durations() {
    QFETCH(QString, title);
    QFETCH(int, seconds);
    Tables t;
    t.package(t.ispPackages, "WEEKLY", "WEEK3", 3);
    t.package(t.ispPackages, "HALF", "HALFYEAR", 180);
    t.country("HALF", 1);
    t.country("BIWEEKLY", 14);
    QCOMPARE(ispDurationSeconds(title, t.ispPackages, t.ispCountries), seconds);
    // The fixed table knows nothing of packages: for "WEEKLY" it still gives 7 * 86400 = 604800,
    // while the call above gave 259200 from the 3-day package.
    QCOMPARE(fixedDurationSeconds(title), title == "WEEKLY" ? 604800 : fixedDurationSeconds(title));
  }

  // "season" finds the QUARTERLY package, in the datacenter table before the ISP table. Datacenter
  // lengths are divided down to days, 7776000 / 86400 = 90, and ISP lengths are taken as they are,
  // 45. The time type is matched without regard to case, and an ISP package is also found by its
  // title.
  void daysByTimeTypes_data() {
    QTest::addColumn<bool>("dc");
    QTest::addColumn<bool>("isp");
    QTest::addColumn<QString>("tt");
    QTest::addColumn<int>("days");
    QTest::newRow("season from dc") << true << true << "season" << 90;
    QTest::newRow("season from isp") << false << true << "season" << 45;
    QTest::newRow("season from neither") << false << false << "season" << 0;
    QTest::newRow("week from dc, fraction dropped") << true << true << "week" << 7;
    QTest::newRow("isp upper-cased type") << false << true << "MONTHLY" << 30;
    QTest::newRow("isp title key") << false << true << "Quarter title" << 45;
    QTest::newRow("title itself") << true << false << "QUARTERLY" << 90;
    QTest::newRow("unknown") << true << true << "year" << 0;
  }
  void daysByTimeTypes() {
    QFETCH(bool, dc);
    QFETCH(bool, isp);
    QFETCH(QString, tt);
    QFETCH(int, days);
    Tables t;
    if (dc) {
      t.package(t.dcPackages, "季", "QUARTERLY", 7776000);
      // One hour over a week, 608400 seconds, is about 7.04 days; the expected 7 shows that the
      // division drops the fraction.
      t.package(t.dcPackages, "週", "WEEKLY", 604800 + 3600);
    }
    if (isp) {
      t.package(t.ispPackages, "Quarter title", "QUARTERLY", 45);
      t.package(t.ispPackages, "Month title", "monthly", 30);
    }
    QCOMPARE(daysByTimeType(tt, t.dcPackages, t.ispPackages), days);
  }

  // English shows the time types in upper case, "traditional" shows the package names, and no
  // language shows nothing. The optional filter looks at the time type without regard to case,
  // never at the name shown: "WEEK" finds the weekly package, but "週" finds none even where that
  // is its title.
  void durationLists() {
    Tables t;
    t.package(t.dcPackages, "週", "weekly", 604800);
    t.package(t.dcPackages, "月", "MONTHLY", 2592000);
    t.package(t.ispPackages, "Weekly pack", "WEEKLY", 7);
    t.package(t.ispPackages, "Monthly pack", "MONTHLY", 30);
    QCOMPARE(dcDurationList(t.dcPackages, "en"), QStringList({"WEEKLY", "MONTHLY"}));
    QCOMPARE(dcDurationList(t.dcPackages, "traditional"), QStringList({"週", "月"}));
    QVERIFY(dcDurationList(t.dcPackages, "").isEmpty());
    QCOMPARE(dcDurationList(t.dcPackages, "traditional", "WEEK"), QStringList({"週"}));
    QCOMPARE(dcDurationList(t.dcPackages, "en", "week"), QStringList({"WEEKLY"}));
    QVERIFY(dcDurationList(t.dcPackages, "traditional", "週").isEmpty());
    QCOMPARE(packageNames(t.ispPackages), QStringList({"Weekly pack", "Monthly pack"}));
    // ispDurationKey goes from a package's name to its time type only; a time type passed in as
    // the name finds nothing.
    QCOMPARE(ispDurationKey("Monthly pack", t.ispPackages), QString("MONTHLY"));
    QCOMPARE(ispDurationKey("MONTHLY", t.ispPackages), QString());
  }

  // A name is matched exactly, so "germany" has no code. regionNameByCodeIn searches the lists in
  // the order given and the first hit wins: "US" and "DE" come from the single list although later
  // lists hold them under other names, and "JP" is reached only in the third.
  void regions() {
    Tables t;
    t.region(t.singleRegions, "US", "United States-Ohio");
    t.region(t.singleRegions, "DE", "Germany");
    t.region(t.dualRegions, "US", "USA dual");
    t.region(t.localRegions, "JP", "Japan-Tokyo");
    t.region(t.localRegions, "DE", "Germany local");
    QCOMPARE(regionNames(t.singleRegions), QStringList({"United States-Ohio", "Germany"}));
    QCOMPARE(regionCodeByName(t.singleRegions, "Germany"), QString("DE"));
    QCOMPARE(regionCodeByName(t.singleRegions, "germany"), QString());
    QCOMPARE(regionNameByCode(t.singleRegions, "US"), QString("United States-Ohio"));
    const QList<const QList<QObject*>*> plans{&t.singleRegions, &t.dualRegions, &t.localRegions};
    QCOMPARE(regionNameByCodeIn(plans, "JP"), QString("Japan-Tokyo"));
    QCOMPARE(regionNameByCodeIn(plans, "US"), QString("United States-Ohio"));
    QCOMPARE(regionNameByCodeIn(plans, "DE"), QString("Germany"));
    QCOMPARE(regionNameByCodeIn(plans, "FR"), QString());
  }

  // Key and region must both match. A pair without an entry reads as 0.0, so a caller cannot tell
  // a missing price from a price of zero.
  void prices() {
    Tables t;
    t.price("week", "US", 1.5);
    t.price("month", "US", 4.25);
    t.price("week", "DE", 2.0);
    QCOMPARE(unitPriceOf(t.dcPrices, "month", "US"), 4.25);
    QCOMPARE(unitPriceOf(t.dcPrices, "week", "DE"), 2.0);
    QCOMPARE(unitPriceOf(t.dcPrices, "month", "DE"), 0.0);
  }

  // The search ignores case and keeps both the order and the duplicates of the list. An empty
  // search text is contained in any entry, so it filters nothing.
  void searches_data() {
    QTest::addColumn<QString>("ser");
    QTest::addColumn<QStringList>("kept");
    const QStringList all{"United States", "UNITED KINGDOM", "Germany", "Germany"};
    QTest::newRow("empty keeps all") << "" << all;
    QTest::newRow("lower matches upper") << "united" << QStringList({"United States", "UNITED KINGDOM"});
    QTest::newRow("duplicates kept") << "germ" << QStringList({"Germany", "Germany"});
    QTest::newRow("none") << "France" << QStringList();
  }
  void searches() {
    QFETCH(QString, ser);
    QFETCH(QStringList, kept);
    QCOMPARE(entriesContaining({"United States", "UNITED KINGDOM", "Germany", "Germany"}, ser), kept);
  }
};

ORV_QTEST_MAIN(StaticTablesTest)
#include "StaticTablesTest.moc"
