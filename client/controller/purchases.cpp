// Purchase baskets and the website's payment and recharge pages.
#include "PayDataCenter.h"
#include "controller/Controller.h"
#include "controller/logic/prices.h"
#include "controller/logic/purchase.h"

namespace {

// The price is kept outside the row, in a second list at the same index, so the two appends must
// stay together. Rows are not merged: the same country added twice gives two entries.
void addRow(QList<QObject*>& basket, QList<double>& prices, const QString& countryCode, double price, int num) {
  auto* row = new PayDataCenter;
  row->setCountryCode(countryCode);
  row->setNum(num);
  basket << row;
  prices << price;
}

// Each price is looked up by the row's own index, so an object skipped by the cast does not shift
// the prices after it. Where the price list is shorter, value(i) gives 0.0.
QList<BasketRow> rowsOf(const QList<QObject*>& basket, const QList<double>& prices) {
  QList<BasketRow> rows;
  for (int i = 0; i < basket.size(); ++i)
    if (auto* row = qobject_cast<PayDataCenter*>(basket.at(i)))
      rows << BasketRow{row->getCountryCode(), row->getNum(), prices.value(i)};
  return rows;
}

}  // namespace

void Controller::addDCPayList(const QString& countryCode, double price, int num) {
  addRow(pricing.dcPayList, pricing.dcPayPrices, countryCode, price, num);
}

void Controller::addISPPayList(const QString& countryCode, double price, int num) {
  addRow(pricing.ispPayList, pricing.ispPayPrices, countryCode, price, num);
}

void Controller::clearDCPayList() {
  // Rows and prices go together: a price left at index 0 would be paired with the next basket's
  // first row.
  releaseAll(pricing.dcPayList);
  pricing.dcPayPrices.clear();
}

void Controller::clearISPPayList() {
  releaseAll(pricing.ispPayList);
  pricing.ispPayPrices.clear();
}

qint64 Controller::getDCPayTotal() const {
  return basketThousandths(rowsOf(pricing.dcPayList, pricing.dcPayPrices));
}

qint64 Controller::getISPPayTotal() const {
  return basketThousandths(rowsOf(pricing.ispPayList, pricing.ispPayPrices));
}

// Nothing here empties the basket, so a second call orders the same rows again.
void Controller::daterCenterPay(int time, int total, double totalPrice) {
  const QByteArray order = orderText(time, total, totalPrice, rowsOf(pricing.dcPayList, pricing.dcPayPrices),
                                     QStringLiteral("dataCenterList"));
  jumpUrl(paymentAddress(addresses.paymentUrl, order), true);
}

void Controller::ispPay(int time, int total, double totalPrice, const QString& ispType) {
  const QByteArray order = orderText(time, total, totalPrice, rowsOf(pricing.ispPayList, pricing.ispPayPrices),
                                     QStringLiteral("staticSelectList"), true, ispType);
  jumpUrl(paymentAddress(addresses.paymentUrl, order), true);
}

// The caller brings the finished order text, so neither basket is read.
void Controller::paymentToExplorerByPC(const QString& base64str) {
  jumpUrl(paymentAddress(addresses.paymentUrl, base64str.toUtf8()), true);
}

QString Controller::getRechargeUrl(const QString& planType) {
  // The four addresses are matched by position, not by name: S5, unlimited, ISP, DC.
  return rechargePageFor(planType, {addresses.rechargeS5Url, addresses.rechargeUnlimitUrl,
                                    addresses.rechargeISPUrl, addresses.rechargeDCUrl});
}

// The path is appended without a leading slash, so webSite has to end with one.
QString Controller::getRenewUrl() { return addresses.webSite + QStringLiteral("ucenter/staticip/"); }
