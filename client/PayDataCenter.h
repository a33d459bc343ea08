/*
 * Pairs a country code with a number as properties of a QObject, both generated from one table.
 */
#pragma once
// One line of a static-IP purchase cart.
#include <QString>

#include "DataClass.h"

// A row's names are used from QML and C++ alike, so renaming one also affects the pages that read
// it.
#define ORV_PAY_DATA_CENTER(X) \
  X(QString, qCountryCode, getCountryCode, setCountryCode, countryCodeChanged) \
  X(int, qNum, getNum, setNum, numChanged)

class PayDataCenter : public QObject {
  Q_OBJECT
  ORV_PAY_DATA_CENTER(ORV_DATA_PROPERTY)

 public:
  explicit PayDataCenter(QObject* parent = nullptr) : QObject(parent) {}
  ORV_PAY_DATA_CENTER(ORV_DATA_ACCESSORS)

 signals:
  ORV_PAY_DATA_CENTER(ORV_DATA_SIGNAL)

 private:
  ORV_PAY_DATA_CENTER(ORV_DATA_FIELD)
};
