/*
 * Builds line values from the service's JSON entries, refreshes their online flags and handles the
 * address texts around them. makeServiceLines draws the pings in order, then makes the entries in
 * parallel through serviceLineValues, which reads the keys by table. These values are independent
 * of line objects, which makeServiceObjects or serviceLine adds afterwards. The remaining
 * functions work on finished lines or on plain address text.
 */
#include "controller/logic/servicelines.h"

#include <QHash>
#include <QStringList>

#include "ProxyServerInfo.h"
#include "controller/logic/inventory.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/parallelmap.h"
#include "controller/logic/sharedtext.h"
#include "controller/state/MadeLine.h"

namespace {

// The text keys of a line-list element and the property each fills. A missing key or a value
// that is not text gives the empty text.
struct LineKey {
  QLatin1String key;
  void (ProxyServerValues::*set)(const QString&);
  bool repeats = false;  // a text many lines carry alike
};
// "sn" is stored as delivered; makeServiceLines deciphers it separately for the session id.
const LineKey lineKeys[] = {
    {QLatin1String("country"), &ProxyServerValues::setCountry, true},
    {QLatin1String("city"), &ProxyServerValues::setCity, true},
    {QLatin1String("postal"), &ProxyServerValues::setZip, true},
    {QLatin1String("isp"), &ProxyServerValues::setIsp, true},
    {QLatin1String("iso"), &ProxyServerValues::setIso, true},
    {QLatin1String("server"), &ProxyServerValues::setProxyIp},
    {QLatin1String("sn"), &ProxyServerValues::setSn},
    {QLatin1String("ip"), &ProxyServerValues::setIp},
    {QLatin1String("state"), &ProxyServerValues::setState, true},
    {QLatin1String("server_region"), &ProxyServerValues::setProxyServerRegion, true},
};

const LineKey unlimitedKeys[] = {
    {QLatin1String("plan_type_key"), &ProxyServerValues::setPlanType},
    {QLatin1String("bindType"), &ProxyServerValues::setBindType},
};

// The table's length is deduced, so a new row is read without a change here.
template <std::size_t N>
void readKeys(ProxyServerValues& line, const QJsonObject& element, const LineKey (&keys)[N]) {
  for (const LineKey& k : keys) {
    const QString text = element.value(k.key).toString();
    (line.*k.set)(k.repeats ? sharedText(text) : text);
  }
}

}  // namespace

QString getIpVersion(const QString& text) {
  const int dots = text.count(QLatin1Char('.'));
  const int colons = text.count(QLatin1Char(':'));
  if (dots == 3 && colons == 0) return QStringLiteral("IPv4");
  if (dots == 0 && colons > 1) return QStringLiteral("IPv6");
  return QStringLiteral("NotIp");
}

std::optional<quint32> parseIpv4(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  quint32 number = 0;
  for (const QString& part : parts) {
    // Limiting the length first keeps the value below at 999 or less, so it cannot overflow. A
    // lone "0" passes, "01" does not.
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == QLatin1Char('0')))
      return std::nullopt;
    int value = 0;
    for (const QChar c : part) {
      // The range is spelled out because QChar::isDigit also accepts the digits of other scripts.
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
      value = value * 10 + (c.unicode() - '0');
    }
    if (value > 255) return std::nullopt;
    number = (number << 8) | quint32(value);
  }
  return number;
}

QString hideIpText(const QString& ip) {
  const QStringList parts = ip.split(QLatin1Char('.'));
  return QStringList(parts.mid(0, 2)).join(QLatin1Char('.')) + QStringLiteral(".***.***");
}

ProxyServerValues serviceLineValues(const QJsonObject& element, int position, int ping,
                                    const QString& sessionId) {
  ProxyServerValues line;
  readKeys(line, element, lineKeys);
  line.setId(position);
  line.setPing(ping);
  line.setBindPort(0);
  line.setBindTime(0);
  line.setOnLine(true);
  line.setSessionId(sessionId);
  line.setIsFromOtherDevice(true);
  // Has to follow readKeys, which sets the IP that is masked here.
  line.setHideIp(maskedIp(line.getIp()));
  return line;
}

LinePtr serviceLine(const QJsonObject& element, int position, int ping, const QString& sessionId) {
  return makeLine(serviceLineValues(element, position, ping, sessionId));
}

std::vector<ServiceLineMade> makeServiceLines(const QJsonArray& data, qint64 seed,
                                              const PayloadCipher& cipher, const QString& uuid,
                                              bool unlimited, const QSet<QString>& skip) {
  // Every element draws, kept or not, so that the pings do not depend on the today list.
  PingDraw ping(seed);
  // Each draw depends on the ones before it, so they are made here in entry order. Inside the
  // parallel part, a line's ping would depend on which thread came first.
  std::vector<int> pings(std::size_t(data.size()));
  for (int& drawn : pings) drawn = ping.next();
  // The function holds its own copies of its inputs and finds its entry and ping by position
  // alone, so calls for different positions share no changing state.
  return mapInParallel<ServiceLineMade>(
      data.size(), [data, skip, unlimited, pings = std::move(pings), cipher, uuid](int position) {
        ServiceLineMade one;
        const QJsonObject element = data.at(position).toObject();
        const QString ip = jsonText(element.value(QLatin1String("ip")));
        // Tested before deciphering, so an entry left out costs no decryption.
        if (skip.contains(ip)) {
          one.skipped = true;
          one.values.setIp(ip);
          return one;
        }
        const QString plainSn = cipher.decrypt(jsonText(element.value(QLatin1String("sn"))));
        one.values = serviceLineValues(element, position, pings[std::size_t(position)],
                                       lineSessionId(plainSn, uuid));
        // Recorded separately because a missing key and an empty text leave the same empty region
        // in the values.
        one.regionMissing = !element.contains(QLatin1String("server_region"));
        // Must come after the assignment to values, which would otherwise wipe the plan type and
        // bind type.
        if (unlimited) readUnlimitedKeys(one.values, element);
        return one;
      });
}

void makeServiceObjects(std::vector<ServiceLineMade>& made, const QVector<QString>& listIps,
                        QThread* thread) {
  QSet<QString> listed;
  listed.reserve(listIps.size());
  for (const QString& ip : listIps) listed.insert(ip);
  // Skipped entries and those already listed keep a null object. The set makes each lookup
  // independent of the list's length.
  for (ServiceLineMade& one : made)
    if (!one.skipped && !listed.contains(one.values.getIp()))
      one.object = makeLineFor(one.values, thread);
}

void readUnlimitedKeys(ProxyServerValues& line, const QJsonObject& element) {
  readKeys(line, element, unlimitedKeys);
}

QSet<QString> ipsOf(const LineList& lines) {
  QSet<QString> ips;
  ips.reserve(lines.size());
  for (const LinePtr& line : lines) ips.insert(line->getIp());
  return ips;
}

QString noIpListText(const LineList& lines) {
  QStringList numbers;
  numbers.reserve(lines.size());
  for (const LinePtr& line : lines) numbers << QString::number(parseIpv4(line->getIp()).value_or(0));
  return numbers.join(QLatin1Char(','));
}

void applyOnlineStatus(const LineList& lines, const QJsonArray& statuses) {
  // Each line walks the objects in order; what decides is where the first object without an IP
  // and the first "Online" object of the line's IP stand, so one pass over the answer serves all.
  constexpr int none = -1;
  int firstWithoutIp = none;
  QHash<QString, int> firstOnline;
  for (int i = 0; i < statuses.size(); ++i) {
    const QJsonObject status = statuses.at(i).toObject();
    const auto ip = status.constFind(QLatin1String("Ip"));
    if (ip == status.constEnd()) {
      if (firstWithoutIp == none) firstWithoutIp = i;
      continue;
    }
    if (status.value(QLatin1String("Status")).toString() == QLatin1String("Online") &&
        !firstOnline.contains(ip->toString()))
      firstOnline.insert(ip->toString(), i);
  }
  // Take the objects A "Online", one without "Ip", B "Online". Line A ends its walk at 0, before
  // the gap at 1, and is set; B is cleared, then set by the object at 2; a line C is only cleared.
  // Had each object an "Ip", C would keep the flag it had.
  for (const LinePtr& line : lines) {
    const int online = firstOnline.value(line->getIp(), none);
    // An object without an IP before the walk ends clears the flag; "Online" then sets it.
    if (firstWithoutIp != none && (online == none || firstWithoutIp < online))
      line->setOnLine(false);
    if (online != none) line->setOnLine(true);
  }
}

bool lessByIp(const QObject* a, const QObject* b) {
  const auto* la = qobject_cast<const ProxyServerInfo*>(a);
  const auto* lb = qobject_cast<const ProxyServerInfo*>(b);
  if (la == nullptr || lb == nullptr) return false;
  return la->getIp() < lb->getIp();
}
