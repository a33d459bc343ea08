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

QString localIpv4Address() {
  for (const QNetworkInterface& nic : interfacesByName()) {
    const auto flags = nic.flags();
    if ((flags & QNetworkInterface::IsLoopBack) || !(flags & QNetworkInterface::IsUp)) continue;
    for (const QNetworkAddressEntry& entry : nic.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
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
