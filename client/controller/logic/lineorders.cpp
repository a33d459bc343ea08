/*
 * Compares lines for the sorted lists and turns IPv4 texts into numbers for range searches. A key
 * function must rank lines as its comparison does, so a change to one needs the same change in the
 * other. A range search completes both ends with completeIP and then compares them as numbers,
 * where 0 stands for no address.
 */
#include "controller/logic/lineorders.h"

#include <QStringList>

#include "ProxyServerInfo.h"

bool greaterByBindTime(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  return a.getBindTime() > b.getBindTime();
}

bool greaterByBindTimeAndPort(const ProxyServerInfo& a, const ProxyServerInfo& b) {
  if (a.getBindTime() != b.getBindTime()) return a.getBindTime() > b.getBindTime();
  if (a.getBindPort() != b.getBindPort()) return a.getBindPort() > b.getBindPort();
  return a.getCanReplace() && !b.getCanReplace();
}

bool lessById(const ProxyServerInfo& a, const ProxyServerInfo& b) { return a.getId() > b.getId(); }

// Widened before the negation, so that the smallest int id does not overflow.
qint64 idOrderKey(const ProxyServerInfo& line) { return -qint64(line.getId()); }

BindOrderKey bindTimeAndPortKey(const ProxyServerInfo& line) {
  return {line.getBindTime(), line.getBindPort(), line.getCanReplace()};
}

QString completeIP(const QString& ip, const QString& fill) {
  QStringList parts = ip.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (parts.size() > 4) return {};
  while (parts.size() < 4) parts.append(fill);
  for (const QString& part : qAsConst(parts)) {
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    if (!ok || value < 0 || value > 255) return {};
  }
  const QString joined = parts.join(QLatin1Char('.'));
  return joined == QLatin1String("0.0.0.0") ? QStringLiteral("0.0.0.1") : joined;
}

namespace {

// The number of an IP of four parts of one to three digits up to 255 each, read in place: lists
// and searches read thousands of IPs at once. False for any other text.
bool plainIpv4Number(const QString& ip, quint32& number) {
  number = 0;
  int dots = 0;
  int digits = 0;
  quint32 part = 0;
  for (const QChar c : ip) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') {
      if (++digits > 3) return false;
      part = part * 10 + (u - '0');
    } else if (u == '.' && digits > 0 && dots < 3) {
      if (part > 255) return false;
      number = number << 8 | part;
      ++dots;
      digits = 0;
      part = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || dots != 3 || part > 255) return false;
  number = number << 8 | part;
  return true;
}

}  // namespace

quint32 ipv4ToNumber(const QString& ip) {
  quint32 plain = 0;
  if (plainIpv4Number(ip, plain)) return plain;
  // Reached by texts the quick reader refuses, such as one with a part of four digits.
  const QStringList parts = ip.split(QLatin1Char('.'));
  if (parts.size() != 4) return 0;
  quint32 number = 0;
  for (int i = 0; i < 4; ++i) number |= quint32(parts.at(i).toInt(nullptr, 10)) << (24 - 8 * i);
  return number;
}

bool isValidIpText(const QString& text) {
  if (text.isEmpty()) return true;
  const int pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts).size();
  return pieces >= 2 && pieces <= 4;
}

bool isSearchableIpRange(const QString& startIp, const QString& endIp) {
  if (!isValidIpText(startIp) || !isValidIpText(endIp)) return false;
  // Two empty fields give the range 1 to 4294967295, as the start completes to 0.0.0.1.
  const quint32 a = ipv4ToNumber(completeIP(startIp, QStringLiteral("0")));
  const quint32 b = ipv4ToNumber(completeIP(endIp, QStringLiteral("255")));
  // An end with a part past 255 completes to an empty text, which counts as 0.
  if (b == 0) return false;
  if (startIp.isEmpty() && a != 1) return false;
  return a <= b;
}
