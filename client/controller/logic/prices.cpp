/*
 * Builds the data objects of the pricing pages from JSON answers, then sorts and searches them.
 * The builders share the readers and the element loop at the top, and hand back lists of new
 * objects without a parent. fillPriceTable puts such lists into a DataCenterPrice, whose regions
 * and prices areaNames and plansOfArea then join by region code and package name.
 * planCountryTables stands apart: it builds, orders and names the packages of one answer in
 * several passes.
 */
#include "prices.h"

#include <QSet>
#include <algorithm>

#include "DataCenterPrice.h"
#include "ISPPriceInfo.h"
#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PriceInfo.h"

namespace {

// In these three readers a missing key or a value of another type gives 0, 0.0 or the empty text,
// so a builder can set a property without testing for its key.
int intOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toInt(); }
double doubleOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toDouble(); }
QString textOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// The result has as many entries as the array: an element that is no object reaches make as an
// empty one, so [{"id": 7}, 5] gives two objects, the second with id 0.
template <typename F>
QList<QObject*> eachElement(const QJsonArray& array, F&& make) {
  QList<QObject*> made;
  for (const QJsonValue& element : array) made << make(element.toObject());
  return made;
}

}  // namespace

bool isPriceSuccess(const QJsonObject& answer) {
  const QJsonValue code = answer.value(QLatin1String("code"));
  // The text "1" and the value true fail the type test, while 1 and 1.0 are the same JSON number
  // and pass.
  return code.isDouble() && code.toDouble() == 1.0;
}

QList<QObject*> s5Packages(const QJsonArray& data) {
  return eachElement(data, [](const QJsonObject& e) {
    auto* p = new PriceInfo;
    p->setId(intOf(e, "id"));
    p->setNum(intOf(e, "num"));
    p->setPrice(doubleOf(e, "money"));
    p->setDiscPrice(doubleOf(e, "discounts_price"));
    p->setGiveNum(intOf(e, "give_num"));
    p->setName(textOf(e, "tag"));
    return p;
  });
}

QList<QObject*> unlimitPackages(const QJsonArray& data) {
  return eachElement(data, [](const QJsonObject& e) {
    auto* p = new PriceInfo;
    p->setId(intOf(e, "id"));
    p->setName(textOf(e, "name"));
    p->setPrice(doubleOf(e, "price"));
    p->setDiscPrice(doubleOf(e, "discounts_price"));
    p->setDuration(intOf(e, "duration"));
    p->setIsDefault(false);
    // An answer without id 3 leaves no package marked as default.
    if (p->getId() == 3) p->setIsDefault(true);
    return p;
  });
}

QList<QObject*> geoRegions(const QJsonArray& regions) {
  return eachElement(regions, [](const QJsonObject& e) {
    auto* r = new ISPRegionInfo;
    r->setAreaName(textOf(e, "area"));
    r->setRegionCode(textOf(e, "regioncode"));
    r->setRegionName(textOf(e, "region"));
    return r;
  });
}

namespace {

QList<QObject*> planPackages(const QJsonArray& array, bool datacenter) {
  return eachElement(array, [datacenter](const QJsonObject& e) {
    auto* p = new PlanPkgInfo;
    p->setId(intOf(e, "id"));
    p->setTimeLength(intOf(e, "pack_length"));
    QString type = textOf(e, "pack_type");
    if (datacenter) {
      p->setName(textOf(e, "name"));
      p->setAvgPrice(doubleOf(e, "avg_price"));
      p->setOrder(intOf(e, "order"));
      p->setBili(intOf(e, "bili"));
      p->setType(intOf(e, "type"));
      if (type == QLatin1String("SEASONLY")) type = QStringLiteral("QUARTERLY");
    } else {
      p->setName(textOf(e, "title"));
    }
    p->setTimeType(type);
    return p;
  });
}

// One entry gives an object per package key, all with the entry's id, region code and total.
// Outside the datacenter, a price of {"MONTHLY": 5, "WEEKLY": 2} gives two objects named MONTHLY
// and WEEKLY, with 5 and 2 as their discount prices.
QList<QObject*> priceEntries(const QJsonArray& array, bool datacenter) {
  QList<QObject*> entries;
  for (const QJsonValue& value : array) {
    const QJsonObject e = value.toObject();
    const QJsonObject price = e.value(QLatin1String("price")).toObject();
    const QJsonObject listPrice = e.value(QLatin1String("origion_price")).toObject();
    // QJsonObject's keys come in ascending order.
    for (const QString& key : (datacenter ? listPrice : price).keys()) {
      // The datacenter walks the list price's keys, so without this test a key absent from price
      // would yield an object with a discount price of 0.
      if (datacenter && !price.contains(key)) continue;
      auto* p = new PriceInfo;
      p->setId(intOf(e, "id"));
      p->setRegionCode(textOf(e, "regioncode"));
      p->setTotal(intOf(e, "total"));
      p->setName(key);
      p->setDiscPrice(price.value(key).toDouble());
      if (datacenter) p->setPrice(listPrice.value(key).toDouble());
      entries << p;
    }
  }
  return entries;
}

}  // namespace

// plansOfArea hands out the pointers held in priceList, not copies, so its results belong to the
// table as it stood before a refill.
void fillPriceTable(DataCenterPrice& holder, const QJsonObject& table, bool datacenter) {
  const QJsonValue regions = table.value(QLatin1String("GeoMap"));
  // An empty array passes this test and empties the list; a null or missing key does not.
  if (regions.isArray()) {
    releaseAll(holder.regionList);
    holder.regionList = geoRegions(regions.toArray());
  }
  const QJsonValue packages = table.value(QLatin1String("PlanPkg"));
  if (packages.isArray()) {
    releaseAll(holder.packageList);
    holder.packageList = planPackages(packages.toArray(), datacenter);
  }
  const QJsonValue prices = table.value(QLatin1String("PriceInfo"));
  if (prices.isArray()) {
    releaseAll(holder.priceList);
    holder.priceList = priceEntries(prices.toArray(), datacenter);
  }
}

void sortByOrder(QList<QObject*>& packages) {
  auto orderOf = [](QObject* o) {
    auto* p = qobject_cast<PlanPkgInfo*>(o);
    // An object of another type counts as order 0 and so sorts ahead of positive orders.
    return p != nullptr ? p->getOrder() : 0;
  };
  std::stable_sort(packages.begin(), packages.end(),
                   [&](QObject* a, QObject* b) { return orderOf(a) < orderOf(b); });
}

// Arrays become packages and country prices, "titlelist" picks and orders the packages, and object
// members name them. With "a" and "b" as arrays, a title list naming only "b" and a member {"b":
// "Basic"}, packages holds b, titles holds "Basic", and a is deleted although its country prices
// stay.
PlanCountryTables planCountryTables(const QJsonObject& data) {
  PlanCountryTables tables;
  QList<PriceInfo*> working;
  const QString titleList = QStringLiteral("titlelist");
  for (auto it = data.begin(); it != data.end(); ++it) {
    // Objects wait for the naming pass below. A value that is neither object nor array still makes
    // a package, just without country prices.
    if (it.value().isObject() || it.key() == titleList) continue;
    auto* package = new PriceInfo;
    package->setKeyName(it.key());
    for (const QJsonValue& value : it.value().toArray()) {
      const QJsonObject e = value.toObject();
      auto* country = new ISPPriceInfo;
      country->setNum(intOf(e, "num"));
      country->setPrice(doubleOf(e, "price"));
      country->setCountryCode(textOf(e, "country_code"));
      country->setCountryName(textOf(e, "country_name"));
      country->setKeyName(it.key());
      tables.countryPrices << country;
    }
    working << package;
  }
  auto packageNamed = [&](const QString& key) -> PriceInfo* {
    for (PriceInfo* p : qAsConst(working))
      if (p->getKeyName() == key) return p;
    return nullptr;
  };
  QStringList order;
  const QJsonValue titles = data.value(titleList);
  if (!titles.isObject()) {
    for (const QJsonValue& value : titles.toArray()) {
      const QJsonObject e = value.toObject();
      order << textOf(e, "name");
      if (PriceInfo* p = packageNamed(order.last())) p->setTimeLength(intOf(e, "time_length"));
    }
  }
  // Names without a package are passed over, and a name listed twice puts the same pointer into
  // packages twice.
  for (const QString& key : qAsConst(order))
    if (PriceInfo* p = packageNamed(key)) tables.packages << p;
  // Packages no title names would have no owner after the return, so they are freed here. Without
  // a title list that is all of them.
  for (PriceInfo* p : qAsConst(working))
    if (!tables.packages.contains(p)) delete p;
  // This pass must come last, since it names the packages in their final order. Each object member
  // overwrites the names and appends its own titles: two members and three packages give six
  // titles, and the member with the later key decides the names.
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (!it.value().isObject()) continue;
    const QJsonObject names = it.value().toObject();
    for (QObject* object : qAsConst(tables.packages)) {
      auto* p = static_cast<PriceInfo*>(object);
      p->setName(names.value(p->getKeyName()).toString());
      tables.titles << p->getName();
    }
  }
  return tables;
}

QStringList areaNames(const QList<QObject*>& regions, const QString& search) {
  const QString key = search.trimmed();
  QStringList areas;
  for (QObject* object : regions)
    if (auto* r = qobject_cast<ISPRegionInfo*>(object);
        r != nullptr && r->getRegionName().contains(key, Qt::CaseInsensitive) && !areas.contains(r->getAreaName()))
      areas << r->getAreaName();
  std::sort(areas.begin(), areas.end());
  return areas;
}

QList<QObject*> plansOfArea(const DataCenterPrice& holder, const QString& area, const QString& duration,
                            const QString& search) {
  QList<QObject*> plans;
  for (QObject* object : holder.regionList) {
    auto* r = qobject_cast<ISPRegionInfo*>(object);
    if (r == nullptr || r->getAreaName() != area) continue;
    for (QObject* entry : holder.priceList) {
      auto* p = qobject_cast<PriceInfo*>(entry);
      if (p == nullptr || p->getRegionCode() != r->getRegionCode() || p->getName() != duration) continue;
      if (r->getRegionName().contains(search, Qt::CaseInsensitive)) plans << p;
      // The walk ends at the first price with this code and duration even if the search rejected
      // the region, so a region gives at most one plan. Two regions sharing a code can give the
      // same pointer twice.
      break;
    }
  }
  return plans;
}
