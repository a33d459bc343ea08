// Plans and prices of every product: the requests, their answers into the price holders, and
// the pricing pages' queries.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>

#include "ISPPriceInfo.h"
#include "ISPRegionInfo.h"
#include "PriceInfo.h"
#include "controller/Controller.h"
#include "controller/logic/prices.h"

// ---- requests ----
void Controller::getS5PlanReq() {
  // The form carries no fields, since this request has nothing to select by; the empty string
  // after it is the slot where the ISP requests pass their selection.
  httpRequestFormdate(addresses.ipsPackageUrl, new QHttpMultiPart(QHttpMultiPart::FormDataType), QString(),
                      true);
}

void Controller::getUnlimitPlanReq() {
  httpRequestFormdate(addresses.unlimitPackageUrl, new QHttpMultiPart(QHttpMultiPart::FormDataType),
                      QString(), true);
}

void Controller::getDCPlanCountryApiReq() {
  httpRequestFormdate(addresses.ucloudCountryUrl, new QHttpMultiPart(QHttpMultiPart::FormDataType),
                      QString(), true);
}

void Controller::getISPPlanCountryApiReqV2(const QString& ispType) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The type travels twice: as the isp_type form field for the server, and as the third argument
  // of httpRequestFormdate, which keeps it with the request on the client side.
  addFormData(form, QStringLiteral("isp_type"), ispType.toUtf8());
  httpRequestFormdate(addresses.ispCountryUrl, form, ispType, true);
}

void Controller::getISPPlanCountryApiReq() {
  httpRequestFormdate(addresses.staticHouseCountryUrl, new QHttpMultiPart(QHttpMultiPart::FormDataType),
                      QString(), true);
}

void Controller::getISPPlanPriceApiReq(const QString& country_code, const QString& pack_type) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("country_code"), country_code.toUtf8());
  addFormData(form, QStringLiteral("pack_type"), pack_type.toUtf8());
  // Country and pack type are joined into one string because the request has a single slot for
  // such context. For example, "US" and "month" give "US:month".
  httpRequestFormdate(addresses.numPriceByCountryUrl, form, country_code + QLatin1Char(':') + pack_type, true);
}

// ---- answers ----
void Controller::reportPriceRefusal(const QString& type, const char* prefix, const QString& text) {
  // The callers mark their prefix with QT_TR_NOOP, so the literal is collected for translation
  // there and looked up by tr() here. The server's text follows untranslated: "GetS5Plan fail:"
  // and "expired" give "GetS5Plan fail:expired". A prefix without that mark would not reach the
  // translation files.
  emit pricingRespStatus(type, false, tr(prefix) + text);
}

namespace {

// A key that is absent or holds something other than an array gives an empty array, so an accepted
// answer without its list leads to an empty price list and not to an error.
QJsonArray arrayOf(const QJsonObject& answer, const char* key) {
  return answer.value(QLatin1String(key)).toArray();
}
// Without a "msg" string this is empty, and the refusal then shows its prefix alone.
QString msgText(const QJsonObject& answer) { return answer.value(QLatin1String("msg")).toString(); }

}  // namespace

void Controller::dealGetS5Plan(QJsonObject& a, const QString&) {
  // A refused answer returns before anything is released, so the prices of the last accepted
  // answer stay on show. The other answer handlers keep the same order.
  if (!isPriceSuccess(a)) return reportPriceRefusal(QStringLiteral("S5Plan"), QT_TR_NOOP("GetS5Plan fail:"), msgText(a));
  // The list holds raw pointers. They have to be released before the assignment below replaces
  // them, because afterwards this holder no longer knows them.
  releaseAll(pricing.s5PriceList);
  pricing.s5PriceList = s5Packages(arrayOf(a, "data"));
  emit pricingRespStatus(QStringLiteral("S5Plan"), true, QString());
}

void Controller::dealGetUnlimitPlan(QJsonObject& a, const QString&) {
  if (!isPriceSuccess(a))
    return reportPriceRefusal(QStringLiteral("UnlimitPlan"), QT_TR_NOOP("GetUnlimitPlan fail:"), msgText(a));
  releaseAll(pricing.unlimitPriceList);
  pricing.unlimitPriceList = unlimitPackages(arrayOf(a, "data"));
  // The signal comes last, so a directly connected slot that calls getPricingListInfo already
  // reads the new list.
  emit pricingRespStatus(QStringLiteral("UnlimitPlan"), true, QString());
}

void Controller::dealGetDCPlanPrice(QJsonObject& a, const QString&) {
  if (!isPriceSuccess(a))
    return reportPriceRefusal(QStringLiteral("DCPlanCountry"), QT_TR_NOOP("dealGetDCPlanCountry fail:"),
                              msgText(a));
  fillPriceTable(pricing.buyDCPlanList, a.value(QLatin1String("data")).toObject(), true);
  // Sorting has to follow the fill, which supplies the packages to be sorted. The ISP tables below
  // are not sorted at this point.
  sortByOrder(pricing.buyDCPlanList.packageList);
  emit pricingRespStatus(QStringLiteral("DCPlanCountry"), true, QString());
}

void Controller::dealGetISPPlanPriceV2(QJsonObject& a, const QString&) {
  if (!isPriceSuccess(a))
    return reportPriceRefusal(QStringLiteral("ISPPlanCountry"), QT_TR_NOOP("dealGetISPPlanPriceV2 fail:"),
                              msgText(a));
  // One answer fills all three ISP holders: "data" is what ispHolder returns for "isp", "data2"
  // for "double_isp" and "data3" for "native_isp". A missing part reaches fillPriceTable as an
  // empty object. Changing a key here without its counterpart in ispHolder would show one type's
  // prices under another.
  fillPriceTable(pricing.buyISPPlanList, a.value(QLatin1String("data")).toObject(), false);
  fillPriceTable(pricing.buyISPDoubleIspPlanList, a.value(QLatin1String("data2")).toObject(), false);
  fillPriceTable(pricing.buyISPNativeIspPlanList, a.value(QLatin1String("data3")).toObject(), false);
  releaseAll(pricing.buyISPAllGeoMap.regionList);
  pricing.buyISPAllGeoMap.regionList = geoRegions(arrayOf(a, "allGeoMap"));
  emit pricingRespStatus(QStringLiteral("ISPPlanCountry"), true, QString());
}

// This reports under the same "ISPPlanCountry" name as dealGetISPPlanPriceV2, although it fills
// different holders. A listener cannot tell from the signal's type which of the two answers
// arrived.
void Controller::dealGetISPPlanCountry(QJsonObject& a, const QString&) {
  if (!isPriceSuccess(a))
    return reportPriceRefusal(QStringLiteral("ISPPlanCountry"), QT_TR_NOOP("dealGetISPPlanCountry fail:"),
                              msgText(a));
  releaseAll(pricing.ispPlanCountryList);
  releaseAll(pricing.ispCountryPriceList);
  // Packages, country prices and duration titles are built from the same object in one call and
  // replaced together, so the index queries and the key queries below work on one answer's data.
  PlanCountryTables tables = planCountryTables(a.value(QLatin1String("data")).toObject());
  pricing.ispPlanCountryList = tables.packages;
  pricing.ispCountryPriceList = tables.countryPrices;
  pricing.ispDurationTitleList = tables.titles;
  emit pricingRespStatus(QStringLiteral("ISPPlanCountry"), true, QString());
}

// ---- queries ----
QList<QObject*> Controller::getPricingListInfo(const QString& planType) {
  if (planType == QLatin1String("unlimit")) return pricing.unlimitPriceList;
  if (planType == QLatin1String("ISP")) return pricing.ispPlanCountryList;
  // Any other plan type, including an empty or differently capitalised one, falls through to the
  // S5 list. The returned list holds the same object pointers as the holder, so it should be
  // fetched again after pricingRespStatus.
  return pricing.s5PriceList;
}

// Here planType is matched against the name of each S5 package, whereas getPricingListInfo uses it
// to choose a list. All matches are kept in list order, and no match gives an empty list.
QList<QObject*> Controller::getS5Pricing(const QString& planType) {
  QList<QObject*> chosen;
  for (QObject* object : qAsConst(pricing.s5PriceList))
    if (auto* p = qobject_cast<PriceInfo*>(object); p != nullptr && p->getName() == planType) chosen << p;
  return chosen;
}

// Returns a pointer into the pricing state, not a copy, or null for an unknown type. The
// comparison is exact and an empty type is unknown too, so callers must test the result before
// using it.
DataCenterPrice* Controller::ispHolder(const QString& ispType) {
  if (ispType == QLatin1String("isp")) return &pricing.buyISPPlanList;
  if (ispType == QLatin1String("double_isp")) return &pricing.buyISPDoubleIspPlanList;
  if (ispType == QLatin1String("native_isp")) return &pricing.buyISPNativeIspPlanList;
  return nullptr;
}

QStringList Controller::getDCPricingAreaList(const QString& search) {
  return areaNames(pricing.buyDCPlanList.regionList, search);
}

QStringList Controller::getISPPricingAreaList(const QString& search, const QString& ispType) {
  // An empty type means "isp" in this query. The other callers of ispHolder pass the type on
  // unchanged, so there an empty one finds no holder.
  const DataCenterPrice* holder = ispHolder(ispType.isEmpty() ? QStringLiteral("isp") : ispType);
  return holder != nullptr ? areaNames(holder->regionList, search) : QStringList();
}

QList<QObject*> Controller::getDCPlanInfoByArea(const QString& area, const QString& duration,
                                                const QString& search) {
  return plansOfArea(pricing.buyDCPlanList, area, duration, search);
}

QList<QObject*> Controller::getISPPlanInfoByArea(const QString& area, const QString& duration,
                                                 const QString& search, const QString& ispType) {
  const DataCenterPrice* holder = ispHolder(ispType);
  return holder != nullptr ? plansOfArea(*holder, area, duration, search) : QList<QObject*>();
}

// regionName is compared with the entry's region code, so a display name finds nothing unless it
// equals the code. The first entry matching both name and region supplies its discounted price.
// The result 0.0 covers an unknown type and a missing entry, and cannot be told from a price of
// zero.
double Controller::geISPRegionDanJia(const QString& keyName, const QString& regionName, const QString& ispType) {
  const DataCenterPrice* holder = ispHolder(ispType);
  if (holder == nullptr) return 0.0;
  for (QObject* object : holder->priceList)
    if (auto* p = qobject_cast<PriceInfo*>(object);
        p != nullptr && p->getName() == keyName && p->getRegionCode() == regionName)
      return p->getDiscPrice();
  return 0.0;
}

namespace {

// Walks the country prices and hands each entry to f until f returns true. Objects that are not
// ISPPriceInfo are skipped, so f can take a reference without a null check.
template <typename F>
void eachCountryPrice(const QList<QObject*>& list, F&& f) {
  for (QObject* object : list)
    if (auto* e = qobject_cast<ISPPriceInfo*>(object); e != nullptr && f(*e)) return;
}

}  // namespace

QString Controller::getRegionCode(const QString& countryName) {
  QString code;
  eachCountryPrice(pricing.ispCountryPriceList, [&](ISPPriceInfo& e) {
    // Returning false moves on to the next entry. A country can be listed under several keys, and
    // the first of its entries supplies the code; an unknown country leaves the code empty.
    if (e.getCountryName() != countryName) return false;
    code = e.getCountryCode();
    return true;
  });
  return code;
}

double Controller::getRegionDanJia(const QString& keyName, const QString& countryName) {
  double price = 0.0;
  eachCountryPrice(pricing.ispCountryPriceList, [&](ISPPriceInfo& e) {
    // Both key and country must match, because the same country may have a price under each key.
    // If nothing matches, the price stays 0.0.
    if (e.getKeyName() != keyName || e.getCountryName() != countryName) return false;
    price = e.getPrice();
    return true;
  });
  return price;
}

QStringList Controller::getRegionListV2(const QString& keyName) {
  QStringList names;
  for (QObject* object : getPricingRegionListInfo(keyName))
    names << static_cast<ISPPriceInfo*>(object)->getCountryName();
  return names;
}

QList<QObject*> Controller::getPricingRegionListInfo(const QString& keyName) {
  QList<QObject*> entries;
  eachCountryPrice(pricing.ispCountryPriceList, [&](ISPPriceInfo& e) {
    if (e.getKeyName() == keyName) entries << &e;
    // Returning false for each entry keeps the walk going to the end, so all entries of the key
    // are collected. The pointers still belong to the country price list.
    return false;
  });
  return entries;
}

int Controller::getRegionCount(int i) {
  // The index comes from the caller, so it is checked first: with three packages, 0 to 2 are
  // valid, while -1 and 3 give 0 instead of an out-of-range access.
  if (i < 0 || i >= pricing.ispPlanCountryList.size()) return 0;
  auto* p = qobject_cast<PriceInfo*>(pricing.ispPlanCountryList.at(i));
  return p != nullptr ? p->listCount() : 0;
}

QStringList Controller::getRegionList(int i) {
  QStringList names;
  // getRegionCount is above zero only if i is in range and the object there is a PriceInfo. The
  // loop body relies on this for at(i) and its static_cast; a bad index simply yields an empty
  // list.
  for (int k = 0; k < getRegionCount(i); ++k)
    if (auto* e = qobject_cast<ISPPriceInfo*>(
            static_cast<PriceInfo*>(pricing.ispPlanCountryList.at(i))->listAt(k)))
      names << e->getCountryName();
  return names;
}
