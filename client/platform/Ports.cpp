#include "platform/Ports.h"

#include <QFile>
#include <QList>

namespace platform {

QSet<int> portsInProcNetTable(const QByteArray& table) {
  QSet<int> ports;
  const QList<QByteArray> lines = table.split('\n');
  for (int i = 1; i < lines.size(); ++i) {
    // "  sl  local_address rem_address   st ..."; local_address is HEXIP:HEXPORT.
    const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
    if (fields.size() < 2) continue;
    const QByteArray& local = fields.at(1);
    const int colon = local.lastIndexOf(':');
    if (colon < 0) continue;
    bool ok = false;
    const int port = local.mid(colon + 1).toInt(&ok, 16);
    if (ok && port > 0 && port < 65536) ports.insert(port);
  }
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

}  // namespace platform
