/*
 * Builds the purchasable lines of an inventory answer and adds up what the user holds, from its
 * arguments alone. offeredLine fills a new line from one answer element and calls maskedIp and
 * lineSessionId for the fields derived from its IP and its deciphered sn, while the ping is handed
 * in. holdingBalance works on the holdings by itself.
 */
#include "inventory.h"

#include <QCryptographicHash>
#include <QStringList>

#include "ISPUserInfo.h"
#include "ProxyServerInfo.h"
#include "controller/logic/statictables.h"

QString maskedIp(const QString& ip) {
  // Found by hand: the list answers mask every one of their lines.
  int dots = 0;
  int second = -1;
  for (int i = 0; i < ip.size(); ++i)
    if (ip[i] == QLatin1Char('.') && ++dots == 2) second = i;
  if (dots != 3) return {};
  return ip.left(second) + QStringLiteral(".***.***");
}

int displayPing(std::mt19937& generator) {
  // The remainders 0 to 20 all end as 20, so that value comes up far more often than any other.
  const int ping = int(generator() % 100);
  return ping < 20 ? 20 : ping;
}

QString lineSessionId(const QString& plainSn, const QString& uuid) {
  // Digested one after the other, which gives the joined text's UTF-8 unless the two halves of a
  // surrogate pair meet at the seam.
  if (!plainSn.isEmpty() && plainSn.back().isHighSurrogate())
    return QString::fromLatin1(
        QCryptographicHash::hash((plainSn + uuid).toUtf8(), QCryptographicHash::Md5).toHex());
  QCryptographicHash digest(QCryptographicHash::Md5);
  digest.addData(plainSn.toUtf8());
  digest.addData(uuid.toUtf8());
  return QString::fromLatin1(digest.result().toHex());
}

QObject* offeredLine(const QJsonObject& e, int index, const QString& plainSn, int ping,
                     const OfferContext& context) {
  auto text = [&](const char* key) { return e.value(QLatin1String(key)).toString(); };
  // Parts after the second are dropped, and value() gives an empty text for a missing one.
  const QStringList parts = context.regionName.split(QLatin1Char('-'));
  const QString country = parts.value(0);
  const QString city = parts.value(1);
  auto* line = new ProxyServerInfo;
  line->setPing(ping);
  line->setId(index);
  line->setCountry(!country.isEmpty() ? country : text("CountryCode"));
  // The element's own city is used only when no region was sent; a sent region without a city
  // shows dashes.
  line->setCity(!city.isEmpty() ? city : context.regionSent ? QStringLiteral("--") : text("City"));
  line->setZip(text("Postal"));
  line->setSn(text("Sn"));
  line->setIp(text("ip"));
  line->setPoolTag(text("isp"));
  line->setIspType(ispTypeName(text("isp_type"), context.lang));
  line->setOnLine(true);
  line->setSessionId(lineSessionId(plainSn, context.uuid));
  line->setIsFromOtherDevice(true);
  line->setHideIp(maskedIp(line->getIp()));
  return line;
}

int holdingBalance(const QList<QObject*>& holdings, const HoldingQuery& q, bool firstOnly) {
  int sum = 0;
  for (QObject* object : holdings) {
    auto* u = qobject_cast<ISPUserInfo*>(object);
    if (u == nullptr) continue;
    const bool region = q.regionCode == u->getRegionCode() || u->getRegionCode() == q.region;
    const bool duration = u->getDayType() == q.duration || u->getDayType() == q.durationKey;
    const bool type = u->getIspType().isEmpty() || u->getIspType() == q.typeKey;
    if (!region || !duration || !type) continue;
    // The first match counts even when its balance is 0.
    if (firstOnly) return u->getBalance();
    sum += u->getBalance();
  }
  return sum;
}
