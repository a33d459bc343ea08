#pragma once
// The order of the line-list and environment-check requests. Each request's reply carries its
// order number; an answer older than one already taken changes nothing, so the list shows the
// latest filter and a stale verdict never overrides a newer one.
#include <QtGlobal>

struct ServiceLines {
  quint64 lineListSent = 0;
  quint64 lineListTaken = 0;
  quint64 checkIpSent = 0;
  quint64 checkIpShown = 0;
};
