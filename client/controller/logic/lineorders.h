#pragma once
// The line orders the lists are kept in, and the IPv4 range texts of the line searches.
#include <QString>
#include <QtGlobal>

class ProxyServerInfo;

// Newest bind first.
bool greaterByBindTime(const ProxyServerInfo& a, const ProxyServerInfo& b);
// Newest bind first, then the larger bind port, then a replaceable line before one that is not.
bool greaterByBindTimeAndPort(const ProxyServerInfo& a, const ProxyServerInfo& b);
// The larger id first; equal ids are equal.
bool lessById(const ProxyServerInfo& a, const ProxyServerInfo& b);

// Keys of those orders, read once per line (LineList::sortByKey): a key is less than another
// exactly when the order puts its line before the other's, so that a sort by key moves the lines
// as a sort by the order would.
qint64 idOrderKey(const ProxyServerInfo& line);
struct BindOrderKey {
  qint64 bindTime = 0;
  int bindPort = 0;
  bool canReplace = false;
  bool operator<(const BindOrderKey& other) const {
    if (bindTime != other.bindTime) return bindTime > other.bindTime;
    if (bindPort != other.bindPort) return bindPort > other.bindPort;
    return canReplace && !other.canReplace;
  }
};
BindOrderKey bindTimeAndPortKey(const ProxyServerInfo& line);

// A partial dotted IPv4 text completed to four parts with fill; empty for more than four parts
// or a part outside 0..255. Empty parts are dropped first. "0.0.0.0" becomes "0.0.0.1".
QString completeIP(const QString& ip, const QString& fill);
// (p0 << 24) | (p1 << 16) | (p2 << 8) | p3 of exactly four dot-separated parts, empty parts kept;
// a part that is not a decimal number counts as 0; any other count of parts gives 0.
quint32 ipv4ToNumber(const QString& ip);
// The shape of one range field: empty, or two to four non-empty dot-separated pieces.
bool isValidIpText(const QString& text);
// Whether the range from startIp to endIp may be searched. A start that completes to no address
// counts as 0 and leaves the range without a lower bound.
bool isSearchableIpRange(const QString& startIp, const QString& endIp);
