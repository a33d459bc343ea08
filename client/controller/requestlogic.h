#pragma once
// Request bookkeeping that needs no controller: the form trace, the duplicate-send guard and the
// route-and-tag text that names every reply.
#include <QByteArray>
#include <QMap>
#include <QString>

// The trace entry of one form part: name, "=", value, "|". The account password travels in the
// fields "password" and "pwd"; their values never reach the trace.
inline QString formTraceEntry(const QString& name, const QByteArray& value) {
  const bool secret = name == QLatin1String("password") || name == QLatin1String("pwd");
  return name + QLatin1Char('=') + (secret ? QStringLiteral("******") : QString::fromUtf8(value)) +
         QLatin1Char('|');
}

// The key of the duplicate guard: the URL, ":" and the tag.
inline QString sendGuardKey(const QString& url, const QString& tag) {
  return url + QLatin1Char(':') + tag;
}

// Admits a send unless the same key was sent within the same whole second; an admitted send
// records its second. A refused one leaves the record alone.
inline bool admitSend(QMap<QString, qint64>& lastSendTimes, const QString& key, qint64 nowSecond) {
  const auto found = lastSendTimes.constFind(key);
  if (found != lastSendTimes.constEnd() && found.value() == nowSecond) return false;
  lastSendTimes.insert(key, nowSecond);
  return true;
}

// A reply's name: the full request URL, "|" and the tag; a get is named by its URL alone.
inline QString routeAndTag(const QString& url, const QString& tag) {
  return url + QLatin1Char('|') + tag;
}

// The URL part of a route-and-tag text: everything before the first "|".
inline QString urlPartOf(const QString& routeAndTag) {
  return routeAndTag.section(QLatin1Char('|'), 0, 0);
}

// The tag: the text after the first "|" up to the next one; empty without a "|".
inline QString tagPartOf(const QString& routeAndTag) {
  return routeAndTag.section(QLatin1Char('|'), 1, 1);
}
