#pragma once
// The machine's identity as the client reports it: a hardware UUID text, the MAC address of
// one stable interface and the local IPv4 address.
#include <QString>
#include <QStringList>

namespace platform {

// /sys/class/dmi/id/product_uuid when readable (it is root-only on many systems), else
// /etc/machine-id; empty when neither can be read.
QString hardwareUuid();

// The MAC of the first non-loopback interface in name order that has one, so that it does
// not change between runs; empty when there is none.
QString macAddress();

// The first IPv4 address of the default route's interface, else of the first up, non-loopback
// interface by name; "127.0.0.1" when there is none.
QString localIpv4Address();

// The interface of the default IPv4 route (the lowest metric) in a /proc/net/route text; empty
// when there is none.
QString defaultRouteInterface(const QByteArray& routeTable);

// The interfaces as one log text per interface (name, flags, hardware address).
QStringList describeInterfaces();

}  // namespace platform
