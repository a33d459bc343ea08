#pragma once
// The client's identity and environment: what the request headers, the engine's options and the
// pages read about this machine and this run.
#include <QString>

struct Identity {
  QString uuid;
  QString cpuArch;
  QString localIp;
  // The public IP that the environment check found.
  QString localOutIp;
  bool isFirstRun = true;
  const QString version = QStringLiteral("217");
  const QString showVersion = QStringLiteral("2.1.7");
  // The form field "lang": empty until the user chooses, then "en" or "traditional".
  QString lang;
  QString currentPage = QStringLiteral("socks5");
};
