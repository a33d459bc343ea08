#pragma once
// Port-table rules that need no controller: the port a bind to port 0 takes, the range check of
// the settings page and the per-port availability report.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "PortInfo.h"

// The first entry in table order that is free, usable and not the program port; 0 for none.
inline int firstBindablePort(const QList<QObject*>& table, int programPort) {
  for (QObject* object : table) {
    const auto* entry = qobject_cast<const PortInfo*>(object);
    if (entry != nullptr && !entry->getUsed() && entry->getUsable() && entry->getPort() != programPort)
      return entry->getPort();
  }
  return 0;
}

// Why the settings page's range is refused, or the empty text when it is accepted. The upper
// bound is checked first; start and count are quoted as the user typed them. A count below 1
// is refused: the engine rejects such a range at every start.
inline QString portRangeRefusal(const QString& startText, int start, const QString& countText,
                                int count, int minPort, int maxPort) {
  const qint64 end = qint64(start) + count - 1;
  if (end > maxPort)
    return QStringLiteral("port end:") + QString::number(end) +
           QStringLiteral(" too big,please input Begin Port+Port Number<") + QString::number(maxPort) +
           QLatin1Char('\n');
  if (start < minPort)
    return QStringLiteral("port begin:") + startText + QStringLiteral(" too small,please input >") +
           QString::number(minPort) + QLatin1Char('\n');
  if (count < 1)
    return QStringLiteral("port num:") + countText + QStringLiteral(" too small,please input >0\n");
  return {};
}

// The port-forward view's order: used records first, then ascending port.
inline bool lessByUsedThenPort(const PortInfo& a, const PortInfo& b) {
  if (a.getUsed() != b.getUsed()) return a.getUsed();
  return a.getPort() < b.getPort();
}

// The report of ports start, start+1, ... up to but excluding end, counted in 16 bits (end 0 runs
// through 65535); held is ascending.
inline QStringList portAvailabilityReport(quint16 start, quint16 end, const QList<quint16>& held) {
  QStringList report;
  int free = 0;
  int occupied = 0;
  for (quint16 port = start; port != end; ++port) {
    if (std::binary_search(held.begin(), held.end(), port)) {
      ++occupied;
      report << QStringLiteral("Port ") + QString::number(port) + QStringLiteral(" can not be used \n");
    } else {
      ++free;
      report << QStringLiteral("Port ") + QString::number(port) + QStringLiteral(" can be used \n");
    }
  }
  report << QStringLiteral("\n") << QString::number(free) + QStringLiteral(" port can be used \n")
         << QString::number(occupied) + QStringLiteral(" port occupied");
  return report;
}
