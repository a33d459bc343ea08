// The area list (countries, states, cities) with its cache file, the ASN table beside the
// program, and the name lists and searches of the search bar's boxes.
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>

#include "controller/Controller.h"
#include "controller/logic/arealist.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/wholefile.h"

namespace {

// Area answers from the network and from the cache file both pass through dealAreaList, so the
// same check guards the list in either case. An accepted answer replaces lists.countryItemList,
// and one from the network is also enciphered into the cache file, from which readAreaList feeds
// it back. The name lists and searches read whatever countryItemList holds when they are called,
// while searchAsn works on the separate asnList that readASNInfo fills.
const QString kAreaListFile = QStringLiteral("/areaList.json");

}  // namespace

void Controller::getAreaList() {
  httpRequestFormdate(addresses.webDomain4Line + addresses.areaListRoute,
                      new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(), true);
}

void Controller::dealAreaList(const QJsonObject& answer, bool fromFile) {
  AreaAnswer parsed = parseAreaAnswer(answer);
  // Both rejecting cases return before the list is touched, so the boxes keep their earlier names;
  // only tooFew sends a text with its false.
  switch (parsed.verdict) {
    case AreaAnswer::Verdict::refused:
      emit getAreaListStatus(false, QString());
      return;
    case AreaAnswer::Verdict::tooFew:
      qDebug() << "countryItemList num < 100, list kept";
      emit getAreaListStatus(false, tr("countryItemList num < 100"));
      return;
    case AreaAnswer::Verdict::taken:
      break;
  }
  lists.countryItemList = std::move(parsed.countries);
  // An answer that came from the file is not written back to it. A failed write is only logged,
  // and the new list stays in use.
  if (!fromFile) saveAreaList(answer);
  emit getAreaListStatus(true, QString());
}

bool Controller::saveAreaList(const QJsonObject& answer) {
  // The whole answer is stored rather than the parsed countries, so that reading it back can go
  // through the same parser.
  const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
  QString error;
  if (!writeWholeFile(files.cacheFilePath + kAreaListFile, files.payloadCipher.encrypt(text).toUtf8(),
                      &error)) {
    qDebug() << "saveAreaList fail!" << error;
    return false;
  }
  return true;
}

bool Controller::readAreaList() {
  QFile file(files.cacheFilePath + kAreaListFile);
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug() << "open file fail " << file.fileName();
    return false;
  }
  const QString text = files.payloadCipher.decrypt(QString::fromUtf8(file.readAll()));
  const QJsonDocument document = readJson(text.toUtf8());
  if (document.isObject()) dealAreaList(document.object(), true);
  // True means only that the file could be opened. Whether its content was accepted is told by
  // getAreaListStatus, which is not emitted when the text is no JSON object.
  return true;
}

bool Controller::readASNInfo() {
  QFile file(programDir() + QLatin1Char('/') + lists.asnFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The entries are added to those already held, so a second call extends the list instead of
  // replacing it.
  lists.asnList.append(parseAsnText(file.readAll()));
  return true;
}

QStringList Controller::getCountryNameList() { return countryNames(lists.countryItemList); }

QStringList Controller::searchCountryNameList(const QString& cName) {
  return searchCountryNames(lists.countryItemList, cName);
}

QStringList Controller::getStateNameList(const QString& cName) {
  return stateNames(lists.countryItemList, cName);
}

QStringList Controller::searchStateNameList(const QString& cName, const QString& sName) {
  return searchStateNames(lists.countryItemList, cName, sName);
}

QStringList Controller::getCityNameList(const QString& cName, const QString& sName) {
  return cityNames(lists.countryItemList, cName, sName);
}

// Here coName is the country and cName the city, whereas in the methods above cName is the
// country.
QStringList Controller::searchCityNameList(const QString& coName, const QString& sName,
                                           const QString& cName) {
  return searchCityNames(lists.countryItemList, coName, sName, cName);
}

QStringList Controller::searchAsn(const QString& asn) { return searchAsnNames(lists.asnList, asn); }
