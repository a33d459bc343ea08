/*
 * Gathers a network reply's body as a list of pieces held by a helper object, which is a child of
 * the reply and is found again by its object name. The pieces come in through readyRead, through a
 * final drain, or through a chain of zero-length timers. A caller takes the collected pieces first
 * and starts the timer chain for the remainder afterwards, which keeps the body in order.
 */
#include "controller/replybody.h"

#include <QNetworkReply>
#include <QTimer>
#include <utility>

namespace {

const char* const kBodyName = "orvReplyBody";

// The pieces taken so far; a child of its reply, so that it ends with it.
class ReplyBody : public QObject {
 public:
  explicit ReplyBody(QNetworkReply* reply) : QObject(reply) { setObjectName(QLatin1String(kBodyName)); }

  // Takes at most a slice; whether the reply holds more.
  bool take(QNetworkReply& reply) {
    const qint64 available = reply.bytesAvailable();
    if (available <= 0) return false;
    QByteArray piece = reply.read(qMin(available, kReplySliceBytes));
    bytes += piece.size();
    parts.append(std::move(piece));
    return reply.bytesAvailable() > 0;
  }
  QByteArrayList takeParts() {
    // The count falls with the pieces handed over, so replyBodyBytes does not count them again.
    bytes = 0;
    return std::exchange(parts, {});
  }
  void takeInSlices(QNetworkReply* reply, std::function<void(QByteArrayList)> done) {
    // With this as context, the timer dies with the reply and the raw pointer is not used
    // afterwards. With 1200 KB held, and no more arriving, three turns take 512, 512 and 176 KB,
    // and the third calls done.
    QTimer::singleShot(0, this, [this, reply, done = std::move(done)]() mutable {
      if (take(*reply)) {
        takeInSlices(reply, std::move(done));
        return;
      }
      done(takeParts());
      if (releaseWhenTaken) {
        reply->close();
        reply->deleteLater();
      }
    });
  }

  QByteArrayList parts;
  qint64 bytes = 0;
  bool releaseWhenTaken = false;
};

ReplyBody* bodyOf(const QNetworkReply* reply) {
  // Only collectReplyBody makes a child of this name.
  return static_cast<ReplyBody*>(
      reply->findChild<QObject*>(QLatin1String(kBodyName), Qt::FindDirectChildrenOnly));
}

ReplyBody* collected(QNetworkReply* reply) {
  if (ReplyBody* body = bodyOf(reply)) return body;
  return new ReplyBody(reply);
}

}  // namespace

void collectReplyBody(QNetworkReply* reply) {
  // A second body would split the pieces between two objects, of which bodyOf returns one.
  if (bodyOf(reply) != nullptr) return;
  auto* body = new ReplyBody(reply);
  QObject::connect(reply, &QIODevice::readyRead, body, [reply, body] { body->take(*reply); });
}

bool replyBodyPending(const QNetworkReply* reply) { return reply->bytesAvailable() > kReplySliceBytes; }

QByteArrayList takeReplyBody(QNetworkReply* reply) {
  ReplyBody* body = collected(reply);
  // Exactly 524288 bytes are still drained here; one byte more and all of them stay in the reply.
  if (!replyBodyPending(reply))
    while (body->take(*reply)) {
    }
  return body->takeParts();
}

void takeReplyBodyInSlices(QNetworkReply* reply, std::function<void(QByteArrayList)> done) {
  collected(reply)->takeInSlices(reply, std::move(done));
}

void releaseReplyWhenTaken(QNetworkReply* reply) { collected(reply)->releaseWhenTaken = true; }

qint64 replyBodyBytes(const QNetworkReply* reply) {
  const ReplyBody* body = bodyOf(reply);
  return reply->bytesAvailable() + (body != nullptr ? body->bytes : 0);
}

QByteArray joinedBody(const QByteArrayList& parts) {
  if (parts.isEmpty()) return {};
  if (parts.size() == 1) return parts.first();
  return parts.join();
}
