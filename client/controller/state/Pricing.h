#pragma once
// Plans and prices of every product and the two checkout baskets.
#include <QList>
#include <QObject>

#include "DataCenterPrice.h"

struct Pricing {
  QList<QObject*> s5PriceList;
  QList<QObject*> unlimitPriceList;
  QList<QObject*> ispPlanCountryList;
  QList<QObject*> ispCountryPriceList;
  QList<QObject*> ispDurationList;
  DataCenterPrice buyDCPlanList;
  DataCenterPrice buyISPPlanList;
  DataCenterPrice buyISPDoubleIspPlanList;
  DataCenterPrice buyISPNativeIspPlanList;
  DataCenterPrice allGeoMapList;
  QList<QObject*> dcPayList;
  QList<QObject*> ispPayList;
};
