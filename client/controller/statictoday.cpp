// The today lists of the static ISP and datacenter IPs the account holds: their requests, the
// merges of the answers, and the sorted and filtered views the pages read.
#include <QDebug>
#include <QHttpMultiPart>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/statictoday.h"

// Requests the static ISP and datacenter today lists, merges the answers and serves the views.
// Both kinds share one path: a request is sent with the user's uid form, its answer reaches
// mergeInto with a TodayTarget naming the list, count, signals and save method, and the result is
// saved and then reported. The views reorder the stored list itself before filtering it. Each kind
// keeps its own sort key, written by the column sorts and applied again by later views.
void Controller::getISPOrderList(const QString& type) {
  httpRequestFormdate(addresses.webDomain + addresses.staticTodayListRoute, uidForm(), type, true);
}

void Controller::getDCTodayList(const QString& type) {
  httpRequestFormdate(addresses.webDomain + addresses.ucloudTodayListRoute, uidForm(), type, true);
}

namespace {

// The callbacks hold the controller by reference, so the context must not outlive it. The time is
// read once, giving the whole merge a single value of now.
StaticTodayContext contextOf(Controller& c, StaticKind kind) {
  StaticTodayContext context;
  context.kind = kind;
  context.uuid = c.identity.uuid;
  context.now = c.nowSecs();
  context.decipher = [&c](const QString& text) { return c.files.payloadCipher.decrypt(text); };
  // Region codes are looked up by a different method for each kind, so the kind must match the
  // list being merged.
  if (kind == StaticKind::isp)
    context.regionName = [&c](const QString& code) { return c.getISPRegionNameV2(code); };
  else
    context.regionName = [&c](const QString& code) { return c.getDCRegionName(code); };
  context.ispTypeName = [&c](const QString& key) { return c.ispTypeName(key); };
  return context;
}

// Where one kind's answer goes and how it is reported.
struct TodayTarget {
  // The references point at the controller's own list and count, so a merge changes them directly.
  // The target itself is a temporary that lives until mergeInto returns.
  StaticKind kind;
  LineList& list;
  int& count;
  void (Controller::*countSignal)(int);
  void (Controller::*statusSignal)(bool, const QString&);
  bool (Controller::*save)();
  const char* successText;
};

void mergeInto(Controller& c, const QJsonObject& answer, const TodayTarget& t) {
  // Checked before anything is touched: a late answer must not put lines of another engine run
  // into the current lists. It is dropped without a signal.
  if (c.answerOfAnotherEngineRun()) {
    qDebug() << "static today answer of another engine run, not merged";
    return;
  }
  StaticTodayContext context = contextOf(c, t.kind);
  // The count is stored before its signal goes out, so a slot that reads it sees the new value.
  // The callback refers to t and must not be kept beyond this merge.
  context.counted = [&c, &t](int count) {
    t.count = count;
    emit(c.*t.countSignal)(count);
  };
  const StaticTodayOutcome outcome = mergeStaticTodayAnswer(answer, t.list, c.ports.portInfoList, context);
  // A failed merge reports its message and skips the save.
  if (!outcome.ok) return emit(c.*t.statusSignal)(false, outcome.msg);
  (c.*t.save)();
  // QT_TR_NOOP only marked the text for translation; the lookup happens here, in the language
  // installed at this moment.
  emit(c.*t.statusSignal)(true, Controller::tr(t.successText));
}

// Sorts the whole list by the column and remembers the choice for the later views.
QList<QObject*> sortedByColumn(LineList& list, QString& sortKey, StaticColumn column, bool sortSmall) {
  // The order of the shared list changes, not that of a copy. The returned key is kept so that a
  // later view can apply the same order again to a list merged meanwhile.
  sortKey = sortByColumn(list, column, sortSmall);
  return list.view();
}

}  // namespace

void Controller::dealGetISPOrderList(QJsonObject& a, const QString& type) {
  qDebug() << "dealGetISPOrderList" << type;
  mergeInto(*this, a,
            {StaticKind::isp, staticIps.proxyTodayISPList, staticIps.ispIpNums, &Controller::getUserISPIpNumsStatus,
             &Controller::getTodayISPListStatus, &Controller::saveTodayISPList, QT_TR_NOOP("Refresh ISP list success")});
}

void Controller::dealGetDCTodayList(QJsonObject& a, const QString& type) {
  qDebug() << "dealGetDCTodayList" << type;
  mergeInto(*this, a,
            {StaticKind::dc, staticIps.proxyTodayDCList, staticIps.dcIpNums, &Controller::getUserDCIpNumsStatus,
             &Controller::getTodayDCListStatus, &Controller::saveTodayDCList, QT_TR_NOOP("Refresh DC list success")});
}

// Sorts first, because rangeTodayISPProxyServerInfo filters in whatever order the list has.
QList<QObject*> Controller::getTodayISPProxyServerInfo(const QString& region, const QString& ipType) {
  applySortKey(staticIps.proxyTodayISPList, staticIps.todayISPSortKey);
  return rangeTodayISPProxyServerInfo(region, ipType);
}

// Filters without sorting, so the lines come in the list's current order.
QList<QObject*> Controller::rangeTodayISPProxyServerInfo(const QString& region, const QString& ipType) {
  return ispTodayView(staticIps.proxyTodayISPList, region, ipType);
}

// The filter also gets the datacenter plan's regions and packages and the current language, so its
// result depends on that pricing data as well as on the lines.
QList<QObject*> Controller::getDCTodayProxyList(const QString& region, const QString& duration) {
  applySortKey(staticIps.proxyTodayDCList, staticIps.todayDCSortKey);
  return dcTodayView(staticIps.proxyTodayDCList, region, duration,
                     {pricing.buyDCPlanList.regionList, pricing.buyDCPlanList.packageList, identity.lang});
}

// Builds the full view to count it, and so also applies the remembered order to the list.
int Controller::getDCTodayProxyListNum(const QString& region, const QString& duration) {
  return int(getDCTodayProxyList(region, duration).size());
}

// Takes no column: it repeats the last chosen order and returns the list without a region or
// duration filter.
QList<QObject*> Controller::sortTodayDCProxyServerInfo() {
  applySortKey(staticIps.proxyTodayDCList, staticIps.todayDCSortKey);
  return staticIps.proxyTodayDCList.view();
}

QList<QObject*> Controller::sortTodayISPProxyServerInfoByCountry(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayISPList, staticIps.todayISPSortKey, StaticColumn::country, sortSmall);
}
QList<QObject*> Controller::sortTodayISPProxyServerInfoByState(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayISPList, staticIps.todayISPSortKey, StaticColumn::state, sortSmall);
}
QList<QObject*> Controller::sortTodayISPProxyServerInfoByCity(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayISPList, staticIps.todayISPSortKey, StaticColumn::city, sortSmall);
}
QList<QObject*> Controller::sortTodayISPProxyServerInfoByExpiretime(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayISPList, staticIps.todayISPSortKey, StaticColumn::expire, sortSmall);
}
// The datacenter sorts write todayDCSortKey, so they leave the order of the ISP list alone.
QList<QObject*> Controller::sortTodayDCProxyServerInfoByCountry(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayDCList, staticIps.todayDCSortKey, StaticColumn::country, sortSmall);
}
QList<QObject*> Controller::sortTodayDCProxyServerInfoByState(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayDCList, staticIps.todayDCSortKey, StaticColumn::state, sortSmall);
}
QList<QObject*> Controller::sortTodayDCProxyServerInfoByCity(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayDCList, staticIps.todayDCSortKey, StaticColumn::city, sortSmall);
}
QList<QObject*> Controller::sortTodayDCProxyServerInfoByExpiretime(bool sortSmall) {
  return sortedByColumn(staticIps.proxyTodayDCList, staticIps.todayDCSortKey, StaticColumn::expire, sortSmall);
}
