#pragma once
// The proxy line lists of the plans (lines, today lists, favourites, checks), the area list and
// the time windows that decide how long a bound line stays bound.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "controller/logic/arealist.h"
#include "controller/state/LineList.h"
#include "controller/state/LineView.h"

class ProxyServerInfo;

// The views of one list handed to the pages, which the controller owns: the latest and the one
// before it. A page sets its view to the one it asked for at once, so an older one is let go of.
struct HandedViews {
  QPointer<LineView> latest;
  QPointer<LineView> before;
};

struct LineLists {
  LineList proxyServerInfoList;
  LineList proxyChangeIpInfoList;
  LineList proxyCheckIpInfoList;
  LineList proxyServerUnlimitInfoList;
  LineList proxyResidServerInfoList;
  LineList proxyTodayServerInfoList;
  LineList proxyTodayUnlimtSerList;
  LineList proxyTodayResidSerList;
  LineList proxyFavouriteInfoList;
  LineList proxyFavouriteUnlimitInfoList;
  LineList proxyFavouriteResidInfoList;
  // The pages' view of the last today search (the controller owns it).
  QPointer<LineView> todaySearchView;
  // The pages' views of the SOCKS5 and unlimited line lists and of the SOCKS5 today list.
  HandedViews lineListViews;
  HandedViews unlimitLineListViews;
  HandedViews todayListViews;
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
  static constexpr int replaceWindowSecs = 300;
  static constexpr int replaceGraceSecs = 120;
  static constexpr int recheckLeadSecs = 30;
  static constexpr int unlimitKeepBindSecs = 86400;
  static constexpr int oneDaySecs = 86400;
};
