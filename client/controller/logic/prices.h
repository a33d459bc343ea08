#pragma once
// The price answers turned into the data objects the pricing pages read, and the queries over
// them. Values go through QJsonValue's strict conversions: 12.5 or 2^31 read as an integer give
// 0, a text "9" read as a double gives 0.0.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include "controller/helpers.h"

class DataCenterPrice;


// Whether a price, package or shop answer is a success: only the JSON number 1.
bool isPriceSuccess(const QJsonObject& answer);

// New, parentless PriceInfo objects, one per element, in answer order.
QList<QObject*> s5Packages(const QJsonArray& data);
QList<QObject*> unlimitPackages(const QJsonArray& data);
// New ISPRegionInfo objects of a GeoMap or allGeoMap array.
QList<QObject*> geoRegions(const QJsonArray& regions);

// Fills the holder from one price table: GeoMap, PlanPkg and PriceInfo each replace their list
// when present as an array; a missing one keeps the old list. The datacenter reads its own keys,
// stores "SEASONLY" as "QUARTERLY" and takes only package keys both price objects have.
void fillPriceTable(DataCenterPrice& holder, const QJsonObject& table, bool datacenter);
// Ascending qOrder; equal orders keep the answer's order.
void sortByOrder(QList<QObject*>& packages);

// The older per-country ISP answer: the packages in title-list order (an object listed twice is
// named twice), every country price, and the titles.
struct PlanCountryTables {
  QList<QObject*> packages;
  QList<QObject*> countryPrices;
  QStringList titles;
};
PlanCountryTables planCountryTables(const QJsonObject& data);

// The distinct area names of the regions whose name contains the trimmed search, sorted.
QStringList areaNames(const QList<QObject*>& regions, const QString& search);
// Per region of the area, in region order, the first price of its code and this duration,
// kept when the region name contains search (untrimmed).
QList<QObject*> plansOfArea(const DataCenterPrice& holder, const QString& area, const QString& duration,
                            const QString& search);
