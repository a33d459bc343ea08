// In-app orders, their payment links and status, and coupons at the shop host.
#include <QDebug>
#include <QHttpMultiPart>
#include <initializer_list>
#include <utility>

#include "controller/Controller.h"
#include "controller/logic/prices.h"

namespace {

using Fields = std::initializer_list<std::pair<const char*, QString>>;

// The braced fields live only until the caller's statement ends, so they are copied into the form
// here and must not be kept for later. Values go out as UTF-8, while the field names have to be
// Latin-1. The tag is empty because the handlers below take nothing from it.
void postShopForm(Controller& c, const QString& url, Fields fields) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const auto& [name, value] : fields) c.addFormData(form, QString::fromLatin1(name), value.toUtf8());
  c.syncHttpPost(url, form, QString());
}

}  // namespace

// An empty coupon code is still sent, as an empty field. The payment link is not asked for here
// but by dealAddOrder, once the order is accepted.
void Controller::addOrderApiReq(int package_id, const QString& pay_type, const QString& type, int client_type,
                                const QString& coupon_code) {
  postShopForm(*this, addresses.addOrderUrl,
               {{"package_id", QString::number(package_id)},
                {"pay_type", pay_type},
                {"type", type},
                {"client_type", QString::number(client_type)},
                {"coupon_code", coupon_code}});
}

// Posts to the same address as addOrderApiReq; the package is described by type, number and region
// in place of a package id.
void Controller::addOrderISPApiReq(const QString& package_type, const QString& pay_type, const QString& type,
                                   int num, const QString& region, int client_type, const QString& coupon_code) {
  postShopForm(*this, addresses.addOrderUrl,
               {{"package_type", package_type},
                {"pay_type", pay_type},
                {"type", type},
                {"num", QString::number(num)},
                {"region", region},
                {"client_type", QString::number(client_type)},
                {"coupon_code", coupon_code}});
}

// The id is text here because dealAddOrder hands on what it read from the answer, without turning
// it into a number.
void Controller::payOrderApiReq(const QString& order_id) {
  postShopForm(*this, addresses.paypalPayUrl, {{"order_id", order_id}});
}

void Controller::resultOrderApiReq(int order_id) {
  postShopForm(*this, addresses.orderPayStatusUrl, {{"order_id", QString::number(order_id)}});
}

void Controller::getCouponCodeApiReq(const QString& code, int package_id, const QString& package_type,
                                     const QString& buy_type) {
  postShopForm(*this, addresses.couponCodeInfoUrl,
               {{"code", code},
                {"package_id", QString::number(package_id)},
                {"package_type", package_type},
                {"buy_type", buy_type}});
}

namespace {

// Each step falls back to empty, so a missing "ret_data", a missing key or a value that is not a
// JSON string all give an empty text: {"ret_data":{"order":"A7"}} gives "A7" for "order", but a
// bare number 7 gives "".
QString retText(const QJsonObject& answer, const char* key) {
  return answer.value(QLatin1String("ret_data")).toObject().value(QLatin1String(key)).toString();
}
QString msgText(const QJsonObject& answer) { return answer.value(QLatin1String("msg")).toString(); }

}  // namespace

// The middle of a chain: the new order's id goes straight into the payment request, whose answer
// dealPayOrder turns into the link. A refusal ends the chain with a log line.
void Controller::dealAddOrder(QJsonObject& a, const QString&) {
  if (!isPriceSuccess(a)) {
    qDebug() << "dealAddOrder err!";
    return;
  }
  payOrderApiReq(retText(a, "order"));
}

void Controller::dealPayOrder(QJsonObject& a, const QString&) {
  if (isPriceSuccess(a)) return emit pricingRespStatus(QStringLiteral("PayOrder"), true, retText(a, "link"));
  // QT_TR_NOOP only marks the literal for the translation files; it is handed over untranslated.
  reportPriceRefusal(QStringLiteral("PayOrder"), QT_TR_NOOP("dealPayOrder fail:"), msgText(a));
}

// Only the verdict is passed on, with the service's message on a refusal and an empty text on
// success. Coupon answers come through here too, so both kinds give the same signal.
void Controller::dealResultOrder(QJsonObject& a, const QString&) {
  const bool ok = isPriceSuccess(a);
  emit remarkWhiteIPListStatus(ok, ok ? QString() : msgText(a));
}

void Controller::dealGetCouponCode(QJsonObject& a, const QString& tag) { dealResultOrder(a, tag); }
