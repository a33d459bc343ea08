#pragma once
// The web request layer's state: its two network managers, the duplicate guard's send times,
// the waits of the senders and the count of counted requests in flight.
#include <QMap>
#include <QObject>
#include <QMutex>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

struct Requests {
  QNetworkAccessManager* asyncNetworkManager = nullptr;
  QNetworkAccessManager* syncNetworkManager = nullptr;
  QMap<QString, qint64> lastSendTimes;
  int formTimeoutMs = 10000;
  int getTimeoutMs = 20000;
  int syncPostTimeoutMs = 15000;
  int syncGetTimeoutMs = 5000;
  int publicIpTimeoutMs = 20000;
  // No answer of the service or the engine comes near this size; a longer one is cut off and
  // failed, so that a runaway or hostile peer cannot fill the client's memory.
  qint64 maxReplyBytes = 16 * 1024 * 1024;
  // Counted requests still waiting for their answer; the list timers skip their turn meanwhile.
  int waitSetPortChan = 0;
  QMutex tokenMutex;
  // Set on every request; with ca_file in service.json its trust store replaces the system's.
  QSslConfiguration tls;
  // The reply of the last form post that went out, for a sender that marks it with an order.
  QPointer<QNetworkReply> lastPosted;
  // The reply whose answer (or failure) a handler is reading, or a copy of its properties when
  // the answer waited its turn; null outside a handler.
  QObject* answering = nullptr;
};
