#pragma once
// The application proxy through the driver program.
#include <QList>
#include <QMutex>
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
  std::atomic<bool> isDriverRun{false};
  // From the start's request until its outcome: a second start meanwhile would launch a second
  // driver.
  std::atomic<bool> driverStarting{false};
  std::atomic<bool> driverLoopStop{false};
  // The started driver, by id and start time; the receive loop accepts replies only from its ports.
  std::atomic<qint64> driverPid{0};
  std::atomic<quint64> driverStartTime{0};
  // Program commands made before the driver named its command port, sent in order once it has;
  // the mutex also orders them against the commands sent after.
  QMutex commandMutex;
  QStringList pendingCommands;
  // Taken on the GUI thread before the reply loop starts; the loop only reads them.
  QStringList driverProgramNames;
  int driverProgramPort = 0;
  QString dirverPath;
  const QString driverExeName = QStringLiteral("ORV_Driver");
  QString driverKey;
  QString driverWebHost;
};
