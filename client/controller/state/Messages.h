/*
 * Plain state without logic: the lists hold bare pointers and delete nothing.
 */
#pragma once
// Bulletins and system notices.
#include <QList>
#include <QObject>

struct Messages {
  QList<QObject*> publishMsgList;
  QList<QObject*> systemNotifyList;
  int lastPublishTime = 0;
  bool publishShowTips = false;
};
