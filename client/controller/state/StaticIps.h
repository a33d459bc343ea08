#pragma once
// The static ISP and datacenter IPs: lines, the user's today lists, regions, balances, renewals.
#include <QHash>
#include <QList>
#include <QPointer>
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
  // References to lines of the today ISP list: a line released meanwhile drops out.
  QList<QPointer<QObject>> chooseISPRenewList;
  QList<QPointer<QObject>> oneISPRenewList;
  // A static-IP bind in flight, by its request's tag: what its answer binds.
  struct Bind {
    QString ip;
    int port = 0;
    QString region;
  };
  QHash<QString, Bind> bindsInFlight;
  int ispTotalBalance = 0;
  int ispIpNums = 0;
  int dcIpNums = 0;
};
