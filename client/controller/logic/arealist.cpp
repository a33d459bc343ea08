/*
 * Turns the area answer's JSON and the ASN table's text into plain value lists, and answers name
 * queries over such lists. The parser fills the tree of countries, states and cities from the
 * inside out. The queries walk down that tree, narrow it by a part of the name at each filtered
 * level, and pass what they gathered through sorted. Nothing is cached: a query scans the lists it
 * is given from the start.
 */
#include "controller/logic/arealist.h"

#include <QJsonArray>
#include <algorithm>

#include "controller/logic/listfiles.h"

namespace {

QString textOf(const QJsonObject& object, const char* key) {
  return jsonText(object.value(QLatin1String(key)));
}

// The list comes by value, so sorting in place leaves the caller's list alone. Upper case goes
// before lower case: "Zug" stands before "aarau".
QStringList sorted(QStringList names) {
  std::sort(names.begin(), names.end());
  return names;
}

// An empty part is contained in every name, so an empty filter lets its whole level through.
bool holds(const QString& name, const QString& part, Qt::CaseSensitivity sensitivity) {
  return name.contains(part, sensitivity);
}

}  // namespace

AreaAnswer parseAreaAnswer(const QJsonObject& answer) {
  AreaAnswer result;
  if (jsonInt32(answer.value(QLatin1String("code"))) != 0) return result;
  // A missing member, or one that is not an array, reads as an empty array and so ends as tooFew,
  // not as refused.
  const QJsonArray data = answer.value(QLatin1String("data")).toArray();
  // The raw elements are counted before any is parsed: 99 give tooFew, 100 are taken.
  if (data.size() < kMinAreaCountries) {
    result.verdict = AreaAnswer::Verdict::tooFew;
    return result;
  }
  result.verdict = AreaAnswer::Verdict::taken;
  for (const QJsonValue& countryValue : data) {
    // An element that is no object reads as an empty one and still gets its entry, so the result
    // has as many countries as data has elements.
    const QJsonObject countryObject = countryValue.toObject();
    AreaCountry country{textOf(countryObject, "code"), textOf(countryObject, "name"), {}};
    for (const QJsonValue& stateValue : countryObject.value(QLatin1String("state_list")).toArray()) {
      const QJsonObject stateObject = stateValue.toObject();
      AreaState state{textOf(stateObject, "code"), textOf(stateObject, "name"), {}};
      for (const QJsonValue& cityValue : stateObject.value(QLatin1String("city_list")).toArray()) {
        const QJsonObject cityObject = cityValue.toObject();
        AreaCity city{textOf(cityObject, "code"), textOf(cityObject, "name")};
        if (!city.code.isEmpty() || !city.name.isEmpty()) state.cityList.append(city);
      }
      // append stores a copy, so the cities must be in the state before this point; the same holds
      // for the states of a country below.
      country.stateList.append(state);
    }
    result.countries.append(country);
  }
  return result;
}

QList<AsnItem> parseAsnText(const QByteArray& text) {
  QList<AsnItem> items;
  // The loop variable is a copy, which lets the CR be chopped. The empty piece after a final LF
  // has one part and is dropped below.
  for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringList parts = line.split(QLatin1Char(','));
    // Parts are not trimmed, and "AS1," still counts as two, with an empty name; searchAsnNames
    // leaves such names out.
    if (parts.size() == 2) items.append(AsnItem{parts.at(0), parts.at(1)});
  }
  return items;
}

QStringList countryNames(const QList<AreaCountry>& countries) {
  QStringList names;
  for (const AreaCountry& country : countries) names.append(country.name);
  return sorted(names);
}

QStringList searchCountryNames(const QList<AreaCountry>& countries, const QString& cName) {
  QStringList names;
  for (const AreaCountry& country : countries)
    if (holds(country.name, cName, Qt::CaseInsensitive)) names.append(country.name);
  return sorted(names);
}

// The country is matched by containment, not equality: "Guinea" also brings the states of
// "Guinea-Bissau", in one merged list.
QStringList stateNames(const QList<AreaCountry>& countries, const QString& cName) {
  QStringList names;
  for (const AreaCountry& country : countries)
    if (holds(country.name, cName, Qt::CaseInsensitive))
      for (const AreaState& state : country.stateList) names.append(state.name);
  return sorted(names);
}

// Only the state is matched loosely: with a country "France", cName "france" finds nothing here,
// though stateNames would accept it.
QStringList searchStateNames(const QList<AreaCountry>& countries, const QString& cName,
                             const QString& sName) {
  QStringList names;
  for (const AreaCountry& country : countries)
    if (holds(country.name, cName, Qt::CaseSensitive))
      for (const AreaState& state : country.stateList)
        if (holds(state.name, sName, Qt::CaseInsensitive)) names.append(state.name);
  return sorted(names);
}

QStringList cityNames(const QList<AreaCountry>& countries, const QString& cName, const QString& sName) {
  QStringList names;
  for (const AreaCountry& country : countries)
    if (holds(country.name, cName, Qt::CaseInsensitive))
      for (const AreaState& state : country.stateList)
        if (holds(state.name, sName, Qt::CaseSensitive))
          for (const AreaCity& city : state.cityList) names.append(city.name);
  return sorted(names);
}

// The upper two levels must match in case, so a wrongly cased country or state gives an empty list
// whatever the city text is.
QStringList searchCityNames(const QList<AreaCountry>& countries, const QString& coName,
                            const QString& sName, const QString& cName) {
  QStringList names;
  for (const AreaCountry& country : countries)
    if (holds(country.name, coName, Qt::CaseSensitive))
      for (const AreaState& state : country.stateList)
        if (holds(state.name, sName, Qt::CaseSensitive))
          for (const AreaCity& city : state.cityList)
            if (holds(city.name, cName, Qt::CaseInsensitive)) names.append(city.name);
  return sorted(names);
}

// Empty names are tested for first, as an empty search text would otherwise match them.
QStringList searchAsnNames(const QList<AsnItem>& items, const QString& asn) {
  QStringList names;
  for (const AsnItem& item : items)
    if (!item.ispName.isEmpty() && holds(item.ispName, asn, Qt::CaseInsensitive))
      names.append(item.ispName);
  return sorted(names);
}
