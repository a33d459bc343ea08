#pragma once
// Which local ports other sockets of the machine hold, from /proc/net/{tcp,tcp6,udp,udp6}.
#include <QByteArray>
#include <QHash>
#include <QList>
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

// One row of /proc/net/tcp: its local port and the inode of its socket (0 for rows no socket
// holds any more, such as connections in TIME_WAIT).
struct TcpRow {
  int port = 0;
  quint64 inode = 0;
};
QList<TcpRow> tcpRowsInProcNetTable(const QByteArray& table);

// Owner of a row: the process whose descriptors hold its socket inode, 0 for inode 0, and
// kUnknownOwner for a socket no readable process holds (another user's program).
constexpr qint64 kUnknownOwner = -1;

// The ascending, distinct local ports of the rows whose owner is neither excludedPid nor 0.
QList<quint16> portsOwnedByOthers(const QList<TcpRow>& rows, const QHash<quint64, qint64>& inodeOwners,
                                  qint64 excludedPid);

// The socket inodes held by the descriptors of one process; empty when they cannot be read.
QSet<quint64> socketInodesOf(qint64 pid);

// The local ports of the IPv4 UDP sockets that process pid holds.
QSet<int> udpPortsOf(qint64 pid);

// The machine's TCP tables, IPv4 and IPv6 (every row, any state): the local ports held by
// processes other than excludedPid and 0, ascending; empty when no table can be read.
QList<quint16> usedTcpPorts(qint64 excludedPid);

}  // namespace platform
