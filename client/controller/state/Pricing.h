#pragma once
// Plans and prices of every product and the two checkout baskets.
#include <QList>
#include <QObject>
#include <QStringList>

#include "DataCenterPrice.h"

struct Pricing {
  QList<QObject*> s5PriceList;
  QList<QObject*> unlimitPriceList;
  QList<QObject*> ispPlanCountryList;
  QList<QObject*> ispCountryPriceList;
  QStringList ispDurationTitleList;
  DataCenterPrice buyDCPlanList;
  DataCenterPrice buyISPPlanList;
  DataCenterPrice buyISPDoubleIspPlanList;
  DataCenterPrice buyISPNativeIspPlanList;
  DataCenterPrice buyISPAllGeoMap;
  QList<QObject*> dcPayList;
  QList<QObject*> ispPayList;
  // The unit prices of the basket rows, row for row: the basket total is counted from them.
  QList<double> dcPayPrices;
  QList<double> ispPayPrices;
};
