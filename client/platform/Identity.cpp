/*
 * Derives the machine's identity from system files and Qt's list of network interfaces. For the
 * network part, machineInterface() finds the default route's interface name, reduces each
 * interface to plain facts and lets chooseInterface() pick one; the MAC and the IPv4 address are
 * both read from that choice. The route parser and the chooser work on their arguments alone, so
 * they can be run on made-up tables. Nothing is cached: each call reads the system anew.
 */
#include "platform/Identity.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>

namespace platform {
namespace {

// A file that cannot be opened gives the same empty text as an empty one, which is what lets
// hardwareUuid() fall through to its second source.
QString readTrimmed(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

QList<QNetworkInterface> interfacesByName() {
  QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
  std::sort(all.begin(), all.end(), [](const QNetworkInterface& a, const QNetworkInterface& b) {
    return a.name() < b.name();
  });
  return all;
}

}  // namespace

QString hardwareUuid() {
  const QString dmi = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_uuid"));
  if (!dmi.isEmpty()) return dmi;
  return readTrimmed(QStringLiteral("/etc/machine-id"));
}

// Walks the rows below the header and keeps the usable default route with the lowest metric: with
// wlan0 at 600 and eth0 at 100, eth0 is chosen. On equal metrics the earlier row stays.
QString defaultRouteInterface(const QByteArray& routeTable) {
  constexpr unsigned kRouteUp = 0x1;
  QString chosen;
  qint64 chosenMetric = -1;
  const QList<QByteArray> rows = routeTable.split('\n');
  for (int i = 1; i < rows.size(); ++i) {
    const QList<QByteArray> f = rows.at(i).simplified().split(' ');
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    if (f.size() < 8) continue;
    bool ok = false;
    const unsigned flags = f.at(3).toUInt(&ok, 16);
    if (!ok || !(flags & kRouteUp)) continue;
    // Zero destination and zero mask together mark a default route. toUInt() also gives 0 for text
    // it cannot read, so ok is tested after each conversion, before the next one overwrites it.
    if (f.at(1).toUInt(&ok, 16) != 0 || !ok || f.at(7).toUInt(&ok, 16) != 0 || !ok) continue;
    const qint64 metric = f.at(6).toLongLong(&ok);
    if (!ok) continue;
    if (chosenMetric < 0 || metric < chosenMetric) {
      chosen = QString::fromLocal8Bit(f.at(0));
      chosenMetric = metric;
    }
  }
  return chosen;
}

// Sorts a copy so that the preferred interface leads, then takes the first with a usable address.
// With docker0, eth0 and wlan0 and the default route on wlan0, the order tried is wlan0, docker0,
// eth0.
ChosenInterface chooseInterface(const QList<InterfaceFacts>& interfaces,
                                const QString& defaultRoute) {
  const auto firstAddress = [](const InterfaceFacts& nic) {
    if (!nic.up || nic.loopback) return QString();
    for (const QString& text : nic.ipv4)
      if (!QHostAddress(text).isLoopback()) return text;
    return QString();
  };
  QList<InterfaceFacts> byName = interfaces;
  // The default route's interface first, then the others by name.
  std::stable_sort(byName.begin(), byName.end(),
                   [&defaultRoute](const InterfaceFacts& a, const InterfaceFacts& b) {
                     // Without a default route no interface is preferred and the order is by name
                     // alone.
                     const bool aRoute = !defaultRoute.isEmpty() && a.name == defaultRoute;
                     const bool bRoute = !defaultRoute.isEmpty() && b.name == defaultRoute;
                     if (aRoute != bRoute) return aRoute;
                     return a.name < b.name;
                   });
  for (const InterfaceFacts& nic : byName) {
    const QString address = firstAddress(nic);
    if (!address.isEmpty()) return {address, nic.hardwareAddress};
  }
  return {};
}

namespace {

ChosenInterface machineInterface() {
  // The interface of the default route carries the address other machines reach us by; the
  // first by name would often be a bridge such as docker0 or virbr0.
  QFile routes(QStringLiteral("/proc/net/route"));
  // An unreadable route table counts as having no default route.
  const QString viaDefault =
      routes.open(QIODevice::ReadOnly) ? defaultRouteInterface(routes.readAll()) : QString();
  QList<InterfaceFacts> facts;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    InterfaceFacts fact;
    fact.name = nic.name();
    fact.up = nic.flags().testFlag(QNetworkInterface::IsUp);
    fact.loopback = nic.flags().testFlag(QNetworkInterface::IsLoopBack);
    fact.hardwareAddress = nic.hardwareAddress();
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
        fact.ipv4 << entry.ip().toString();
    facts << fact;
  }
  return chooseInterface(facts, viaDefault);
}

}  // namespace

QString macAddress() { return machineInterface().hardwareAddress; }

QString localIpv4Address() {
  const QString address = machineInterface().address;
  return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

// The flags are the decimal value of Qt's interface flags; sorting by name keeps the lines in the
// same order from one log to the next.
QStringList describeInterfaces() {
  QStringList lines;
  for (const QNetworkInterface& nic : interfacesByName())
    lines << nic.name() + QLatin1Char(' ') + nic.hardwareAddress() + QStringLiteral(" flags=") +
                 QString::number(int(nic.flags()));
  return lines;
}

}  // namespace platform
