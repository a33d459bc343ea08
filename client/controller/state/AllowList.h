#pragma once
// The account's IP allow-list at the shop host.
#include <QList>
#include <QObject>

struct AllowList {
  QList<QObject*> whiteIpList;
};
