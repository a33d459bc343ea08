#pragma once
// The advertisement pictures the service lists, and where they are saved.
#include <QList>
#include <QString>

#include "controller/logic/accountlogic.h"

struct Pictures {
  QList<ClientSourceImg> clientSourceImgList;
  // The cache folder's "Img"; the program's folder is not written.
  QString pictureFolder;
  int downloadTimeoutMs = 10000;
  qint64 downloadLimitBytes = 4 * 1024 * 1024;
};
