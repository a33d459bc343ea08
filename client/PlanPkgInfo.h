/*
 * Describes a package through properties generated from one table, which keeps declarations,
 * accessors, signals and storage in step without handwritten code.
 */
#pragma once
// One duration package of the static-IP pricing.
#include <QString>

#include "DataClass.h"

// The second name in a row is the getter and the third the setter; swapping them would still
// follow the table's shape but exchange their roles. qAvgPrice is the only fractional value here.
#define ORV_PLAN_PKG_INFO(X) \
  X(int, qId, getId, setId, idChanged) \
  X(QString, qName, getName, setName, nameChanged) \
  X(double, qAvgPrice, getAvgPrice, setAvgPrice, avgPriceChanged) \
  X(int, qOrder, getOrder, setOrder, orderChanged) \
  X(int, qBili, getBili, setBili, biliChanged) \
  X(int, qType, getType, setType, typeChanged) \
  X(int, qTimeLength, getTimeLength, setTimeLength, timeLengthChanged) \
  X(QString, qTimeType, getTimeType, setTimeType, timeTypeChanged)

class PlanPkgInfo : public QObject {
  Q_OBJECT
  ORV_PLAN_PKG_INFO(ORV_DATA_PROPERTY)

 public:
  explicit PlanPkgInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_PLAN_PKG_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_PLAN_PKG_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_PLAN_PKG_INFO(ORV_DATA_FIELD)
};
