// The dispatcher's queue: every answer and every failure is handled in the order it arrived. A
// long answer is parsed, and the values of its lines made, on the answer worker; what arrives
// after it waits meanwhile, and a blocking request waits in a nested event loop for its turn,
// for a bounded time.
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkReply>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "controller/Controller.h"
#include "controller/replybody.h"
#include "controller/logic/preparedanswer.h"
#include "controller/requestlogic.h"
#include "controller/routes.h"

namespace {

// The reply's own properties on an object of the queue's, for the handlers that read them.
std::unique_ptr<QObject> marksOf(const QObject& reply) {
  auto marks = std::make_unique<QObject>();
  marks->setObjectName(reply.objectName());
  for (const QByteArray& property : reply.dynamicPropertyNames())
    marks->setProperty(property.constData(), reply.property(property.constData()));
  return marks;
}

}  // namespace

PreparedLines Controller::preparedLinesFor(const Route* route, const QString& tag) const {
  if (route == nullptr) return PreparedLines::none;
  const auto is = [route](const QString ServiceAddresses::*text) { return route->text == text; };
  const bool unlimited = tag == QLatin1String("unlimit");
  if (is(&ServiceAddresses::lineListRoute)) return PreparedLines::service;
  if (is(&ServiceAddresses::unlimitListRoute)) return PreparedLines::serviceUnlimited;
  if (is(&ServiceAddresses::engineTodayListRoute)) return PreparedLines::todayEngine;
  if (is(&ServiceAddresses::todayListRoute)) {
    if (tag == QLatin1String("0")) return PreparedLines::todaySocks5;
    return unlimited ? PreparedLines::todayUnlimited : PreparedLines::none;
  }
  if (is(&ServiceAddresses::favouriteInfoRoute)) {
    if (tag.isEmpty()) return PreparedLines::favourite;
    return unlimited ? PreparedLines::favouriteUnlimited : PreparedLines::none;
  }
  return PreparedLines::none;
}

std::shared_ptr<QueuedAnswer> Controller::queueAnswer(QNetworkReply* reply, const QByteArray& body) {
  auto entry = std::make_shared<QueuedAnswer>();
  entry->name = reply->objectName();
  entry->route = routeFor(urlPartOf(entry->name));
  entry->body = body;
  entry->text = body;
  // The engine enciphers the success answers of its binding routes and sends failures plain.
  if (entry->route != nullptr && entry->route->facts.enciphered && !body.trimmed().startsWith('{'))
    entry->text = files.payloadCipher.decrypt(body.trimmed());
  if (entry->text.size() >= answers.workerFromBytes) prepareOnWorker(entry);
  return admitAnswer(*reply, std::move(entry));
}

std::shared_ptr<QueuedAnswer> Controller::queueAnswerParts(QNetworkReply* reply, QByteArrayList parts) {
  qint64 bytes = 0;
  for (const QByteArray& part : parts) bytes += part.size();
  const Route* route = routeFor(urlPartOf(reply->objectName()));
  if (replyBodyPending(reply)) {
    // The rest is taken from the reply a slice at each turn of the event loop, the answer holding
    // its turn meanwhile; then it goes to the worker (a long body in any case).
    auto entry = std::make_shared<QueuedAnswer>();
    entry->name = reply->objectName();
    entry->route = route;
    entry->ready = false;
    takeReplyBodyInSlices(reply, [this, taken = std::move(parts),
                                  waiting = std::weak_ptr<QueuedAnswer>(entry)](QByteArrayList rest) mutable {
      const std::shared_ptr<QueuedAnswer> held = waiting.lock();
      if (!held || held->handled) return;
      taken += rest;
      if (held->route != nullptr && held->route->facts.enciphered) {
        held->body = joinedBody(taken);
        held->text = held->body.trimmed().startsWith('{') ? held->body
                                                          : files.payloadCipher.decrypt(held->body.trimmed());
      } else {
        held->parts = std::move(taken);
      }
      prepareOnWorker(held);
    });
    return admitAnswer(*reply, std::move(entry));
  }
  // A long answer in pieces is joined on the worker that parses it: joined here, the copy and
  // the page faults of its new buffer held the window. An enciphered one is deciphered here.
  if (parts.size() < 2 || bytes < answers.workerFromBytes ||
      (route != nullptr && route->facts.enciphered))
    return queueAnswer(reply, joinedBody(parts));
  auto entry = std::make_shared<QueuedAnswer>();
  entry->name = reply->objectName();
  entry->route = route;
  entry->parts = std::move(parts);
  prepareOnWorker(entry);
  return admitAnswer(*reply, std::move(entry));
}

std::shared_ptr<QueuedAnswer> Controller::queueFailure(QNetworkReply* reply, const QString& name) {
  auto entry = std::make_shared<QueuedAnswer>();
  entry->name = name;
  entry->failure = true;
  return admitAnswer(*reply, std::move(entry));
}

std::shared_ptr<QueuedAnswer> Controller::admitAnswer(QObject& reply,
                                                      std::shared_ptr<QueuedAnswer> entry) {
  if (answers.waiting.empty() && entry->ready) {
    handleAnswer(&reply, *entry);
    return nullptr;
  }
  entry->marks = marksOf(reply);
  answers.waiting.push_back(entry);
  return entry;
}

void Controller::prepareOnWorker(const std::shared_ptr<QueuedAnswer>& entry) {
  if (!answers.worker) answers.worker = std::make_unique<AnswerWorker>();
  const PreparedLines lines = preparedLinesFor(entry->route, tagPartOf(entry->name));
  auto prepared = std::make_shared<PreparedAnswer>();
  entry->prepared = prepared;
  entry->ready = false;
  // Copies: the worker never reads the controller.
  const AnswerContext context =
      lines == PreparedLines::none || lines == PreparedLines::service ||
              lines == PreparedLines::serviceUnlimited
          ? AnswerContext{}
          : answerContext();
  answers.worker->run(
      [prepared, text = entry->text, parts = entry->parts, lines, seed = nowSecs(),
       cipher = files.payloadCipher, uuid = identity.uuid, context, objects = lineObjectsFor(lines)] {
        prepareAnswer(*prepared, parts.isEmpty() ? text : joinedBody(parts), lines, seed, cipher, uuid,
                      context, objects);
      },
      [this, waiting = std::weak_ptr<QueuedAnswer>(entry)] {
        QMetaObject::invokeMethod(
            this,
            [this, waiting] {
              if (const std::shared_ptr<QueuedAnswer> ready = waiting.lock()) ready->ready = true;
              drainAnswers();
            },
            Qt::QueuedConnection);
      });
}

LineObjects Controller::lineObjectsFor(PreparedLines lines) const {
  // A line list leaves out the lines of its plan's today list.
  const LineList* list = lines == PreparedLines::todaySocks5 || lines == PreparedLines::todayEngine ||
                                 lines == PreparedLines::service
                             ? &lists.proxyTodayServerInfoList
                         : lines == PreparedLines::todayUnlimited || lines == PreparedLines::serviceUnlimited
                             ? &lists.proxyTodayUnlimtSerList
                             : nullptr;
  if (list == nullptr) return {};
  LineObjects objects{thread(), {}};
  objects.listIps.reserve(list->size());
  for (const LinePtr& line : *list) objects.listIps.append(line->getIp());
  return objects;
}

void Controller::drainAnswers() {
  while (!answers.waiting.empty() && answers.waiting.front()->ready) {
    const std::shared_ptr<QueuedAnswer> entry = std::move(answers.waiting.front());
    answers.waiting.pop_front();
    finishAnswer(*entry);
  }
}

void Controller::finishAnswer(QueuedAnswer& entry) {
  handleAnswer(entry.marks.get(), entry);
  entry.handled = true;
  // What the worker made goes with the answer, freed on the worker: a parse of 50,000 lines
  // takes a while to free as well.
  if (entry.prepared)
    answers.worker->run([prepared = std::move(entry.prepared)]() mutable { prepared.reset(); }, {});
  if (entry.waiter != nullptr) entry.waiter->quit();
}

void Controller::awaitTurn(const std::shared_ptr<QueuedAnswer>& entry) {
  if (!entry || entry->handled) return;
  // The sender may be a handler that the queue runs: the answers ready before this one would
  // wait for it to return, and it waits for this one. They are handled here, in their order.
  drainAnswers();
  if (entry->handled) return;
  // Only an answer on the worker is left before it; its completion drains the queue.
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(answers.turnWaitMs);
  entry->waiter = &loop;
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  entry->waiter = nullptr;
  if (entry->handled) return;
  // Out of its turn rather than never: the caller goes on with what its answer changed.
  qDebug().noquote() << entry->name << "handled out of turn after" << answers.turnWaitMs << "ms";
  const auto at = std::find(answers.waiting.begin(), answers.waiting.end(), entry);
  if (at != answers.waiting.end()) answers.waiting.erase(at);
  finishAnswer(*entry);
}

bool Controller::answersIdle() const { return answers.waiting.empty(); }

PreparedAnswer* Controller::takePreparedLines(PreparedLines lines, int entries) {
  PreparedAnswer* prepared = answers.current;
  if (prepared == nullptr || prepared->taken || prepared->lines != lines ||
      int(prepared->serviceLines.size()) != entries)
    return nullptr;
  prepared->taken = true;
  return prepared;
}

FoldedAnswer* Controller::takePreparedFold(PreparedLines lines, int entries,
                                           AnswerContext& context) {
  PreparedAnswer* prepared = answers.current;
  if (prepared == nullptr || prepared->taken || prepared->lines != lines ||
      prepared->folded.answered != entries || !sameLineInputs(prepared->context, context))
    return nullptr;
  prepared->taken = true;
  context.now = prepared->context.now;
  return &prepared->folded;
}
