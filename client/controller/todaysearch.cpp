// The today lists as the search bar filters them. A search's view holds the lines it found.
#include <QQmlEngine>
#include <algorithm>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/todaysearch.h"
#include "controller/state/LineView.h"

QObject* Controller::searchTodayList(const QString& country, const QString& state,
                                     const QString& city, const QString& bindType,
                                     const QString& startIp, const QString& endIp) {
  LineList found;
  if (checkSearchIp(startIp, endIp)) {
    const TodaySearch search{country, state, city, bindType,
                             ipv4ToNumber(completeIP(startIp, QStringLiteral("0"))),
                             ipv4ToNumber(completeIP(endIp, QStringLiteral("255")))};
    found = searchTodayLines(lists.proxyTodayServerInfoList, search);
    // A merge leaves the list in this order: the lines found mostly are already.
    if (!std::is_sorted(found.begin(), found.end(), [](const LinePtr& a, const LinePtr& b) {
          return greaterByBindTimeAndPort(*a, *b);
        }))
      found.sort(greaterByBindTimeAndPort);
  }
  // The view of the search before goes once control is back in the event loop: the page that
  // asked has set its view to this one by then.
  auto* view = new LineView(std::move(found), lists.todaySearchView, this);
  if (lists.todaySearchView != nullptr) lists.todaySearchView->deleteLater();
  lists.todaySearchView = view;
  // Returned to the pages, it would be theirs to collect otherwise.
  QQmlEngine::setObjectOwnership(lists.todaySearchView, QQmlEngine::CppOwnership);
  return lists.todaySearchView;
}

QList<QObject*> Controller::searchTodayResidList(const QString& country, const QString& state,
                                                 const QString& city, const QString& bindType,
                                                 const QString& startIp,
                                                 const QString& endIp) const {
  const TodaySearch search{country, state, city, bindType, ipv4ToNumber(startIp),
                           ipv4ToNumber(endIp)};
  return searchTodayLines(lists.proxyTodayResidSerList, search).view();
}

QStringList Controller::getBindTypeList() const {
  return {QStringLiteral("manual"), QStringLiteral("API")};
}
