#include "controller/replysize.h"

#include <QDebug>
#include <QNetworkReply>

namespace {

const char* const kCutOffProperty = "cutOff";

}  // namespace

void limitReplySize(QNetworkReply* reply, qint64 maxBytes) {
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, maxBytes](qint64 received, qint64 total) {
                     if (received <= maxBytes && total <= maxBytes) return;
                     qDebug().noquote() << reply->objectName() << "answer over" << maxBytes
                                        << "bytes, cut off";
                     reply->setProperty(kCutOffProperty, true);
                     reply->abort();
                   });
}

bool replyCutOff(const QNetworkReply* reply) { return reply->property(kCutOffProperty).toBool(); }

// An answer that came whole in one read is finished before its size is seen, and aborting a
// finished reply sets no error: the mark of the cut says so instead.
bool replyFailed(const QNetworkReply* reply) {
  return reply->error() != QNetworkReply::NoError || replyCutOff(reply);
}
