#pragma once
// The answers the dispatcher holds back so that every answer is handled in the order it arrived:
// a long answer is parsed (and the values of its lines made) on the answer worker, and the
// answers and failures that arrive after it wait until it has been handled. An answer that
// arrives while nothing waits is handled at once, as is any answer reaching the dispatcher from
// a handler's nested event loop while nothing waits.
#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>

#include "controller/state/AnswerWorker.h"

class QEventLoop;
struct PreparedAnswer;
struct Route;

struct QueuedAnswer {
  QString name;
  const Route* route = nullptr;
  QByteArray text;         // deciphered when its route enciphers
  QByteArray body;         // as received, for the log
  // A long body in the pieces it came in, instead of text and body: joined on the worker.
  QByteArrayList parts;
  bool failure = false;    // the request failed: its failure path, in its turn
  bool ready = true;       // false while the worker is at it
  bool handled = false;
  QEventLoop* waiter = nullptr;  // a blocking request's wait for this answer's turn
  // The reply's own properties (order, engine run), copied: the reply is released meanwhile.
  std::unique_ptr<QObject> marks;
  std::shared_ptr<PreparedAnswer> prepared;
};

struct AnswerQueue {
  std::deque<std::shared_ptr<QueuedAnswer>> waiting;
  // From this many bytes an answer is parsed on the worker.
  int workerFromBytes = 256 * 1024;
  // How long a blocking request waits for its answer's turn before it is handled out of turn.
  int turnWaitMs = 10000;
  // What the worker made of the answer whose handler runs, for the handler to take; or null.
  PreparedAnswer* current = nullptr;
  // Last, so that it is the first to go, before what its outcome would be handed to.
  std::unique_ptr<AnswerWorker> worker;
};
