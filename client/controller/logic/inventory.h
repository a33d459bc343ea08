#pragma once
// The static-IP inventory's rules that need no controller: masked IPs, display pings, the
// purchasable lines of an answer, and the balances of the user's holdings.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <random>

// The first two parts of a four-part dotted IP followed by ".***.***"; empty otherwise.
QString maskedIp(const QString& ip);
// A display ping from 20 to 99: one draw, modulo 100, raised to 20.
int displayPing(std::mt19937& generator);
// Lowercase hexadecimal MD5 of the deciphered sn followed by the client's uuid.
QString lineSessionId(const QString& plainSn, const QString& uuid);

// What a purchasable-IP line takes from outside its answer element.
struct OfferContext {
  QString regionName;   // of the code the request sent; "Country-City"
  bool regionSent = false;
  QString uuid;
  QString lang;
};
// The line of one answer element (a new, parentless ProxyServerInfo); plainSn is the element's
// deciphered "Sn".
QObject* offeredLine(const QJsonObject& element, int index, const QString& plainSn, int ping,
                     const OfferContext& context);

// A holding matches a region given as a code or by its name's code, a duration given as a key or
// by its title's upper-cased key, and an ISP type key (a holding without a type matches all).
struct HoldingQuery {
  QString region;
  QString regionCode;   // the code of region as a name; empty when none
  QString duration;
  QString durationKey;  // upper-cased key of duration as a title
  QString typeKey;
};
// The sum over every matching holding, or with firstOnly the balance of the first.
int holdingBalance(const QList<QObject*>& holdings, const HoldingQuery& query, bool firstOnly);
