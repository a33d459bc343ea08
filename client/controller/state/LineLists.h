#pragma once
// The proxy line lists of the plans (lines, today lists, favourites, checks), the area list and
// the time windows that decide how long a bound line stays bound.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "controller/logic/arealist.h"
#include "controller/state/LineList.h"

class ProxyServerInfo;

struct LineLists {
  LineList proxyServerInfoList;
  LineList changeIpInfoList;
  LineList proxyCheckIpInfoList;
  LineList proxyServerUnlimitInfoList;
  LineList proxyResidServerInfoList;
  LineList proxyTodayServerInfoList;
  LineList proxyTodayUnlimtSerList;
  LineList proxyTodayResidSerList;
  LineList proxyFavouriteInfoList;
  LineList proxyFavouriteUnlimitInfoList;
  LineList proxyFavouriteResidInfoList;
  // Made at construction and owned for the controller's whole life.
  ProxyServerInfo* changeIpLine = nullptr;
  ProxyServerInfo* checkPortLine = nullptr;
  QList<AreaCountry> countryItemList;
  QList<AsnItem> asnList;
  const QString asnFileName = QStringLiteral("asn.txt");
  QStringList checkUrlHistory;
  const int checkUrlHistoryMax = 20;

  // Time windows, seconds.
  static constexpr int s5KeepBindSecs = 43200;
  static constexpr int recheckWindowSecs = 300;
  static constexpr int replaceGraceSecs = 120;
  static constexpr int recheckMarginSecs = 30;
  static constexpr int unlimitKeepBindSecs = 86400;
  static constexpr int oneDaySecs = 86400;
};
