/*
 * Computes basket sums in whole thousandths and builds the order text and the page addresses a
 * purchase opens. The order text is made first and then handed to paymentAddress, which carries it
 * in the query.
 */
#include "purchase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

qint64 rowThousandths(double unitPrice, int count) {
  // Rounding comes before multiplying, so the binary error of a unit price is not multiplied by
  // the count: 2.01 becomes 2010, and three of them 6030.
  return std::llround(unitPrice * 1000.0) * qint64(count);
}

qint64 basketThousandths(const QList<BasketRow>& rows) {
  qint64 sum = 0;
  for (const BasketRow& row : rows) sum += rowThousandths(row.unitPrice, row.num);
  return sum;
}

double roundedToThousandths(double price) {
  return double(std::llround(price * 1000.0)) / 1000.0;
}

QByteArray orderText(int time, int total, double totalPrice, const QList<BasketRow>& rows,
                     const QString& listKey, bool withIspType, const QString& ispType) {
  QJsonArray list;
  for (const BasketRow& row : rows)
    list.append(QJsonObject{{QStringLiteral("country_code"), row.countryCode},
                            {QStringLiteral("input_num"), row.num}});
  // QJsonObject keeps its keys sorted, which is the order the website reads.
  QJsonObject order{{listKey, list},
                    {QStringLiteral("time"), time},
                    {QStringLiteral("total"), total},
                    {QStringLiteral("totalPrice"), roundedToThousandths(totalPrice)}};
  // Inserting last does not put the key last, because the object sorts it into place.
  if (withIspType) order.insert(QStringLiteral("ispType"), ispType);
  return QJsonDocument(order).toJson(QJsonDocument::Compact);
}

QString paymentAddress(const QString& paymentUrl, const QByteArray& text) {
  // The URL-safe alphabet has "-" and "_" instead of "+" and "/", which have meanings of their own
  // in an address.
  return paymentUrl + QStringLiteral("/?client_type=10&search=") +
         QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding));
}

QString rechargePageFor(const QString& planType, const RechargePages& pages) {
  if (planType == QLatin1String("unlimit")) return pages.unlimit;
  if (planType == QLatin1String("ISP")) return pages.isp;
  if (planType == QLatin1String("DC")) return pages.dc;
  return pages.s5;
}
