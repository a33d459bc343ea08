#pragma once
// The static ISP and datacenter IPs: lines, the user's today lists, regions, balances, renewals.
#include <QList>
#include <QObject>
#include <QString>

#include "controller/state/LineList.h"

struct StaticIps {
  LineList proxyISPServerInfoList;
  LineList proxyTodayISPList;
  LineList proxyTodayDCList;
  QString todayISPSortKey;
  QString todayDCSortKey;
  QList<QObject*> ispRegionList;
  QList<QObject*> ispUserInfoList;
  QList<QObject*> ispRenewChooseList;
  QList<QObject*> oneIspRenewList;
  int ispTotalBalance = 0;
  int ispIpNums = 0;
  int dcIpNums = 0;
};
