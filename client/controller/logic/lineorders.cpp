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

quint32 ipv4ToNumber(const QString& ip) {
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
  const quint32 a = ipv4ToNumber(completeIP(startIp, QStringLiteral("0")));
  const quint32 b = ipv4ToNumber(completeIP(endIp, QStringLiteral("255")));
  if (b == 0) return false;
  if (startIp.isEmpty() && a != 1) return false;
  return a <= b;
}
