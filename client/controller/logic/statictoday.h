#pragma once
// The today lists of the static ISP and datacenter IPs the account holds: the merge of the
// service's answer into the local list, the column sorts and their remembered keys, and the
// filtered views of the two pages. None of it needs the controller: the lists, the port table,
// the plan tables, the clock and the lookups are handed in.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "controller/state/LineList.h"

class ProxyServerInfo;

// The ISP and datacenter merges are one rule; these are their differences.
enum class StaticKind { isp, dc };

struct StaticTodayContext {
  StaticKind kind = StaticKind::isp;
  QString uuid;
  qint64 now = 0;
  // Deciphers the element's sn with the shared text cipher.
  std::function<QString(const QString&)> decipher;
  // Region name ("Country-City") of a region code, from this kind's plan tables.
  std::function<QString(const QString&)> regionName;
  // Display name of an ISP type key (ISP only).
  std::function<QString(const QString&)> ispTypeName;
  // Told the count of a successful answer once it is read, before the list changes.
  std::function<void(int)> counted = [](int) {};
};

struct StaticTodayOutcome {
  bool ok = false;
  QString msg;  // the service's text of a refusal
  int count = 0;  // elements whose status is 1
};

// Merges one answer into the today list: new IPs are added, known ones refreshed, lines the
// answer no longer lists are dropped 600 s after their bind (their ports freed in the table, not
// in the engine), expired lines dropped (their ports untouched), then the larger id first. A
// refusal changes nothing.
StaticTodayOutcome mergeStaticTodayAnswer(const QJsonObject& answer, LineList& today,
                                          const QList<QObject*>& portTable,
                                          const StaticTodayContext& context);

// The column orders, ascending; texts compare as UTF-16 code units, an equal text passes on.
bool lessByCountry(const ProxyServerInfo& a, const ProxyServerInfo& b);
bool lessByState(const ProxyServerInfo& a, const ProxyServerInfo& b);
bool lessByCity(const ProxyServerInfo& a, const ProxyServerInfo& b);
bool lessByExpireTime(const ProxyServerInfo& a, const ProxyServerInfo& b);

enum class StaticColumn { country, state, city, expire };
// Sorts the whole list by the column, ascending or its exact reverse, and gives the key that
// remembers the choice ("small-city", "big-expire", ...).
QString sortByColumn(LineList& list, StaticColumn column, bool ascending);
// Sorts the list again by a remembered key; the empty key sorts nothing.
void applySortKey(LineList& list, const QString& key);

// The ISP lines of a region name ("Country" or "Country-City") and an ISP type display name;
// an empty argument matches everything.
QList<QObject*> ispTodayView(const LineList& list, const QString& region, const QString& ipType);

// The datacenter lines of a region name and a duration title over the datacenter plan's
// regions and packages, in the language lang.
struct DcPlanTables {
  const QList<QObject*>& regions;
  const QList<QObject*>& packages;
  QString lang;
};
QList<QObject*> dcTodayView(const LineList& list, const QString& region, const QString& duration,
                            const DcPlanTables& plan);
// A paid period fits a package of length seconds when it equals it or falls short by less than
// an hour.
bool fitsPackageLength(qint64 period, qint64 length);
