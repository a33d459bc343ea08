#pragma once
// The per-user folder, the export path, the text cipher of requests, files and answers, and the
// writer of the list files.
#include <QString>
#include <memory>

#include "PayloadCipher.h"
#include "controller/state/ListFileWriter.h"

struct FileStore {
  QString cacheFilePath;
  QString saveFilePath;
  const bool encryptListFiles = true;
  PayloadCipher payloadCipher;
  QString payloadKey;
  // Last of the store, so that it is the first to go and writes the files still queued.
  std::unique_ptr<ListFileWriter> listWriter = std::make_unique<ListFileWriter>();
  bool listWriterReports = false;  // its failures are told to the pages
};
