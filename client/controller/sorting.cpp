// The sorters of the today lists and favourites, and the range check of the IP searches.
#include <QDebug>

#include "controller/Controller.h"
#include "controller/logic/lineorders.h"

namespace {

// Sorts the stored list itself, not a copy, so the new order stays for whatever reads the list
// next. The view is taken after the sort and so shows that order.
QList<QObject*> sorted(LineList& list, bool (*order)(const ProxyServerInfo&, const ProxyServerInfo&)) {
  list.sort(order);
  return list.view();
}

}  // namespace

QList<QObject*> Controller::todaySortById() { return sorted(lists.proxyTodayServerInfoList, lessById); }
QList<QObject*> Controller::todaySortByBindTime() {
  return sorted(lists.proxyTodayServerInfoList, greaterByBindTime);
}
// Nothing is replaced here: this differs from todaySortByBindTime only in the order it passes.
QList<QObject*> Controller::todaySortByBindTimeAndReplace() {
  return sorted(lists.proxyTodayServerInfoList, greaterByBindTimeAndPort);
}
QList<QObject*> Controller::todayUnlimitSortById() {
  return sorted(lists.proxyTodayUnlimtSerList, lessById);
}
QList<QObject*> Controller::todayUnlimitSortByBindTime() {
  return sorted(lists.proxyTodayUnlimtSerList, greaterByBindTime);
}
QList<QObject*> Controller::todayResidSortById() { return sorted(lists.proxyTodayResidSerList, lessById); }
QList<QObject*> Controller::todayResidSortByBindTime() {
  return sorted(lists.proxyTodayResidSerList, greaterByBindTime);
}
QList<QObject*> Controller::favouriteSortById() { return sorted(lists.proxyFavouriteInfoList, lessById); }
QList<QObject*> Controller::favouriteUnlimitSortById() {
  return sorted(lists.proxyFavouriteUnlimitInfoList, lessById);
}
QList<QObject*> Controller::favouriteResidSortById() {
  return sorted(lists.proxyFavouriteResidInfoList, lessById);
}
QList<QObject*> Controller::favouriteSortByBindTime() {
  return sorted(lists.proxyFavouriteInfoList, greaterByBindTime);
}

// An accepted range returns true without a signal; only a refusal is announced.
bool Controller::checkSearchIp(const QString& startIp, const QString& endIp) {
  if (isSearchableIpRange(startIp, endIp)) return true;
  qDebug() << "search ip range refused:" << startIp << endIp;
  // This is the signal overload of the same name, chosen by its bool argument, so the function
  // does not call itself. Directly connected slots run before the caller gets its false.
  emit checkSearchIp(false, QStringLiteral("IP format filling error!"));
  return false;
}
