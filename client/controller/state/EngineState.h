#pragma once
// The engine process, its two ports and the socket of its UDP reports.
#include <QString>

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
};
