#pragma once
// The purchase orders and the payment and recharge page addresses. Money is counted in whole
// thousandths of a dollar, so a basket of 3 IPs at 2.01 costs exactly 6.03.
#include <QByteArray>
#include <QList>
#include <QString>

struct BasketRow {
  QString countryCode;
  int num = 0;
  double unitPrice = 0.0;
};

// One row's price in thousandths: the unit price rounded to thousandths, times the count.
qint64 rowThousandths(double unitPrice, int count);
qint64 basketThousandths(const QList<BasketRow>& rows);
// A price rounded to the nearest thousandth, the form an order carries.
double roundedToThousandths(double price);

// The compact order text: keys sorted, whole numbers without a decimal point. listKey is
// "dataCenterList" or "staticSelectList"; ispType is written only when withIspType is set.
QByteArray orderText(int time, int total, double totalPrice, const QList<BasketRow>& rows,
                     const QString& listKey, bool withIspType = false, const QString& ispType = QString());
// paymentUrl "/?client_type=10&search=" and the URL-safe Base64 of text, "=" kept.
QString paymentAddress(const QString& paymentUrl, const QByteArray& text);

struct RechargePages {
  QString s5;
  QString unlimit;
  QString isp;
  QString dc;
};
// "unlimit", "ISP" and "DC" (exactly) choose their page; any other text the SOCKS5 page.
QString rechargePageFor(const QString& planType, const RechargePages& pages);
