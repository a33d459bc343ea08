#pragma once
// Feedback categories and the automatic reports already sent in this run.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

struct Feedback {
  QList<QObject*> suggestTypeList;
  // Report text -> the second it was sent; never cleared.
  QMap<QString, qint64> autoUploadedMsgs;
};
