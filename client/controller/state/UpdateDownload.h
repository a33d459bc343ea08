#pragma once
// The update installer being downloaded.
#include <QString>

class QFile;

struct UpdateDownload {
  QFile* updateFile = nullptr;
  const QString updateFileName = QStringLiteral("ORV_S5_Proxy_temp.exe");
  qint64 downloadTotalBytes = 0;
};
