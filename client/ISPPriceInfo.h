/*
 * Every property of this QObject comes from one table, which the class expands four times: as
 * properties, accessors, signals and fields. PriceInfo keeps a list of pointers to these objects.
 */
#pragma once
// The price of a static-IP package in one country.
#include <QString>

#include "DataClass.h"

// Each row reads type, property, getter, setter, change signal. Adding a row here is enough to
// reach all four expansions.
#define ORV_ISP_PRICE_INFO(X)                                               \
  X(QString, qCountryCode, getCountryCode, setCountryCode, countryCodeChanged) \
  X(QString, qCountryName, getCountryName, setCountryName, countryNameChanged) \
  X(int, qNum, getNum, setNum, numChanged)                                  \
  X(double, qPrice, getPrice, setPrice, priceChanged)                       \
  X(QString, qKeyName, getKeyName, setKeyName, keyNameChanged)

class ISPPriceInfo : public QObject {
  Q_OBJECT
  ORV_ISP_PRICE_INFO(ORV_DATA_PROPERTY)

 public:
  explicit ISPPriceInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_ISP_PRICE_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_ISP_PRICE_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_ISP_PRICE_INFO(ORV_DATA_FIELD)
};
