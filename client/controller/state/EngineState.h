#pragma once
// The engine process, its two ports and the socket of its UDP reports.
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>

class QProcess;
class QUdpSocket;

struct EngineState {
  QProcess* m_process = nullptr;
  const QString engineExeName = QStringLiteral("Orvanet_S5_Proxy_CP");
  const QString clientExeName = QStringLiteral("Orvanet_S5_Proxy");
  int apiPort = 12369;
  int programPort = 0;
  bool isStart = false;
  QUdpSocket* engineUdpSocket = nullptr;
  int udpReportPort = 0;
  // The ports of the running engine's UDP sockets, where its reports come from, looked up in
  // its descriptors: any other sender on this machine could forge a report.
  QSet<int> reportSenderPorts;
  qint64 reportSendersStart = -1;  // the start (startedAtMs) they were looked up for
  qint64 reportLookupMs = 0;
  static constexpr qint64 reportLookupGapMs = 200;
  // When set, decides alone which sender ports of 127.0.0.1 are the engine's: the client's own
  // tests stand in for the engine with sockets of their own.
  std::function<bool(int port)> reportSenderOverride;
  // The last start, and whether its first status answer is still to come.
  qint64 startedAtMs = 0;
  quint64 starts = 0;
  bool awaitingFirstStatus = false;
  // Bounded waits: for the process to exist, for a killed one to end, and for the engine's
  // interface to answer the start-up probe.
  static constexpr int startWaitMs = 10000;
  static constexpr int stopWaitMs = 5000;
  static constexpr qint64 probeGraceMs = 30000;
};
