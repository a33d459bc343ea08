#pragma once
// Line answers as the service sends them, for the benchmarks that feed the controller: entry i
// has the IP 10.x.y.z of i and the keys every line answer carries; the countries alternate.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "NamedReply.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"

inline QString benchIpOf(int i) {
  return QStringLiteral("10.%1.%2.%3").arg(i >> 16 & 255).arg(i >> 8 & 255).arg(i & 255);
}

inline QJsonObject benchEntryOf(Controller& c, int i, qint64 now) {
  const QString sn = QStringLiteral("sn-%1").arg(i);
  return QJsonObject{{"ip", benchIpOf(i)},
                     {"Ip", benchIpOf(i)},
                     {"sn", c.files.payloadCipher.encrypt(sn)},
                     {"session_id", lineSessionId(sn, c.identity.uuid)},
                     {"bind_time", double(now - 100 - i % 3000)},
                     {"offline_time", double(now - 50)},
                     {"bind_type", i % 7 == 0 ? 1 : 0},
                     {"country", i % 2 ? "United States" : "Germany"},
                     {"state", "Ohio"},
                     {"city", "Columbus"},
                     {"postal", "43004"},
                     {"isp", "AT&T Services"},
                     {"iso", "US"},
                     {"server", c.files.payloadCipher.encrypt(QStringLiteral("198.51.100.7:2000"))},
                     {"status", "Online"},
                     {"server_region", "us"},
                     {"remarks", "bench"}};
}

// An answer of count entries from entry from on, the list under key ("data" for the line list,
// "ret_data" for today lists and favourites).
inline QByteArray benchAnswerOf(Controller& c, int from, int count, qint64 now, const char* key = "ret_data") {
  QJsonArray entries;
  for (int i = from; i < from + count; ++i) entries.append(benchEntryOf(c, i, now));
  return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"}, {QLatin1String(key), entries}})
      .toJson(QJsonDocument::Compact);
}

// The answer as the reply slot hands it to the dispatcher; the reply goes when the slot returns.
inline void dispatch(Controller& c, const QString& url, const QString& tag, const QByteArray& bytes) {
  NamedReply reply(url + QLatin1Char('|') + tag);
  c.dealJsonData(&reply, bytes);
}
