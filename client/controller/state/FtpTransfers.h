#pragma once
// The two test transfers of the FTP helper: the last progress each direction reported, and the
// download under way (the helper keeps one local path, so one download runs at a time).
#include <QtGlobal>

class FtpTransfer;

struct FtpTransfers {
  qint64 uploadDone = 0;
  qint64 uploadTotal = 0;
  qint64 downloadDone = 0;
  qint64 downloadTotal = 0;
  FtpTransfer* download = nullptr;
};
