#pragma once
// The engine process, its two ports and the socket of its UDP reports.
#include <QString>
#include <QtGlobal>

class QProcess;
class QUdpSocket;

struct EngineState {
  QProcess* m_process = nullptr;
  const QString engineExeName = QStringLiteral("Orvanet_S5_Proxy_CP.exe");
  const QString clientExeName = QStringLiteral("Orvanet_S5_Proxy.exe");
  int apiPort = 12369;
  int programPort = 0;
  bool isStart = false;
  QUdpSocket* engineUdpSocket = nullptr;
  int udpReportPort = 0;
  // The last start, and whether its first status answer is still to come.
  qint64 startedAtMs = 0;
  bool awaitingFirstStatus = false;
  // Bounded waits: for the process to exist, for a killed one to end, and for the engine's
  // interface to answer the start-up probe.
  static constexpr int startWaitMs = 10000;
  static constexpr int stopWaitMs = 5000;
  static constexpr qint64 probeGraceMs = 30000;
};
