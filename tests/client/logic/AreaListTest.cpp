// The area-list answer, the ASN table's text, and the name lists and searches with their case
// rules.
#include <QJsonArray>
#include <QTest>

#include "TestMain.h"
#include "controller/logic/arealist.h"

namespace {

// count countries named "C<i>", each with one state "S" and one city "X".
QJsonObject answerWith(int count, int code = 0) {
  // The count decides the verdict in the tests below: the parser takes 100 countries and calls 99
  // too few.
  QJsonArray data;
  for (int i = 0; i < count; ++i)
    data << QJsonObject{{"code", QStringLiteral("c%1").arg(i)},
                        {"name", QStringLiteral("C%1").arg(i)},
                        {"state_list", QJsonArray{QJsonObject{
                                           {"code", "s"}, {"name", "S"},
                                           {"city_list", QJsonArray{QJsonObject{{"code", "x"}, {"name", "X"}}}}}}}};
  return QJsonObject{{"code", code}, {"msg", "ok"}, {"data", data}};
}

// A city's code is its name in lower case, and the sample states share one code, so they can be
// told apart by name alone.
AreaState state(const char* name, QStringList cities) {
  AreaState state{QStringLiteral("code"), QString::fromUtf8(name), {}};
  for (const QString& city : cities) state.cityList.append(AreaCity{city.toLower(), city});
  return state;
}

// Two countries hold a state of the same name, so duplicates show; names differ in case.
QList<AreaCountry> sampleAreas() {
  // The mixed case separates the matching rules: with case, "United" finds only the first country
  // and "united" only the second, while a search that ignores case finds both. Berlin has no
  // cities, which covers an empty list.
  return {
      AreaCountry{"US", "United States", {state("Texas", {"Austin", "dallas"}), state("new York", {"Buffalo"})}},
      AreaCountry{"GB", "united Kingdom", {state("England", {"London", "Bath"}), state("Texas", {"Tiny"})}},
      AreaCountry{"DE", "Germany", {state("Bayern", {"München"}), state("Berlin", {})}},
  };
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot with a _data twin runs once per row, so
// searches() is called for each row that searches_data() adds.
class AreaListTest : public QObject {
  Q_OBJECT

 private slots:
  void answer();
  void cityKeptByCodeOrName();
  void searches_data();
  void searches();
  void asnText();
};

void AreaListTest::answer() {
  AreaAnswer taken = parseAreaAnswer(answerWith(100));
  QCOMPARE(taken.verdict, AreaAnswer::Verdict::taken);
  QCOMPARE(taken.countries.size(), 100);
  QCOMPARE(taken.countries.at(42).code, QStringLiteral("c42"));
  QCOMPARE(taken.countries.at(42).stateList.at(0).cityList.at(0).name, QStringLiteral("X"));
  // One country short of the hundred taken above with the same code 0, so the count alone changes
  // the verdict.
  QCOMPARE(parseAreaAnswer(answerWith(99)).verdict, AreaAnswer::Verdict::tooFew);
  // 150 countries would be enough, so it is the code 1 that refuses this answer.
  QCOMPARE(parseAreaAnswer(answerWith(150, 1)).verdict, AreaAnswer::Verdict::refused);
  QJsonObject noCode = answerWith(100);
  noCode.remove("code");
  QCOMPARE(parseAreaAnswer(noCode).verdict, AreaAnswer::Verdict::taken);  // a missing code reads 0
  QJsonObject textCode = answerWith(100);
  textCode.insert("code", "1");
  QCOMPARE(parseAreaAnswer(textCode).verdict, AreaAnswer::Verdict::taken);  // not a number: 0
  // Data that is not an array counts as no countries, and because the code is 0 the verdict is
  // tooFew and not refused.
  QCOMPARE(parseAreaAnswer(QJsonObject{{"code", 0}, {"data", "x"}}).verdict, AreaAnswer::Verdict::tooFew);
}

void AreaListTest::cityKeptByCodeOrName() {
  QJsonObject answer = answerWith(100);
  // toArray() gives a separate value, so the replacements below take effect only once the array is
  // inserted back into the answer.
  QJsonArray data = answer.value("data").toArray();
  // Of the four cities in state A, the one with empty code and name and the bare 3 are dropped.
  // Those with only a code "k" or only a name "N" stay, which leaves two.
  data.replace(0, QJsonObject{
                      {"code", "zz"},
                      {"name", "Z"},
                      {"state_list", QJsonArray{QJsonObject{{"code", "a"},
                                                            {"name", "A"},
                                                            {"city_list", QJsonArray{QJsonObject{{"code", ""}, {"name", ""}},
                                                                                     QJsonObject{{"code", "k"}},
                                                                                     QJsonObject{{"name", "N"}}, 3}}},
                                                QJsonObject{{"code", "b"}, {"name", "B"}}, "not an object"}}});
  // The number takes the place of a country, so the array still has 100 entries. The parser keeps
  // it as an empty country, and the answer is still taken.
  data.replace(1, 42);
  answer.insert("data", data);
  const AreaAnswer parsed = parseAreaAnswer(answer);
  QCOMPARE(parsed.verdict, AreaAnswer::Verdict::taken);
  const AreaCountry& z = parsed.countries.at(0);
  // A, B and the plain string make three: an entry that is no object still fills a place in the
  // state list.
  QCOMPARE(z.stateList.size(), 3);
  QCOMPARE(z.stateList.at(0).cityList.size(), 2);
  QCOMPARE(z.stateList.at(0).cityList.at(0).code, QStringLiteral("k"));
  QCOMPARE(z.stateList.at(0).cityList.at(1).name, QStringLiteral("N"));
  QVERIFY(z.stateList.at(1).cityList.isEmpty());  // a state without city_list stays
  QVERIFY(z.stateList.at(2).name.isEmpty());
  QVERIFY(parsed.countries.at(1).name.isEmpty() && parsed.countries.at(1).stateList.isEmpty());
}

// Arguments come in the order country, state, city, as far as the operation takes them. Expected
// lists are sorted with upper case before lower, so "united Kingdom" follows "United States" and
// "dallas" follows "Tiny".
void AreaListTest::searches_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("all countries") << "countries" << QStringList{}
                                 << QStringList{"Germany", "United States", "united Kingdom"};
  QTest::newRow("country search ignores case") << "searchCountries" << QStringList{"UNITED"}
                                               << QStringList{"United States", "united Kingdom"};
  QTest::newRow("states of countries in any case") << "states" << QStringList{"united"}
                                                   << QStringList{"England", "Texas", "Texas", "new York"};
  QTest::newRow("state search: every state, duplicates") << "searchStates" << QStringList{"", ""}
      << QStringList{"Bayern", "Berlin", "England", "Texas", "Texas", "new York"};
  // The country is matched with case here, unlike in the "states" row: "united" misses "United
  // States", so "new York" and the second Texas are absent.
  QTest::newRow("state search: country with case") << "searchStates" << QStringList{"united", ""}
                                                   << QStringList{"England", "Texas"};
  QTest::newRow("state search: state in any case") << "searchStates" << QStringList{"", "NEW"}
                                                   << QStringList{"new York"};
  // The country matches in any case, but "texas" is not "Texas", so no city is found.
  QTest::newRow("cities: state with case") << "cities" << QStringList{"UNITED", "texas"} << QStringList{};
  // Texas of the United States gives Austin and dallas, Texas of the United Kingdom gives Tiny,
  // and the three are sorted as one list.
  QTest::newRow("cities: country in any case") << "cities" << QStringList{"UNITED", "Texas"}
                                               << QStringList{"Austin", "Tiny", "dallas"};
  QTest::newRow("city search: all") << "searchCities" << QStringList{"", "", ""}
      << QStringList{"Austin", "Bath", "Buffalo", "London", "München", "Tiny", "dallas"};
  QTest::newRow("city search: country with case") << "searchCities" << QStringList{"United", "", ""}
                                                  << QStringList{"Austin", "Buffalo", "dallas"};
  QTest::newRow("city search: city in any case") << "searchCities" << QStringList{"", "", "DA"}
                                                 << QStringList{"dallas"};
  QTest::newRow("city search: non-ASCII any case") << "searchCities" << QStringList{"", "Bay", "MÜN"}
                                                   << QStringList{"München"};
}

void AreaListTest::searches() {
  QFETCH(QString, operation);
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, expected);
  const QList<AreaCountry> areas = sampleAreas();
  QStringList actual;
  // The operation text picks the function under test. A row with a new operation needs a branch
  // here, since actual otherwise stays empty.
  if (operation == "countries") actual = countryNames(areas);
  if (operation == "searchCountries") actual = searchCountryNames(areas, arguments.at(0));
  if (operation == "states") actual = stateNames(areas, arguments.at(0));
  if (operation == "searchStates") actual = searchStateNames(areas, arguments.at(0), arguments.at(1));
  if (operation == "cities") actual = cityNames(areas, arguments.at(0), arguments.at(1));
  if (operation == "searchCities")
    actual = searchCityNames(areas, arguments.at(0), arguments.at(1), arguments.at(2));
  QCOMPARE(actual, expected);
}

void AreaListTest::asnText() {
  const QByteArray text =
      "7922,Comcast Cable\r\n"
      "701,Verizon,Business\r\n"  // two commas
      "\r\n"
      "3320,Deutsche Telekom AG\n"  // LF only
      "no comma here\n"
      "4134,中国电信\r\n"
      "7922,Comcast Cable\r\n"  // a duplicate
      "9999,\r\n"               // no name
      "8075,Microsoft Corporation";
  // A line is kept when it holds exactly one comma. Of the nine lines, the one with two commas,
  // the blank one and the one with none are dropped, which leaves six, including the last one
  // without a line end.
  const QList<AsnItem> items = parseAsnText(text);
  QStringList pairs;
  for (const AsnItem& item : items) pairs << item.asnCode + QLatin1Char('|') + item.ispName;
  QCOMPARE(pairs, (QStringList{"7922|Comcast Cable", "3320|Deutsche Telekom AG", "4134|中国电信",
                               "7922|Comcast Cable", "9999|", "8075|Microsoft Corporation"}));
  // An empty search lists the names of all items but 9999, whose name is empty. The repeated
  // Comcast line stays twice.
  QCOMPARE(searchAsnNames(items, QString()),
           (QStringList{"Comcast Cable", "Comcast Cable", "Deutsche Telekom AG", "Microsoft Corporation",
                        "中国电信"}));
  QCOMPARE(searchAsnNames(items, QStringLiteral("TELEKOM")), QStringList{"Deutsche Telekom AG"});
  QCOMPARE(searchAsnNames(items, QStringLiteral("电信")), QStringList{"中国电信"});
  QVERIFY(searchAsnNames(items, QStringLiteral("7922")).isEmpty());  // names only, not codes
}

ORV_QTEST_MAIN(AreaListTest)
#include "AreaListTest.moc"
