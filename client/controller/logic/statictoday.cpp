/*
 * Merges the service's answer about static IPs into a today list, then sorts and filters that list
 * for display. The merge turns the answer's elements into lines keyed by IP, refreshes or appends
 * them, drops unlisted and then expired lines, and finally sorts by id. Known lines are updated in
 * place, so they keep what the answer does not supply, such as their port. The sort functions
 * return a short key that applySortKey can read back later, and the view functions leave the list
 * itself as it is.
 */
#include "controller/logic/statictoday.h"

#include <QDebug>
#include <QJsonArray>
#include <QMap>
#include <QStringList>
#include <random>
#include <tuple>

#include "ISPRegionInfo.h"
#include "PlanPkgInfo.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/logic/bindbook.h"
#include "controller/logic/inventory.h"
#include "controller/logic/lineorders.h"

namespace {

// How long a bound line the service does not list yet is kept: its bind may still be on its way.
constexpr qint64 unlistedGraceSecs = 600;
// A datacenter period up to an hour shorter than its package still counts as that package.
constexpr qint64 packageSlackSecs = 3600;

// The element's position in the answer becomes the id by which the merged list is sorted. The
// line's own bind time is not set here; bind_time only goes into the duration.
LinePtr lineOfElement(const QJsonObject& e, int index, int ping, const StaticTodayContext& context) {
  auto text = [&](const char* key) { return e.value(QLatin1String(key)).toString(); };
  const qint64 expire = e.value(QLatin1String("expire_time")).toInt();
  const qint64 bound = e.value(QLatin1String("bind_time")).toInt();
  const QString region = text("region");
  // "A-B" gives country A and city B. value() yields an empty text for a missing part, so a name
  // without a dash leaves the city empty.
  const QStringList name = context.regionName(region).split(QLatin1Char('-'));
  LinePtr line = makeLine();
  line->setId(index);
  line->setPing(ping);
  line->setCountry(name.value(0));
  line->setCity(name.value(1));
  line->setIsp(text("isp"));
  line->setIp(text("ip"));
  line->setSessionId(lineSessionId(context.decipher(text("sn")), context.uuid));
  // The paid period in seconds, which dcTodayView later compares with a package's length.
  line->setDuration(uint(expire - bound));
  line->setExpireTime(expire);
  line->setIspRegion(region);
  // The lookup is called only for the ISP kind, so a datacenter context can leave ispTypeName
  // unset.
  if (context.kind == StaticKind::isp) line->setIspType(context.ispTypeName(text("isp_type")));
  line->setIsFromOtherDevice(false);
  return line;
}

// Ping, bind port, bind time and session id are left alone, so a line in use keeps its port when
// an answer refreshes it.
void refresh(ProxyServerInfo& listed, const ProxyServerInfo& fresh, StaticKind kind) {
  listed.setId(fresh.getId());
  listed.setDuration(fresh.getDuration());
  listed.setExpireTime(fresh.getExpireTime());
  listed.setIsFromOtherDevice(false);
  if (!fresh.getIspRegion().isEmpty())
    listed.setIspRegion(fresh.getIspRegion());
  else
    qDebug() << listed.getIp() << (kind == StaticKind::isp ? "isp region is null" : "dc region is null");
  if (kind == StaticKind::isp) {
    // A region the plan tables do not know yet keeps the place the line already shows.
    if (!fresh.getCountry().isEmpty()) listed.setCountry(fresh.getCountry());
    if (!fresh.getCity().isEmpty()) listed.setCity(fresh.getCity());
    listed.setIspType(fresh.getIspType());
  } else {
    // Unlike the ISP kind, a datacenter line takes the place as it comes, even when it is empty.
    listed.setCountry(fresh.getCountry());
    listed.setCity(fresh.getCity());
  }
}

// Matches by port number alone and walks the whole table, so several entries with this port would
// all be freed.
void freePortsOf(const QList<QObject*>& portTable, int port) {
  for (QObject* object : portTable) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry != nullptr && entry->getPort() == port) freePortEntry(entry);
  }
}

using Order = bool (*)(const ProxyServerInfo&, const ProxyServerInfo&);

Order orderOf(StaticColumn column) {
  switch (column) {
    case StaticColumn::country: return lessByCountry;
    case StaticColumn::state: return lessByState;
    case StaticColumn::city: return lessByCity;
    case StaticColumn::expire: return lessByExpireTime;
  }
  return lessByCountry;
}

// These words become part of the remembered key and are searched for in it by applySortKey. None
// may contain another, or "small" or "big", or a key would be read as the wrong column or
// direction.
const char* columnWord(StaticColumn column) {
  switch (column) {
    case StaticColumn::country: return "country";
    case StaticColumn::state: return "state";
    case StaticColumn::city: return "city";
    case StaticColumn::expire: return "expire";
  }
  return "country";
}

// Descending swaps the arguments instead of negating the result: a negated order would call two
// equal lines each smaller than the other, which a sort's comparison must not do.
void sortList(LineList& list, StaticColumn column, bool ascending) {
  const Order before = orderOf(column);
  if (ascending)
    list.sort(before);
  else
    list.sort([before](const ProxyServerInfo& a, const ProxyServerInfo& b) { return before(b, a); });
}

}  // namespace

StaticTodayOutcome mergeStaticTodayAnswer(const QJsonObject& answer, LineList& today,
                                          const QList<QObject*>& portTable,
                                          const StaticTodayContext& context) {
  StaticTodayOutcome outcome;
  // A missing code reads as 0 and so counts as success. On a refusal counted is not called.
  if (answer.value(QLatin1String("code")).toInt() != 0) {
    outcome.msg = answer.value(QLatin1String("msg")).toString();
    return outcome;
  }
  outcome.ok = true;
  // Seeded from the clock handed in, so the same now and the same answer draw the same pings.
  std::mt19937 generator(quint32(context.now));
  // Ordered by the IP text; a later element of the same IP replaces the earlier one.
  QMap<QString, LinePtr> answered;
  const QJsonArray data = answer.value(QLatin1String("ret_data")).toArray();
  for (int i = 0; i < data.size(); ++i) {
    const QJsonObject e = data.at(i).toObject();
    const LinePtr line = lineOfElement(e, i, displayPing(generator), context);
    // Counted before duplicates collapse: two elements of one IP with status 1 add 2, though they
    // leave one line.
    if (e.value(QLatin1String("status")).toInt() == 1) ++outcome.count;
    answered.insert(line->getIp(), line);
  }
  context.counted(outcome.count);

  for (auto it = answered.cbegin(); it != answered.cend(); ++it) {
    if (const LinePtr listed = today.firstWithIp(it.key()))
      refresh(*listed, *it.value(), context.kind);
    else
      today.append(it.value());
  }

  // The index moves on only when a line stays, because a removal slides the next line into place
  // i. A line bound exactly 600 seconds ago is kept, one bound 601 seconds ago goes.
  for (int i = 0; i < today.size();) {
    const LinePtr& line = today.at(i);
    if (!answered.contains(line->getIp()) && context.now - line->getBindTime() > unlistedGraceSecs) {
      qDebug() << "find ip not in db,remove:" << line->getIp() << line->getBindPort() << line->getBindTime();
      // line refers to a slot of the list and must not be used after the removal; the taken
      // pointer keeps the object available while its port is read.
      const LinePtr dropped = today.takeAt(i);
      freePortsOf(portTable, dropped->getBindPort());
      continue;
    }
    ++i;
  }

  // Runs after the refresh, so a renewed line is judged by its new expiry. A line whose expiry
  // equals now stays.
  for (int i = 0; i < today.size();) {
    const LinePtr& line = today.at(i);
    if (context.now > line->getExpireTime()) {
      // A port that still names the line keeps it alive until the port lets go.
      qDebug() << "find ip pass ExpireTime,remove:" << line->getIp() << line->getBindPort()
               << line->getBindTime();
      today.removeAt(i);
      continue;
    }
    // Refreshed lines have had this flag cleared, so this concerns lines the refresh did not
    // reach. With a bind time of 0 such a line is past its grace at the next merge, unless that
    // answer lists it.
    if (line->getIsFromOtherDevice()) line->setBindTime(0);
    ++i;
  }

  today.sort(lessById);
  return outcome;
}

// QString's own order compares UTF-16 code units, case-sensitively; the tuples let an equal
// text pass to the next key.
bool lessByCountry(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  return std::make_tuple(a.getCountry(), a.getState(), a.getCity()) <
         std::make_tuple(b.getCountry(), b.getState(), b.getCity());
}

bool lessByState(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  return std::make_tuple(a.getState(), a.getCity(), a.getCountry()) <
         std::make_tuple(b.getState(), b.getCity(), b.getCountry());
}

bool lessByCity(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  return std::make_tuple(a.getCity(), a.getState(), a.getCountry()) <
         std::make_tuple(b.getCity(), b.getState(), b.getCountry());
}

bool lessByExpireTime(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  return a.getExpireTime() < b.getExpireTime();
}

// Ascending by state gives "small-state", descending gives "big-state".
QString sortByColumn(LineList& list, StaticColumn column, bool ascending) {
  sortList(list, column, ascending);
  return QLatin1String(ascending ? "small-" : "big-") + QLatin1String(columnWord(column));
}

// A key with neither "small" nor "big", or without a column word, leaves the order untouched.
void applySortKey(LineList& list, const QString& key) {
  bool ascending = false;
  if (key.contains(QLatin1String("small")))
    ascending = true;
  else if (!key.contains(QLatin1String("big")))
    return;
  for (StaticColumn column : {StaticColumn::country, StaticColumn::state, StaticColumn::city, StaticColumn::expire}) {
    if (key.contains(QLatin1String(columnWord(column)))) {
      sortList(list, column, ascending);
      return;
    }
  }
}

QList<QObject*> ispTodayView(const LineList& list, const QString& region, const QString& ipType) {
  if (region.isEmpty() && ipType.isEmpty()) return list.view();
  const QStringList parts = region.split(QLatin1Char('-'));
  const QString country = parts.value(0);
  // Empty when region names only a country; the test below then accepts every city of it.
  const QString city = parts.value(1);
  QList<QObject*> view;
  for (const LinePtr& line : list) {
    const bool inRegion =
        region.isEmpty() || (line->getCountry() == country && (city.isEmpty() || line->getCity() == city));
    const bool ofType = ipType.isEmpty() || line->getIspType() == ipType;
    // The view holds bare pointers that do not keep the lines alive, so it must not be used after
    // a line is destroyed.
    if (inRegion && ofType) view << line.data();
  }
  return view;
}

// For a length of 86400, periods from 82801 to 86400 fit; 82800 is a full hour short and does not,
// and neither does 86401.
bool fitsPackageLength(qint64 period, qint64 length) {
  return period == length || (period > length - packageSlackSecs && period < length);
}

QList<QObject*> dcTodayView(const LineList& list, const QString& region, const QString& duration,
                            const DcPlanTables& plan) {
  if (region.isEmpty() && duration.isEmpty()) return list.view();
  qint64 length = 0;
  if (!duration.isEmpty()) {
    const PlanPkgInfo* package = nullptr;
    for (QObject* object : plan.packages) {
      auto* p = qobject_cast<PlanPkgInfo*>(object);
      if (p == nullptr) continue;
      // The title is compared in the form dcDurationList shows for the language. Any other
      // language matches no package, so a duration then gives an empty view.
      if ((plan.lang == QLatin1String("en") && p->getTimeType().toUpper() == duration) ||
          (plan.lang == QLatin1String("traditional") && p->getName() == duration)) {
        package = p;
        break;
      }
    }
    if (package == nullptr || package->getTimeLength() == 0) return {};
    length = package->getTimeLength();
  }
  // Stays empty when region is empty or not in the plan's regions.
  QString code;
  for (QObject* object : plan.regions) {
    auto* r = qobject_cast<ISPRegionInfo*>(object);
    if (r != nullptr && r->getRegionName() == region) {
      code = r->getRegionCode();
      break;
    }
  }
  QList<QObject*> view;
  for (const LinePtr& line : list) {
    const bool fits = fitsPackageLength(qint64(line->getDuration()), length);
    // With a region code the line must carry it, and the duration counts only if one was given.
    // Without a code the duration alone decides, and with neither no line is taken.
    const bool wanted = !code.isEmpty() ? line->getIspRegion() == code && (duration.isEmpty() || fits)
                                        : !duration.isEmpty() && fits;
    if (wanted) view << line.data();
  }
  return view;
}
