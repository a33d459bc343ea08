/*
 * A plain data object for the pages: the table below supplies each property together with its
 * accessors, its change signal and its field.
 */
#pragma once
// One group of static IPs that the account has bought.
#include <QString>

#include "DataClass.h"

// The type in a row's first column is used by every expansion. qBalance and qCreateTime are int,
// so neither can hold a value above 2147483647.
#define ORV_ISP_USER_INFO(X) \
  X(int, qBalance, getBalance, setBalance, balanceChanged) \
  X(int, qCreateTime, getCreateTime, setCreateTime, createTimeChanged) \
  X(QString, qDayType, getDayType, setDayType, dayTypeChanged) \
  X(QString, qRegionCode, getRegionCode, setRegionCode, regionCodeChanged) \
  X(QString, qIspType, getIspType, setIspType, ispTypeChanged)

class ISPUserInfo : public QObject {
  Q_OBJECT
  ORV_ISP_USER_INFO(ORV_DATA_PROPERTY)

 public:
  explicit ISPUserInfo(QObject* parent = nullptr) : QObject(parent) {}
  ORV_ISP_USER_INFO(ORV_DATA_ACCESSORS)

 signals:
  ORV_ISP_USER_INFO(ORV_DATA_SIGNAL)

 private:
  ORV_ISP_USER_INFO(ORV_DATA_FIELD)
};
