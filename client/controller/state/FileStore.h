#pragma once
// The per-user folder, the export path and the text cipher of requests, files and answers.
#include <QString>

#include "PayloadCipher.h"

struct FileStore {
  QString cacheFilePath;
  QString saveFilePath;
  const bool encryptListFiles = true;
  PayloadCipher payloadCipher;
  QString payloadKey;
};
