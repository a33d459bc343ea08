#pragma once
// The local port table the lines are bound into, its range and the port-forward view.
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

struct PortTable {
  int startPort = 50000;
  int portNum = 100;
  const int minPort = 1000;
  const int maxPort = 65535;
  QString portRangeText;
  QList<QObject*> portInfoList;
  QList<QObject*> portInfoList2;
  // The looks for other programs' ports, numbered as they begin, and the newest whose marks
  // stand: a slow look begun before a newer one must not undo the newer one's marks.
  quint64 portLooksBegun = 0;
  quint64 portLookMarked = 0;
};
