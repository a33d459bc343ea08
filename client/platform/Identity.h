#pragma once
// The machine's identity as the client reports it: a hardware UUID text, the MAC address of
// one stable interface and the local IPv4 address.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// /sys/class/dmi/id/product_uuid when readable (it is root-only on many systems), else
// /etc/machine-id; empty when neither can be read.
QString hardwareUuid();

// What the choice of the machine's interface reads of one interface.
struct InterfaceFacts {
  QString name;
  bool up = false;
  bool loopback = false;
  QString hardwareAddress;
  QStringList ipv4;  // in the interface's order
};

// The interface the machine is known by, and its first IPv4 address; both empty when none
// qualifies.
struct ChosenInterface {
  QString address;
  QString hardwareAddress;
};

// The default route's interface when it is up, not loopback and has a non-loopback IPv4
// address, else the first such interface by name. Address and MAC come from the same one, so
// that a bridge or an adapter that comes and goes changes neither.
ChosenInterface chooseInterface(const QList<InterfaceFacts>& interfaces,
                                const QString& defaultRoute);

// The MAC of the interface that carries localIpv4Address(); empty when there is none.
QString macAddress();

// The first IPv4 address of the chosen interface; "127.0.0.1" when there is none.
QString localIpv4Address();

// The interface of the default IPv4 route (the lowest metric) in a /proc/net/route text; empty
// when there is none.
QString defaultRouteInterface(const QByteArray& routeTable);

// The interfaces as one log text per interface (name, flags, hardware address).
QStringList describeInterfaces();

}  // namespace platform
