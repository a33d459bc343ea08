/*
 * Holds the texts that describe a region, generated from a single table so that property,
 * accessors, signal and field of a row always agree.
 */
#pragma once
// One region of the static-IP pricing and region lists.
#include <QString>

#include "DataClass.h"

// The properties are declared to the meta-object in row order, so moving a row changes their order
// there.
#define ORV_ISP_REGION_INFO(X) \
  X(QString, qRegionCode, getRegionCode, setRegionCode, regionCodeChanged) \
  X(QString, qRegionName, getRegionName, setRegionName, regionNameChanged) \
  X(QString, qAreaName, getAreaName, setAreaName, areaNameChanged)

class ISPRegionInfo : public QObject {
  Q_OBJECT
  ORV_ISP_REGION_INFO(ORV_DATA_PROPERTY)

 public:
  explicit ISPRegionInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_ISP_REGION_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_ISP_REGION_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_ISP_REGION_INFO(ORV_DATA_FIELD)
};
