#pragma once
// Which local ports other sockets of the machine hold, from /proc/net/{tcp,tcp6,udp,udp6}.
#include <QByteArray>
#include <QSet>

namespace platform {

// Ports below 1024 need privileges the client does not have, so every port search over a
// range below 1024 runs over the same range raised by this offset.
constexpr int kUnprivilegedPortOffset = 10000;

// The local ports of the rows of one /proc/net table text (header line skipped, any state).
QSet<int> portsInProcNetTable(const QByteArray& table);

enum class Transport { tcp, udp };

// Every local port that a socket of the given transport holds, IPv4 and IPv6 together.
QSet<int> heldPorts(Transport transport);

// The first port p with low <= p < high that is not in held; 0 when there is none.
int firstFreePort(int low, int high, const QSet<int>& held);

}  // namespace platform
