// The today lists as the search bar filters them. The results borrow the lists' own lines.
#include <algorithm>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/todaysearch.h"

QList<QObject*> Controller::searchTodayList(const QString& country, const QString& state,
                                            const QString& city, const QString& bindType,
                                            const QString& startIp, const QString& endIp) {
  if (!checkSearchIp(startIp, endIp)) return {};
  const TodaySearch search{country, state, city, bindType,
                           ipv4ToNumber(completeIP(startIp, QStringLiteral("0"))),
                           ipv4ToNumber(completeIP(endIp, QStringLiteral("255")))};
  QList<QObject*> found = searchTodayLines(lists.proxyTodayServerInfoList, search);
  const auto before = [](const QObject* a, const QObject* b) {
    return greaterByBindTimeAndPort(*static_cast<const ProxyServerInfo*>(a),
                                    *static_cast<const ProxyServerInfo*>(b));
  };
  // A merge leaves the list in this order: the lines found mostly are already.
  if (!std::is_sorted(found.begin(), found.end(), before)) std::sort(found.begin(), found.end(), before);
  return found;
}

QList<QObject*> Controller::searchTodayResidList(const QString& country, const QString& state,
                                                 const QString& city, const QString& bindType,
                                                 const QString& startIp,
                                                 const QString& endIp) const {
  const TodaySearch search{country, state, city, bindType, ipv4ToNumber(startIp),
                           ipv4ToNumber(endIp)};
  return searchTodayLines(lists.proxyTodayResidSerList, search);
}

QStringList Controller::getBindTypeList() const {
  return {QStringLiteral("manual"), QStringLiteral("API")};
}
