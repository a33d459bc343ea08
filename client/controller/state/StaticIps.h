#pragma once
// The static ISP and datacenter IPs: lines, the user's today lists, regions, balances, renewals.
#include <QList>
#include <QObject>
#include <QString>

struct StaticIps {
  QList<QObject*> proxyISPServerInfoList;
  QList<QObject*> proxyTodayISPList;
  QList<QObject*> proxyTodayDCList;
  QString todayISPSortKey;
  QString todayDCSortKey;
  QList<QObject*> ispRegionList;
  QList<QObject*> ispUserInfoList;
  QList<QObject*> chooseISPRenewList;
  QList<QObject*> oneISPRenewList;
  int ispTotalBalance = 0;
  int ispIpNums = 0;
  int dcIpNums = 0;
};
