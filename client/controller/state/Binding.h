#pragma once
// What the binding calls keep between a request and its answer: the bind that each running
// proxy check leads to once it passes.
#include <QHash>
#include <QString>

struct CheckedBind {
  QString sessionId;
  int port = 0;
  QString server;
  QString sn;
  QString area;
  QString region;
};

struct Binding {
  // One entry per running check, keyed by checkKey(ip, encoded check address), so that a second
  // check started meanwhile cannot bind one IP with another line's sn.
  QHash<QString, CheckedBind> checkedBinds;
  static QString checkKey(const QString& ip, const QString& url) {
    return ip + QLatin1Char('^') + url;
  }
};
