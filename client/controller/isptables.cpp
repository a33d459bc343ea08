// The static-IP pages' tables of ISP types, durations and regions over the price holders.
#include "controller/Controller.h"
#include "controller/logic/statictables.h"

// Serves name, duration, region and price lookups by handing the price holders and the user's
// language to free functions. No result is kept here, so a call reads the lists as they stand at
// that moment. ISP regions come from separate sources: the all-geo map, the ISP plan lists and the
// list in staticIps. A name taken from one source is turned into its code by the method that reads
// the same source. The leading :: reaches the free function, which the member of the same name
// would otherwise hide.
QString Controller::ispTypeName(const QString& key) const { return ::ispTypeName(key, identity.lang); }

QStringList Controller::getISPTypeList() { return ispTypeList(identity.lang); }

int Controller::getISPDuration(const QString& dayType) {
  return ispDurationSeconds(dayType, pricing.buyISPPlanList.packageList, pricing.ispPlanCountryList);
}

QString Controller::getISPDurationKey(const QString& title) {
  return ispDurationKey(title, pricing.buyISPPlanList.packageList);
}

QStringList Controller::getISPDurationList() { return packageNames(pricing.buyISPPlanList.packageList); }

QStringList Controller::getISPDurationString() { return pricing.ispDurationTitleList; }

QStringList Controller::getDCDurationList() {
  return dcDurationList(pricing.buyDCPlanList.packageList, identity.lang);
}

int Controller::getDaysByTimeType(const QString& tt) {
  return daysByTimeType(tt, pricing.buyDCPlanList.packageList, pricing.buyISPPlanList.packageList);
}

QStringList Controller::getDCRegionList() { return regionNames(pricing.buyDCPlanList.regionList); }

QString Controller::getDCRegionCodeByName(const QString& name) {
  return regionCodeByName(pricing.buyDCPlanList.regionList, name);
}

QString Controller::getDCRegionName(const QString& code) {
  return regionNameByCode(pricing.buyDCPlanList.regionList, code);
}

QStringList Controller::getISPRegionList() { return regionNames(pricing.buyISPAllGeoMap.regionList); }

QString Controller::getISPRegionCodeByName(const QString& name) {
  return regionCodeByName(pricing.buyISPAllGeoMap.regionList, name);
}

// Searches the regions of the three ISP plan lists in one call, where getISPRegionName knows only
// the list in staticIps. The lists are passed by address, so none is copied.
QString Controller::getISPRegionNameV2(const QString& code) {
  return regionNameByCodeIn({&pricing.buyISPPlanList.regionList, &pricing.buyISPDoubleIspPlanList.regionList,
                             &pricing.buyISPNativeIspPlanList.regionList},
                            code);
}

QStringList Controller::getISPRegionString() { return regionNames(staticIps.ispRegionList); }

QString Controller::getISPRegionCode(const QString& rn) { return regionCodeByName(staticIps.ispRegionList, rn); }

QString Controller::getISPRegionName(const QString& rc) { return regionNameByCode(staticIps.ispRegionList, rc); }

double Controller::getDCRegionDanJia(const QString& keyName, const QString& regionCode) {
  return unitPriceOf(pricing.buyDCPlanList.priceList, keyName, regionCode);
}

// Filters what getDCRegionList gives, so a hit can be passed on to getDCRegionCodeByName, which
// reads the same regions.
QStringList Controller::searchDCRegionList(const QString& ser) { return entriesContaining(getDCRegionList(), ser); }

QStringList Controller::searchISPRegionList(const QString& ser) {
  return entriesContaining(getISPRegionList(), ser);
}

QStringList Controller::searchISPDurationList(const QString& ser) {
  return entriesContaining(getISPDurationList(), ser);
}

// The search text goes into dcDurationList itself, unlike the ISP search, which filters the
// finished names.
QStringList Controller::searchDCDurationList(const QString& ser) {
  return dcDurationList(pricing.buyDCPlanList.packageList, identity.lang, ser);
}
