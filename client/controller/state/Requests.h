#pragma once
// The web request layer's state: its two network managers, the duplicate guard's send times,
// the waits of the senders and the count of counted requests in flight.
#include <QMap>
#include <QMutex>
#include <QString>

class QNetworkAccessManager;

struct Requests {
  QNetworkAccessManager* asyncNetworkManager = nullptr;
  QNetworkAccessManager* syncNetworkManager = nullptr;
  QMap<QString, qint64> lastSendTimes;
  int formTimeoutMs = 10000;
  int getTimeoutMs = 20000;
  int syncPostTimeoutMs = 15000;
  int syncGetTimeoutMs = 5000;
  // Counted requests still waiting for their answer; the list timers skip their turn meanwhile.
  int waitSetPortChan = 0;
  QMutex tokenMutex;
};
