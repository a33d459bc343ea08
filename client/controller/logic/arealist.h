#pragma once
// The area list (countries with their states and cities, as the resource host gives it), the
// ASN table beside the program, and the name lists and searches of the search bar's boxes.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct AreaCity {
  QString code;
  QString name;
};

struct AreaState {
  QString code;
  QString name;
  QList<AreaCity> cityList;
};

struct AreaCountry {
  QString code;
  QString name;
  QList<AreaState> stateList;
};

struct AsnItem {
  QString asnCode;
  QString ispName;
};

// Fewer countries than this and an answer is not taken: a cut-short list would empty the boxes.
inline constexpr int kMinAreaCountries = 100;

struct AreaAnswer {
  enum class Verdict { refused, tooFew, taken };
  Verdict verdict = Verdict::refused;
  QList<AreaCountry> countries;  // only when taken
};
// The area-list answer: refused for a code other than 0, tooFew under 100 countries, else the
// countries in answer order (a city is kept when its code or its name is set).
AreaAnswer parseAreaAnswer(const QJsonObject& answer);

// The ASN table's text: one "code,name" a line, lines split at LF with one trailing CR dropped;
// a line with no comma or more than one is skipped.
QList<AsnItem> parseAsnText(const QByteArray& text);

// Name lists and searches; every result sorted by code unit, duplicates kept. The case rule of
// each column differs on purpose (see each).
QStringList countryNames(const QList<AreaCountry>& countries);
// Countries whose name contains cName in any case.
QStringList searchCountryNames(const QList<AreaCountry>& countries, const QString& cName);
// All states of the countries whose name contains cName in any case.
QStringList stateNames(const QList<AreaCountry>& countries, const QString& cName);
// Countries containing cName with case; their states containing sName in any case.
QStringList searchStateNames(const QList<AreaCountry>& countries, const QString& cName,
                             const QString& sName);
// Countries containing cName in any case; states containing sName with case; all their cities.
QStringList cityNames(const QList<AreaCountry>& countries, const QString& cName, const QString& sName);
// Countries and states containing coName and sName with case; cities containing cName in any case.
QStringList searchCityNames(const QList<AreaCountry>& countries, const QString& coName,
                            const QString& sName, const QString& cName);
// The non-empty ISP names containing asn in any case.
QStringList searchAsnNames(const QList<AsnItem>& items, const QString& asn);
