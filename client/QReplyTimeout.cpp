/*
 * Turns a repeating QBasicTimer into at most one timeout signal for a reply.
 */
#include "QReplyTimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

QReplyTimeout::QReplyTimeout(QNetworkReply* reply, int intervalMs) : QObject(reply) {
  // A null or already finished reply never starts the timer.
  if (reply != nullptr && reply->isRunning()) timer_.start(intervalMs, this);
}

void QReplyTimeout::timerEvent(QTimerEvent* event) {
  if (!timer_.isActive() || event->timerId() != timer_.timerId()) return;
  auto* reply = static_cast<QNetworkReply*>(parent());
  if (reply->isRunning()) emit timeout();
  timer_.stop();
}
