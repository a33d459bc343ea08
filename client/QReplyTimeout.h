#pragma once
// Watches one network reply and reports once that it is still running after its interval. It
// never aborts, closes or deletes the reply: the sender that listens decides what a late reply
// means. It is the reply's child, so it ends with the reply.
#include <QBasicTimer>
#include <QObject>

class QNetworkReply;
class QTimerEvent;

class QReplyTimeout : public QObject {
  Q_OBJECT

 public:
  QReplyTimeout(QNetworkReply* reply, int intervalMs);

 signals:
  void timeout();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  QBasicTimer timer_;
};
