#pragma once
// The update package being downloaded and verified.
#include <QString>

class QTemporaryFile;
class QNetworkReply;

struct UpdateDownload {
  // The package arrives in a temporary file beside its final place; it takes the package's own
  // name only once it verified, so an earlier package is never cut short.
  QTemporaryFile* updateFile = nullptr;
  QNetworkReply* reply = nullptr;
  const QString updateFileName = QStringLiteral("ORV_S5_Proxy_temp.deb");
  // The total the last progress report gave; reset by each download.
  int updateTotalBytes = 0;
  QString downUrl;
  int signatureTimeoutMs = 15000;
};
