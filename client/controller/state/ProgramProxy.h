#pragma once
// The application proxy through the driver program.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

struct ProgramProxy {
  QList<QObject*> processInfoList;
  QStringList processNameList;
  // Written by the driver's receive loop on a pool thread, read on the GUI thread.
  std::atomic<int> sendUdpPort{0};
  std::atomic<int> uiUdpPort{0};
  std::atomic<bool> driverRunning{false};
  std::atomic<bool> driverLoopStop{false};
  std::atomic<qint64> driverPid{0};
  // Taken on the GUI thread before the reply loop starts; the loop only reads them.
  QStringList driverProgramNames;
  int driverProgramPort = 0;
  QString dirverPath;
  const QString driverExeName = QStringLiteral("ORV_Driver.exe");
  QString driverKey;
  QString driverWebHost;
};
