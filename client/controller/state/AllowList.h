#pragma once
// The account's IP allow-list at the shop host, and the remarks still waiting for an answer.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

struct AllowList {
  QList<QObject*> whiteIpList;
  struct PendingRemark {
    int id = 0;
    QString mark;
  };
  // Request number (the request's tag) -> what it asked; a remark's own text never steers it.
  QMap<int, PendingRemark> pendingRemarks;
  int nextRemark = 0;
};
