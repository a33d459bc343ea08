#pragma once
// The local port table the lines are bound into, its range and the port-forward view.
#include <QList>
#include <QObject>
#include <QString>

struct PortTable {
  int startPort = 50000;
  int portNum = 100;
  const int minPort = 1000;
  const int maxPort = 65535;
  QString portRangeText;
  QList<QObject*> portInfoList;
  QList<QObject*> portInfoList2;
};
