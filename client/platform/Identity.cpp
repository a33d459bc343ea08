#include "platform/Identity.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>

namespace platform {
namespace {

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

QString macAddress() {
  for (const QNetworkInterface& nic : interfacesByName()) {
    if (nic.flags() & QNetworkInterface::IsLoopBack) continue;
    const QString mac = nic.hardwareAddress();
    if (!mac.isEmpty() && mac != QLatin1String("00:00:00:00:00:00")) return mac;
  }
  return {};
}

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

namespace {

QString firstIpv4(const QNetworkInterface& nic) {
  const auto flags = nic.flags();
  if ((flags & QNetworkInterface::IsLoopBack) || !(flags & QNetworkInterface::IsUp)) return {};
  for (const QNetworkAddressEntry& entry : nic.addressEntries())
    if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
      return entry.ip().toString();
  return {};
}

}  // namespace

QString localIpv4Address() {
  // The interface of the default route carries the address other machines reach us by; the
  // first by name would often be a bridge such as docker0 or virbr0.
  QFile routes(QStringLiteral("/proc/net/route"));
  const QString viaDefault =
      routes.open(QIODevice::ReadOnly) ? defaultRouteInterface(routes.readAll()) : QString();
  if (!viaDefault.isEmpty()) {
    const QString address = firstIpv4(QNetworkInterface::interfaceFromName(viaDefault));
    if (!address.isEmpty()) return address;
  }
  for (const QNetworkInterface& nic : interfacesByName()) {
    const QString address = firstIpv4(nic);
    if (!address.isEmpty()) return address;
  }
  return QStringLiteral("127.0.0.1");
}

QStringList describeInterfaces() {
  QStringList lines;
  for (const QNetworkInterface& nic : interfacesByName())
    lines << nic.name() + QLatin1Char(' ') + nic.hardwareAddress() + QStringLiteral(" flags=") +
                 QString::number(int(nic.flags()));
  return lines;
}

}  // namespace platform
