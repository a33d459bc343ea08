#pragma once
// Request bookkeeping that needs no controller: the form trace, the duplicate-send guard and the
// route-and-tag text that names every reply.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <limits>

// Fields whose values never reach the log: the account password ("password", "pwd"), the
// account token, the enciphered user name that lets the engine bind ("user_session"), the
// session ids that let a line be used, and keys of any kind.
inline bool isSecretField(const QString& name) {
  return name == QLatin1String("password") || name == QLatin1String("pwd") ||
         name == QLatin1String("token") || name == QLatin1String("user_session") ||
         name == QLatin1String("session_id") || name == QLatin1String("sessionid") ||
         name == QLatin1String("authsession") ||
         name.endsWith(QLatin1String("key"), Qt::CaseInsensitive);
}

// Values longer than this are traced by their head and their size: the line-status request
// carries every listed line's serial number (1.5 MB for 50,000 lines), which the GUI thread would
// otherwise copy into the trace part by part and write whole into the log.
constexpr int kTracedValueBytes = 512;
constexpr int kTracedHeadBytes = 256;

// The trace entry of one form part: name, "=", value, "|", with a secret value masked and a long
// one cut to its head.
inline QString formTraceEntry(const QString& name, const QByteArray& value) {
  QString shown;
  if (isSecretField(name)) {
    shown = QStringLiteral("******");
  } else if (value.size() > kTracedValueBytes) {
    shown = QString::fromUtf8(value.constData(), kTracedHeadBytes);
    // A character cut in two decodes as the replacement character.
    if (shown.endsWith(QChar::ReplacementCharacter)) shown.chop(1);
    shown += QStringLiteral("…(%1 bytes)").arg(value.size());
  } else {
    shown = QString::fromUtf8(value);
  }
  return name + QLatin1Char('=') + shown + QLatin1Char('|');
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

// The tag: all the text after the first "|", so that a "|" typed into a remark survives; empty
// without a "|".
inline QString tagPartOf(const QString& routeAndTag) {
  const int bar = routeAndTag.indexOf(QLatin1Char('|'));
  return bar < 0 ? QString() : routeAndTag.mid(bar + 1);
}

// A JSON value as the log may show it: the values of secret fields masked at every depth.
inline QJsonValue redactedValue(const QJsonValue& value) {
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue& element : value.toArray()) array.append(redactedValue(element));
    return array;
  }
  if (!value.isObject()) return value;
  QJsonObject object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it)
    it.value() =
        isSecretField(it.key()) ? QJsonValue(QStringLiteral("******")) : redactedValue(it.value());
  return object;
}

// An answer as the log may show it.
inline QJsonObject redactedForLog(const QJsonObject& answer) {
  return redactedValue(answer).toObject();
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
