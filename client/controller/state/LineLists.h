#pragma once
// The proxy line lists of the plans (lines, today lists, favourites, checks), the area list and
// the time windows that decide how long a bound line stays bound.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class ProxyServerInfo;

struct LineLists {
  QList<QObject*> proxyServerInfoList;
  QList<QObject*> changeIpInfoList;
  QList<QObject*> proxyCheckIpInfoList;
  QList<QObject*> proxyServerUnlimitInfoList;
  QList<QObject*> proxyResidServerInfoList;
  QList<QObject*> proxyTodayServerInfoList;
  QList<QObject*> proxyTodayUnlimtSerList;
  QList<QObject*> proxyTodayResidSerList;
  QList<QObject*> proxyFavouriteInfoList;
  QList<QObject*> proxyFavouriteUnlimitInfoList;
  QList<QObject*> proxyFavouriteResidInfoList;
  // Made at construction and owned for the controller's whole life.
  ProxyServerInfo* changeIpLine = nullptr;
  ProxyServerInfo* checkPortLine = nullptr;
  QVariantList countryItemList;
  QStringList asnList;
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
