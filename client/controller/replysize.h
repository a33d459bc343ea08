#pragma once
// The size bound of an answer: a reply whose announced or received body passes it is cut off and
// counts as failed, also when it came whole before its size was seen.
#include <QtGlobal>

class QNetworkReply;

// Aborts the reply once its announced or received body passes maxBytes, and marks it cut off.
void limitReplySize(QNetworkReply* reply, qint64 maxBytes);

// The reply was cut off at its size bound.
bool replyCutOff(const QNetworkReply* reply);

// The reply ended in a network or HTTP error, or was cut off: its body is not to be read.
bool replyFailed(const QNetworkReply* reply);
