#pragma once
// Request bookkeeping that needs no controller: the form trace, the duplicate-send guard and the
// route-and-tag text that names every reply.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <limits>

// Fields whose values never reach the log: the account password ("password", "pwd"), the token,
// and the session ids that let a line or the account be used.
inline bool isSecretField(const QString& name) {
  return name == QLatin1String("password") || name == QLatin1String("pwd") ||
         name == QLatin1String("session_id") || name == QLatin1String("sessionid") ||
         name == QLatin1String("authsession") || name == QLatin1String("token") ||
         name == QLatin1String("user_session");
}

// The trace entry of one form part: name, "=", value, "|", with a secret value masked.
inline QString formTraceEntry(const QString& name, const QByteArray& value) {
  const bool secret = isSecretField(name);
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

// An answer as the log may show it: secret values masked, at the top level and in "data".
inline QJsonObject redactedForLog(QJsonObject answer) {
  const auto mask = [](QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it)
      if (isSecretField(it.key())) it.value() = QStringLiteral("******");
  };
  mask(answer);
  if (answer.value(QStringLiteral("data")).isObject()) {
    QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    mask(data);
    answer.insert(QStringLiteral("data"), data);
  }
  return answer;
}

// A service page's address that signs the user in: "?" or "&", the sign-in key and the token.
inline QString withAutoLogin(const QString& url, const QString& key, const QString& token) {
  return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + key + token;
}

// Where the payload of a route's answer sits in the envelope: nowhere (only `code` and `msg`),
// under "data", under "ret_data", or the answer is an object of its own form.
enum class Payload { none, data, retData, own };

// A success code of a route, or one of two rules that are not one value.
inline constexpr int codeNotTested = std::numeric_limits<int>::min();
inline constexpr int codeNotPositive = std::numeric_limits<int>::min() + 1;

// What the client knows of a route beside its handlers, as plain data.
struct RouteFacts {
  Payload payload = Payload::none;
  int successCode = codeNotTested;
  // The handler also receives the request's tag.
  bool takesTag = false;
  // A request raises Controller's pending count; its answer or its failure lowers it once.
  bool counted = false;
  // The engine enciphers the success answers of the route and sends its failures plain.
  bool enciphered = false;
};

// Whether the answer's `code` is the route's success; a missing or non-numeric code reads as 0.
inline bool isSuccess(const RouteFacts& facts, const QJsonObject& answer) {
  const int code = answer.value(QStringLiteral("code")).toInt();
  if (facts.successCode == codeNotTested) return true;
  if (facts.successCode == codeNotPositive) return code <= 0;
  return code == facts.successCode;
}
