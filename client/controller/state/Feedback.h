#pragma once
// Feedback categories and the automatic suggestions already sent.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

struct Feedback {
  QList<QObject*> suggestionTypeList;
  QMap<QString, int> sentSuggestions;
};
