#include "platform/Ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace platform {

namespace {

// The data rows of a /proc/net table (its header line dropped), each split into its fields:
// "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...".
QList<QList<QByteArray>> procNetRows(const QByteArray& table) {
  QList<QList<QByteArray>> rows;
  const QList<QByteArray> lines = table.split('\n');
  for (int i = 1; i < lines.size(); ++i) rows.append(lines.at(i).simplified().split(' '));
  return rows;
}

// The port of a local_address field HEXIP:HEXPORT; 0 when the field is not one.
int localPortOf(const QByteArray& address) {
  const int colon = address.lastIndexOf(':');
  if (colon < 0) return 0;
  bool ok = false;
  const int port = address.mid(colon + 1).toInt(&ok, 16);
  return ok && port > 0 && port < 65536 ? port : 0;
}

}  // namespace

QSet<int> portsInProcNetTable(const QByteArray& table) {
  QSet<int> ports;
  for (const QList<QByteArray>& fields : procNetRows(table))
    if (const int port = localPortOf(fields.value(1))) ports.insert(port);
  return ports;
}

QSet<int> heldPorts(Transport transport) {
  const char* names[2][2] = {{"/proc/net/tcp", "/proc/net/tcp6"}, {"/proc/net/udp", "/proc/net/udp6"}};
  QSet<int> ports;
  for (const char* name : names[transport == Transport::tcp ? 0 : 1]) {
    QFile file(QString::fromLatin1(name));
    if (file.open(QIODevice::ReadOnly)) ports.unite(portsInProcNetTable(file.readAll()));
  }
  return ports;
}

int firstFreePort(int low, int high, const QSet<int>& held) {
  for (int port = low; port < high && port < 65536; ++port)
    if (!held.contains(port)) return port;
  return 0;
}

QList<TcpRow> tcpRowsInProcNetTable(const QByteArray& table) {
  QList<TcpRow> rows;
  for (const QList<QByteArray>& fields : procNetRows(table)) {
    if (fields.size() < 10) continue;
    bool inodeOk = false;
    const int port = localPortOf(fields.at(1));
    const quint64 inode = fields.at(9).toULongLong(&inodeOk);
    if (port != 0 && inodeOk) rows.append({port, inode});
  }
  return rows;
}

QList<quint16> portsOwnedByOthers(const QList<TcpRow>& rows, const QHash<quint64, qint64>& inodeOwners,
                                  qint64 excludedPid) {
  QList<quint16> ports;
  for (const TcpRow& row : rows) {
    const qint64 owner = row.inode == 0 ? 0 : inodeOwners.value(row.inode, kUnknownOwner);
    if (owner != 0 && owner != excludedPid) ports.append(quint16(row.port));
  }
  std::sort(ports.begin(), ports.end());
  ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
  return ports;
}

QSet<quint64> socketInodesOf(qint64 pid) {
  QSet<quint64> inodes;
  const QLatin1String prefix("socket:[");
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    const int at = target.lastIndexOf(QLatin1Char('/'));
    const QString link = target.mid(at + 1);
    if (!link.startsWith(prefix) || !link.endsWith(QLatin1Char(']'))) continue;
    bool ok = false;
    const quint64 inode = link.mid(prefix.size(), link.size() - prefix.size() - 1).toULongLong(&ok);
    if (ok) inodes.insert(inode);
  }
  return inodes;
}

QSet<int> udpPortsOf(qint64 pid) {
  QSet<int> ports;
  if (pid <= 0) return ports;
  const QSet<quint64> inodes = socketInodesOf(pid);
  if (inodes.isEmpty()) return ports;
  QFile file(QStringLiteral("/proc/net/udp"));
  if (!file.open(QIODevice::ReadOnly)) return ports;
  // The UDP table has the TCP table's columns.
  for (const TcpRow& row : tcpRowsInProcNetTable(file.readAll()))
    if (row.inode != 0 && inodes.contains(row.inode)) ports.insert(row.port);
  return ports;
}

QList<quint16> usedTcpPorts(qint64 excludedPid) {
  // A dual-stack listener (an IPv6 socket that also takes IPv4) shows only in tcp6.
  QList<TcpRow> rows;
  for (const char* name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(name));
    if (file.open(QIODevice::ReadOnly)) rows += tcpRowsInProcNetTable(file.readAll());
  }
  if (rows.isEmpty()) return {};
  // A socket that excludedPid does not hold belongs to another process, readable or not, so
  // only its descriptors are looked at: going through every process's descriptors took a
  // good part of a second's tenth on a busy machine, on the GUI thread, at every minute turn.
  QHash<quint64, qint64> owners;
  for (quint64 inode : socketInodesOf(excludedPid)) owners.insert(inode, excludedPid);
  return portsOwnedByOthers(rows, owners, excludedPid);
}

}  // namespace platform
