#pragma once
// A reply's body taken in slices, in the pieces it came in: at most a slice at each readyRead,
// and what the reply still holds when it has finished one slice at each turn of the event loop.
// Read whole at the end, a long body (a line list of 14 MB over loopback) was copied on the GUI
// thread in one go, with the page faults of its new buffer: tens of milliseconds.
#include <QByteArrayList>
#include <QtGlobal>
#include <functional>

class QNetworkReply;

// At most this much is copied out of a reply at a time.
constexpr qint64 kReplySliceBytes = 512 * 1024;

// From now on at most a slice of the reply's bytes is taken at each of its readyRead signals.
void collectReplyBody(QNetworkReply* reply);

// Whether the reply still holds more than a slice: takeReplyBodyInSlices then takes it over
// several turns of the event loop.
bool replyBodyPending(const QNetworkReply* reply);

// What was taken so far, in order, and what the reply still holds unless that is more than a
// slice (replyBodyPending), which takeReplyBodyInSlices then takes.
QByteArrayList takeReplyBody(QNetworkReply* reply);

// What the reply still holds, a slice at each turn of the event loop from the next one on; then
// done with those pieces. Nothing is called when the reply goes first.
void takeReplyBodyInSlices(QNetworkReply* reply, std::function<void(QByteArrayList)> done);

// After the slices have been taken and done called, the reply is closed and released (for a
// sender that would have released it when it finished).
void releaseReplyWhenTaken(QNetworkReply* reply);

// How many bytes were taken and the reply still holds.
qint64 replyBodyBytes(const QNetworkReply* reply);

// The pieces as one text (a single piece is not copied).
QByteArray joinedBody(const QByteArrayList& parts);
