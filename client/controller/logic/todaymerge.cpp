/*
 * Turns a JSON answer about proxy lines into line values, folds entries of the same line into one,
 * and merges the result into a today list. answerLines reads the entries, foldAnswerLines
 * collapses them by deciphered sn, matchFold refreshes or appends by IP, and mergeTodayAnswer then
 * removes stale lines and sorts. The fold can be prepared ahead with todayFold and makeFoldObjects
 * and handed in through the merge; otherwise mergeTodayAnswer makes it itself. matchFold moves
 * prepared objects out of the fold, so a fold serves one merge. Ages are measured against the
 * context's now, not a clock read along the way.
 */
#include "controller/logic/todaymerge.h"

#include <QDebug>
#include <QSet>
#include <initializer_list>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "controller/logic/bindbook.h"
#include "controller/logic/inventory.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/parallelmap.h"
#include "controller/logic/sampledlog.h"
#include "controller/logic/sharedtext.h"
#include "controller/state/MadeLine.h"

namespace {

using Apply = void (*)(ProxyServerValues&, const QJsonValue&);
// Pairs a JSON key with the function that stores its value. The lambdas in the tables capture
// nothing, which is what lets them convert to this plain function pointer.
struct AnswerKey {
  const char* key;
  Apply apply;
};

// Only the number 1 means API; any other value is shown as manual.
QString bindTypeOf(const QJsonValue& value) {
  return jsonInt32(value) == 1 ? QStringLiteral("API") : QStringLiteral("manual");
}

// The keys every line answer of the service carries, read the same way by every list.
const AnswerKey serviceKeys[] = {
    {"sn", [](ProxyServerValues& l, const QJsonValue& v) { l.setSn(jsonText(v)); }},
    {"country", [](ProxyServerValues& l, const QJsonValue& v) { l.setCountry(sharedText(jsonText(v))); }},
    {"state", [](ProxyServerValues& l, const QJsonValue& v) { l.setState(sharedText(jsonText(v))); }},
    {"city", [](ProxyServerValues& l, const QJsonValue& v) { l.setCity(sharedText(jsonText(v))); }},
    {"postal", [](ProxyServerValues& l, const QJsonValue& v) { l.setZip(sharedText(jsonText(v))); }},
    {"isp", [](ProxyServerValues& l, const QJsonValue& v) { l.setIsp(sharedText(jsonText(v))); }},
    {"iso", [](ProxyServerValues& l, const QJsonValue& v) { l.setIso(sharedText(jsonText(v))); }},
    {"server", [](ProxyServerValues& l, const QJsonValue& v) { l.setProxyIp(jsonText(v)); }},
    {"status",
     [](ProxyServerValues& l, const QJsonValue& v) { l.setOnLine(jsonText(v) == QLatin1String("Online")); }},
    {"server_region",
     [](ProxyServerValues& l, const QJsonValue& v) { l.setProxyServerRegion(sharedText(jsonText(v))); }},
    {"ip", [](ProxyServerValues& l, const QJsonValue& v) { l.setIp(jsonText(v)); }},
};
// Kept apart because several tables and single applyKey calls share it. It has to stand above the
// tables that copy it, since objects in one source file are initialised in order.
const AnswerKey bindTimeKey = {
    "bind_time", [](ProxyServerValues& l, const QJsonValue& v) { l.setBindTime(jsonWholeNumber(v)); }};
const AnswerKey offlineTimeKey = {
    "offline_time", [](ProxyServerValues& l, const QJsonValue& v) { l.setOfflineTime(jsonWholeNumber(v)); }};
const AnswerKey socks5Keys[] = {
    bindTimeKey,
    offlineTimeKey,
    {"bind_type", [](ProxyServerValues& l, const QJsonValue& v) { l.setBindType(bindTypeOf(v)); }},
};
// Here bindType is already a text and is stored as it comes, while the engine's key of the same
// name goes through bindTypeOf.
const AnswerKey unlimitedKeys[] = {
    {"bindType", [](ProxyServerValues& l, const QJsonValue& v) { l.setBindType(jsonText(v)); }},
    {"plan_type_key", [](ProxyServerValues& l, const QJsonValue& v) { l.setPlanType(jsonText(v)); }},
};
const AnswerKey remarkKey = {
    "remarks", [](ProxyServerValues& l, const QJsonValue& v) { l.setRemark(sharedText(jsonText(v))); }};
// The engine's own today list names some keys its own way and sends flags as booleans.
const AnswerKey engineKeys[] = {
    {"Ip", [](ProxyServerValues& l, const QJsonValue& v) { l.setIp(jsonText(v)); }},
    {"country", [](ProxyServerValues& l, const QJsonValue& v) { l.setCountry(sharedText(jsonText(v))); }},
    {"state", [](ProxyServerValues& l, const QJsonValue& v) { l.setState(sharedText(jsonText(v))); }},
    {"city", [](ProxyServerValues& l, const QJsonValue& v) { l.setCity(sharedText(jsonText(v))); }},
    {"postal", [](ProxyServerValues& l, const QJsonValue& v) { l.setZip(sharedText(jsonText(v))); }},
    {"bindType", [](ProxyServerValues& l, const QJsonValue& v) { l.setBindType(bindTypeOf(v)); }},
    {"isp", [](ProxyServerValues& l, const QJsonValue& v) { l.setIsp(sharedText(jsonText(v))); }},
    {"iso", [](ProxyServerValues& l, const QJsonValue& v) { l.setIso(sharedText(jsonText(v))); }},
    {"server", [](ProxyServerValues& l, const QJsonValue& v) { l.setProxyIp(jsonText(v)); }},
    {"sn", [](ProxyServerValues& l, const QJsonValue& v) { l.setSn(jsonText(v)); }},
    {"IsOnline", [](ProxyServerValues& l, const QJsonValue& v) { l.setOnLine(jsonFlag(v)); }},
    {"IsExpired", [](ProxyServerValues& l, const QJsonValue& v) { l.setIsExpired(jsonFlag(v)); }},
    {"server_region",
     [](ProxyServerValues& l, const QJsonValue& v) { l.setProxyServerRegion(sharedText(jsonText(v))); }},
    {"BindPort", [](ProxyServerValues& l, const QJsonValue& v) { l.setBindPort(jsonInt32(v)); }},
    offlineTimeKey,
    bindTimeKey,
};

// A key the entry lacks leaves the line's value as it was, while a key present with a null value
// is still applied. The array is taken by reference so that its length N is known.
template <std::size_t N>
void applyKeys(ProxyServerValues& line, const QJsonObject& entry, const AnswerKey (&keys)[N]) {
  for (const AnswerKey& row : keys) {
    const auto found = entry.constFind(QLatin1String(row.key));
    if (found != entry.constEnd()) row.apply(line, *found);
  }
}
void applyKey(ProxyServerValues& line, const QJsonObject& entry, const AnswerKey& row) {
  const auto found = entry.constFind(QLatin1String(row.key));
  if (found != entry.constEnd()) row.apply(line, *found);
}

bool isEngine(AnswerKind kind) { return kind == AnswerKind::todayEngine; }
bool isFavourite(AnswerKind kind) {
  return kind == AnswerKind::favourite || kind == AnswerKind::favouriteUnlimited;
}
bool isUnlimited(AnswerKind kind) {
  return kind == AnswerKind::todayUnlimited || kind == AnswerKind::favouriteUnlimited;
}

// The engine path leaves the switch and takes the final return, which also covers a value outside
// the enum.
AnswerKind answerKindOf(TodayPath path) {
  switch (path) {
    case TodayPath::socks5: return AnswerKind::todaySocks5;
    case TodayPath::unlimited: return AnswerKind::todayUnlimited;
    case TodayPath::engine: break;
  }
  return AnswerKind::todayEngine;
}

// The age after binding at which a path stops keeping a line. The same figure filters entries
// while they are read, refuses new lines, and drops old ones from the list.
qint64 keepSecsOf(TodayPath path, const TodayWindows& windows) {
  return path == TodayPath::unlimited ? windows.unlimitKeepBindSecs : windows.oneDaySecs;
}

// Refreshes a known line from the answer's line, each path by its own rule.
void refreshKnown(TodayMerge& merge, ProxyServerInfo& known, const ProxyServerValues& answered) {
  const TodayWindows& windows = merge.context.windows;
  if (merge.path == TodayPath::unlimited) {
    // A line of this device keeps the bind time it already has; only a line of another device
    // takes the answer's.
    if (known.getIsFromOtherDevice()) known.setBindTime(answered.getBindTime());
    known.setId(answered.getId());
    known.setOnLine(answered.getOnLine());
    known.setProxyIp(answered.getProxyIp());
    return;
  }
  // On the SOCKS5 and engine paths a line of another device takes nothing but the bind time.
  // mergeTodayAnswer needs it for its age test and sets it back to 0 afterwards.
  if (known.getIsFromOtherDevice()) {
    known.setBindTime(answered.getBindTime());
    return;
  }
  known.setId(answered.getId());
  known.setOnLine(answered.getOnLine());
  known.setProxyIp(answered.getProxyIp());
  known.setSn(answered.getSn());
  known.setBindType(answered.getBindType());
  known.setCountry(answered.getCountry());
  known.setState(answered.getState());
  known.setCity(answered.getCity());
  known.setZip(answered.getZip());
  known.setBindTime(answered.getBindTime());
  known.setOfflineTime(answered.getOfflineTime());
  if (merge.path != TodayPath::socks5) return;
  const qint64 age = merge.context.now - known.getBindTime();
  // The callback fires in a 60-second span that ends recheckLeadSecs before the replace window
  // closes. With a window of 600 and a lead of 100, for example, ages 441 to 500 trigger it. An
  // unset callback is skipped.
  const qint64 recheckEnd = windows.replaceWindowSecs - windows.recheckLeadSecs;
  if (age > recheckEnd - 60 && age <= recheckEnd && merge.recheck) merge.recheck(known);
  // Replaceable means not expired, with both times known, and gone offline no later than window
  // plus grace after the bind. The expired flag is the known line's own, since this function does
  // not copy the answer's.
  known.setCanReplace(!known.getIsExpired() && known.getBindTime() > 0 && known.getOfflineTime() > 0 &&
                      known.getOfflineTime() - known.getBindTime() <=
                          windows.replaceWindowSecs + windows.replaceGraceSecs);
}

// The port entries by port number.
QHash<int, PortInfo*> portsByNumber(const QList<QObject*>& table) {
  // Should two entries share a port, the later one in the table is the one found. The map does not
  // own the entries.
  QHash<int, PortInfo*> byNumber;
  byNumber.reserve(table.size());
  for (QObject* object : table)
    if (auto* entry = qobject_cast<PortInfo*>(object)) byNumber.insert(entry->getPort(), entry);
  return byNumber;
}

}  // namespace

// The engine's answer is read by its own table alone; the other kinds read the service keys first
// and then what their kind adds.
void fillFromAnswer(ProxyServerValues& line, const QJsonObject& entry, AnswerKind kind) {
  if (isEngine(kind)) {
    applyKeys(line, entry, engineKeys);
    return;
  }
  applyKeys(line, entry, serviceKeys);
  switch (kind) {
    case AnswerKind::todaySocks5: applyKeys(line, entry, socks5Keys); break;
    case AnswerKind::todayUnlimited:
      // Unlimited lines take bind_time but not offline_time, so they cannot simply use the SOCKS5
      // table.
      applyKey(line, entry, bindTimeKey);
      applyKeys(line, entry, unlimitedKeys);
      break;
    case AnswerKind::favourite: applyKey(line, entry, remarkKey); break;
    case AnswerKind::favouriteUnlimited:
      applyKey(line, entry, remarkKey);
      applyKeys(line, entry, unlimitedKeys);
      break;
    // Already handled by the early return; named here so that the switch lists this value too.
    case AnswerKind::todayEngine: break;
  }
}

AnswerLine answerLine(const QJsonObject& entry, int index, int ping, AnswerKind kind,
                      const AnswerContext& context) {
  AnswerLine made;
  // Marks the line as really read; answerLines returns an untouched AnswerLine for an entry it
  // leaves out, and the fold passes over skipped ones.
  made.skipped = false;
  ProxyServerValues& line = made.values;
  fillFromAnswer(line, entry, kind);
  made.regionMissing = !entry.contains(QLatin1String("server_region"));
  line.setId(index);
  line.setPing(ping);
  // Has to come after fillFromAnswer, because the engine's table may have stored a BindPort. A
  // line made from an answer starts without a port.
  line.setBindPort(0);
  line.setCanReplace(false);
  // Without a decipher function the sn is taken to be plain already. The plain text is also the
  // key under which entries are folded.
  made.plainSn = context.decipher ? context.decipher(line.getSn()) : line.getSn();
  line.setSessionId(lineSessionId(made.plainSn, context.uuid));
  const QString answered = jsonText(entry.value(QLatin1String("session_id")));
  // The line is this device's when the session id worked out from the plain sn and this uuid
  // equals the one the entry carries.
  made.ownDevice = line.getSessionId() == answered;
  line.setIsFromOtherDevice(!made.ownDevice);

  // Read from the entry and not from the line, because the favourite tables do not store
  // bind_time.
  const qint64 bindTime = jsonWholeNumber(entry.value(QLatin1String("bind_time")));
  const qint64 age = context.now - bindTime;
  const TodayWindows& windows = context.windows;
  // Either limit is enough: the bind has reached the keep time, or the plan itself has run out.
  const bool unlimitedExpired =
      age >= windows.unlimitKeepBindSecs || context.now >= context.expireUtc;
  if (isFavourite(kind)) {
    // A favourite bound on another device shows no bind time and does not count as expired here.
    line.setBindTime(made.ownDevice ? bindTime : 0);
    line.setIsExpired(made.ownDevice && (isUnlimited(kind) ? unlimitedExpired
                                                           : age >= windows.s5KeepBindSecs));
  } else if (kind == AnswerKind::todaySocks5) {
    // SOCKS5 goes by age alone, whichever device made the bind. The engine kind has no branch, so
    // it keeps the IsExpired it was sent.
    line.setIsExpired(age >= windows.s5KeepBindSecs);
  } else if (kind == AnswerKind::todayUnlimited) {
    line.setIsExpired(made.ownDevice && unlimitedExpired);
  }
  return made;
}

std::vector<AnswerLine> answerLines(const QJsonArray& entries, AnswerKind kind,
                                    const AnswerContext& context, qint64 keepSecs) {
  // Every entry takes its draw, also one that is skipped, so the draws are made in order first.
  PingDraw ping(context.now);
  std::vector<int> pings(std::size_t(entries.size()));
  for (int& drawn : pings) drawn = ping.next();
  const qint64 now = context.now;
  // The function captures what it reads by value, so the workers do not refer to this call's local
  // variables. Entry i uses draw i, which keeps the pings independent of the order in which the
  // workers run.
  return mapInParallel<AnswerLine>(
      entries.size(), [entries, kind, context, keepSecs, now, pings = std::move(pings)](int i) {
        const QJsonObject entry = entries.at(i).toObject();
        // Entries past the keep time are left out before the costlier reading and deciphering.
        // With keepSecs 86400 an entry bound exactly 86400 seconds ago is skipped; a keepSecs of 0
        // turns the filter off.
        if (keepSecs > 0 && now - jsonWholeNumber(entry.value(QLatin1String("bind_time"))) >= keepSecs)
          return AnswerLine{};
        return answerLine(entry, i, pings[std::size_t(i)], kind, context);
      },
      context.parallelFrom);
}

void foldAnswerLine(AnswerFold& fold, AnswerLine&& line, FoldRule rule) {
  const auto held = fold.find(line.plainSn);
  if (held == fold.end()) {
    // The key is a copy, because the line moves into the map together with its own plainSn.
    QString key = line.plainSn;
    fold.emplace(std::move(key), std::move(line));
    return;
  }
  // A repeat from another device never replaces the line already held, whatever the rule.
  if (!line.ownDevice) return;
  // Under this rule the bind must be strictly later. Of two own entries bound at 100 the first
  // stays, and one bound at 200 then replaces it.
  if (rule == FoldRule::newerOwnBind &&
      line.values.getBindTime() <= held->second.values.getBindTime())
    return;
  held->second = std::move(line);
}

FoldedAnswer foldAnswerLines(std::vector<AnswerLine>&& lines, AnswerKind kind, FoldRule rule) {
  FoldedAnswer folded;
  // Counts the skipped entries too.
  folded.answered = int(lines.size());
  for (AnswerLine& made : lines) {
    if (made.skipped) continue;
    const ProxyServerValues& line = made.values;
    // The log needs only a few fields, and they are copied now because the line itself is moved
    // into the fold below.
    if (made.regionMissing || !made.ownDevice ||
        (isUnlimited(kind) && line.getPlanType().size() < 10)) {
      AnswerLine logged;
      logged.values.setIp(line.getIp());
      logged.values.setPlanType(line.getPlanType());
      logged.regionMissing = made.regionMissing;
      logged.ownDevice = made.ownDevice;
      logged.skipped = false;
      folded.logged.push_back(std::move(logged));
    }
    foldAnswerLine(folded.fold, std::move(made), rule);
  }
  return folded;
}

// Writes what foldAnswerLines collected, so the folding itself logs nothing. inFull stands last in
// each condition and is therefore asked only about lines the message applies to.
void logFoldedAnswer(const FoldedAnswer& folded, AnswerKind kind) {
  SampledLog noRegion("without server_region");
  SampledLog badPlan("with a faulty plan_type_key");
  SampledLog otherDevice("bound on another device");
  for (const AnswerLine& made : folded.logged) {
    const ProxyServerValues& line = made.values;
    if (made.regionMissing && noRegion.inFull()) qDebug() << line.getIp() << "server_region is null";
    if (isUnlimited(kind) && line.getPlanType().size() < 10 && badPlan.inFull())
      qDebug() << "plan_type_key err=" << line.getPlanType();
    // Session ids stay out of the log; the IP says which line it was.
    if (!made.ownDevice && otherDevice.inFull()) qDebug() << line.getIp() << "is bound on another device";
  }
}

// Of several lines with one IP only the first in list order is found, and so only that one is
// refreshed by a merge.
QHash<QString, LinePtr> firstByIp(const LineList& list) {
  QHash<QString, LinePtr> first;
  first.reserve(list.size());
  for (const LinePtr& line : list)
    if (!first.contains(line->getIp())) first.insert(line->getIp(), line);
  return first;
}

// Makes the objects for new lines ahead of the merge. listIps may be older than the list by then:
// matchFold looks the IPs up again, refreshes a line that has appeared since, and makes an object
// that is missing.
void makeFoldObjects(FoldedAnswer& folded, const QVector<QString>& listIps, QThread* thread) {
  QSet<QString> listed;
  listed.reserve(listIps.size());
  for (const QString& ip : listIps) listed.insert(ip);
  folded.ips.clear();
  folded.ips.reserve(int(folded.fold.size()));
  for (auto& [plainSn, line] : folded.fold) {
    const QString& ip = line.values.getIp();
    // Of two lines of one IP only the first can become a line of the list.
    if (!listed.contains(ip) && !folded.ips.contains(ip)) line.object = makeLineFor(line.values, thread);
    // Added only after the test above, or the IP would count as already seen and no object would
    // be made.
    folded.ips.insert(ip);
  }
  // Tells matchFold that ips covers the whole fold, so it is set only once the loop is done.
  folded.ipsMade = true;
}

QSet<QString> matchFold(FoldedAnswer& folded, LineList& list,
                        const std::function<void(ProxyServerInfo&, const ProxyServerValues&)>& refresh,
                        const std::function<bool(const ProxyServerValues&)>& admit) {
  // Holds the list as it stands before the walk; lines appended below are entered only when the
  // fold may repeat an IP.
  QHash<QString, LinePtr> known = firstByIp(list);
  // Without two lines of one IP, no line refreshes one the walk appended.
  const bool repeatsIps = !folded.ipsMade || folded.ips.size() < int(folded.fold.size());
  QSet<QString> answerIps;
  if (folded.ipsMade)
    answerIps = folded.ips;
  else
    answerIps.reserve(int(folded.fold.size()));
  for (auto& [plainSn, answered] : folded.fold) {
    const ProxyServerValues& values = answered.values;
    // Collected before the line is matched or admitted, so a refused line's IP is in the result
    // too. The caller can then tell "not taken" from "not listed".
    if (!folded.ipsMade) answerIps.insert(values.getIp());
    const auto found = known.constFind(values.getIp());
    if (found != known.constEnd()) {
      refresh(**found, values);
    } else if (admit(values)) {
      // Only a line the list takes becomes an object.
      const LinePtr line = answered.object ? std::move(answered.object) : makeLine(values);
      list.append(line);
      // Lets a second entry of the same IP refresh this line instead of appending another. With
      // three fold entries but two IPs, repeatsIps is true and this step is needed.
      if (repeatsIps) known.insert(values.getIp(), line);
    }
  }
  return answerIps;
}

// Only SOCKS5 compares bind times when entries repeat; on the other paths the later entry of this
// device wins.
FoldedAnswer todayFold(TodayPath path, const QJsonArray& entries, const AnswerContext& context) {
  const AnswerKind kind = answerKindOf(path);
  return foldAnswerLines(answerLines(entries, kind, context, keepSecsOf(path, context.windows)),
                         kind, path == TodayPath::socks5 ? FoldRule::newerOwnBind : FoldRule::laterOwn);
}

TodayMergeCounts mergeTodayAnswer(TodayMerge& merge, const QJsonArray& entries) {
  TodayMergeCounts counts;
  counts.answered = entries.size();
  const AnswerContext& context = merge.context;
  const qint64 now = context.now;
  const qint64 keepSecs = keepSecsOf(merge.path, context.windows);
  const AnswerKind kind = answerKindOf(merge.path);

  FoldedAnswer madeHere;
  // entries are folded here only when no fold was handed in; otherwise they serve just for the
  // count of answered entries.
  if (merge.folded == nullptr) madeHere = todayFold(merge.path, entries, context);
  FoldedAnswer& folded = merge.folded != nullptr ? *merge.folded : madeHere;
  logFoldedAnswer(folded, kind);
  AnswerFold& fold = folded.fold;
  counts.folded = int(fold.size());

  LineList& list = merge.list;
  SampledLog notFound("not found, port set 0");
  const QSet<QString> answerIps = matchFold(
      folded, list,
      [&](ProxyServerInfo& known, const ProxyServerValues& answered) {
        refreshKnown(merge, known, answered);
        ++counts.refreshed;
      },
      [&](const ProxyServerValues& line) {
        // Its port is already 0: a line made from an answer has none.
        if (notFound.inFull()) qDebug() << "can not find ip:" << line.getIp() << "port set 0";
        // A line whose age has reached keepSecs is refused, so an expired entry of a prepared fold
        // cannot get in either. Lines already in the list do not pass through this test.
        if (now - line.getBindTime() >= keepSecs) return false;
        ++counts.appended;
        return true;
      });
  notFound.end();

  // Taken after the appends, so the difference at the end counts removals only.
  const int before = list.size();
  if (merge.path == TodayPath::engine)
    list.removeIf([](const LinePtr& line) { return line->getIp().size() < 7; });

  // Lines the answer no longer lists. A SOCKS5 line gets a grace, since the service may not know
  // a bind just made, and gives its port back; the port is freed only when it names this line.
  const bool graced = merge.path != TodayPath::unlimited;
  // The index is built once so that each removed line finds its port entry without walking the
  // table. The unlimited path frees no ports and gets an empty map.
  const QHash<int, PortInfo*> portOf = graced ? portsByNumber(merge.portTable) : QHash<int, PortInfo*>();
  SampledLog unlisted("no longer listed, removed");
  list.removeIf([&](const LinePtr& line) {
    if (answerIps.contains(line->getIp())) return false;
    // A line bound exactly unlistedGraceSecs ago is still kept.
    if (graced && now - line->getBindTime() <= context.windows.unlistedGraceSecs) return false;
    if (unlisted.inFull()) qDebug() << "find ip not in db,remove:" << line->getIp() << line->getBindPort();
    if (graced) {
      PortInfo* entry = portOf.value(line->getBindPort());
      if (entry != nullptr && entry->getLineInfo() == line.data()) freePortEntry(entry);
    }
    return true;
  });
  unlisted.end();

  SampledLog otherDevice("of another device");
  list.removeIf([&](const LinePtr& line) {
    // The age must be tested before the bind time is set to 0 below, or a line of another device
    // would be removed in the same pass.
    if (now - line->getBindTime() > keepSecs) return true;
    if (line->getIsFromOtherDevice()) {
      if (merge.path == TodayPath::engine && otherDevice.inFull())
        qDebug() << line->getIp() << "is other device";
      // From here on the line shows no bind time. The next merge restores it from the answer
      // before this test runs again; if the answer no longer lists the line, the 0 puts it beyond
      // any grace.
      line->setBindTime(0);
    }
    return false;
  });
  counts.removed = before - list.size();

  // Sorting comes last because the refresh and the zeroed bind times change the very values the
  // lines are ordered by.
  if (merge.path == TodayPath::unlimited)
    list.sortByKey(idOrderKey);
  else
    list.sortByKey(bindTimeAndPortKey);
  return counts;
}
