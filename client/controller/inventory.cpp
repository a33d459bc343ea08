// The static-IP inventory: regions, the IPs on offer, the user's holdings and their balances.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <random>

#include "ISPRegionInfo.h"
#include "ISPUserInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"
#include "controller/logic/prices.h"
#include "controller/logic/statictables.h"

namespace {

// A missing or differently shaped ret_data gives an empty array, so a successful answer without
// data empties the list it fills.
QJsonArray retData(const QJsonObject& answer) { return answer.value(QLatin1String("ret_data")).toArray(); }
// A missing or non-numeric code counts as 0, success.
bool inventorySuccess(const QJsonObject& answer) { return answer.value(QLatin1String("code")).toInt() == 0; }
QString msgText(const QJsonObject& answer) { return answer.value(QLatin1String("msg")).toString(); }

}  // namespace

void Controller::getISPRegion(const QString& type) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), UserInfo::getInstance()->userName.toUtf8());
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  httpRequestFormdate(addresses.webDomain + addresses.staticRegionRoute, form, type, true);
}

// The page gives names, the service wants codes, so region and type are translated first.
void Controller::getISPProxyList(const QString& region, const QString& ispType) {
  const QString code = getISPRegionCodeByName(region);
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("username"), UserInfo::getInstance()->userName.toUtf8());
  addFormData(form, QStringLiteral("region"), code.toUtf8());
  addFormData(form, QStringLiteral("limit"), "50");
  addFormData(form, QStringLiteral("isp_type"), ispTypeKey(ispType).toUtf8());
  // The tag is the region code, not the type. dealGetISPProxyList turns it back into a region name
  // for the lines it builds.
  httpRequestFormdate(addresses.webDomain + addresses.staticIpRoute, form, code, true);
}

void Controller::getISPUserInfo(const QString& type) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("uid"), QByteArray::number(UserInfo::getInstance()->uid));
  httpRequestFormdate(addresses.webDomain + addresses.staticIpInfoRoute, form, type, true);
}

// A refused request keeps the regions loaded earlier; only a successful answer replaces them.
void Controller::dealGetISPRegion(QJsonObject& a, const QString& type) {
  if (!inventorySuccess(a)) return emit getISPRegionStatus(false, msgText(a));
  releaseAll(staticIps.ispRegionList);
  for (const QJsonValue& value : retData(a)) {
    const QJsonObject e = value.toObject();
    auto* region = new ISPRegionInfo;
    region->setRegionCode(e.value(QLatin1String("region_code")).toString());
    region->setRegionName(e.value(QLatin1String("region")).toString());
    staticIps.ispRegionList << region;
  }
  qDebug() << "dealGetISPRegion" << type;
  emit getISPRegionStatus(true, tr("Get ISP region success!"));
}

// The second parameter holds the region code that getISPProxyList sent as its tag. Offers of an
// earlier region are dropped once an answer succeeds, so the list shows one request's result at a
// time.
void Controller::dealGetISPProxyList(QJsonObject& a, const QString& type) {
  if (!inventorySuccess(a)) return emit getISPProxyListStatus(false, msgText(a));
  const OfferContext context{getISPRegionNameV2(type), !type.isEmpty(), identity.uuid, identity.lang};
  staticIps.proxyISPServerInfoList.clear();
  // The seed is the time in whole seconds, so two answers handled within the same second draw the
  // same series of pings.
  std::mt19937 generator{quint32(nowSecs())};
  const QJsonArray data = retData(a);
  for (int i = 0; i < data.size(); ++i) {
    const QJsonObject e = data.at(i).toObject();
    // The ping is drawn from the generator, not measured. It is drawn before the entries below are
    // skipped, so a skipped entry uses up its number and the later lines keep theirs.
    const int ping = displayPing(generator);
    const QString ip = e.value(QLatin1String("ip")).toString();
    if (e.value(QLatin1String("isp_type")).toString() == QLatin1String("native_ct_isp")) continue;
    // An IP that is already among today's static lines is not offered again.
    if (staticIps.proxyTodayISPList.firstWithIp(ip)) continue;
    const QString plainSn = files.payloadCipher.decrypt(e.value(QLatin1String("Sn")).toString());
    // The index is the entry's place in the answer, not in the list: when the second of three
    // entries is skipped, the others are still built with 0 and 2.
    staticIps.proxyISPServerInfoList
        << adoptLine(qobject_cast<ProxyServerInfo*>(offeredLine(e, i, plainSn, ping, context)));
  }
  emit getISPProxyListStatus(true, tr("Get ISP proxy list success!"));
}

void Controller::dealGetISPUserInfo(QJsonObject& a, const QString& type) {
  if (!inventorySuccess(a)) return emit getISPUserStatus(false, msgText(a));
  releaseAll(staticIps.ispUserInfoList);
  // The total is reset together with the list, because the loop adds up every holding again.
  // Without the reset each refresh would add to the old sum.
  staticIps.ispTotalBalance = 0;
  for (const QJsonValue& value : retData(a)) {
    const QJsonObject e = value.toObject();
    auto* holding = new ISPUserInfo;
    holding->setBalance(e.value(QLatin1String("balance")).toInt());
    holding->setCreateTime(e.value(QLatin1String("createtime")).toInt());
    holding->setRegionCode(e.value(QLatin1String("region")).toString());
    holding->setDayType(e.value(QLatin1String("day_type")).toString());
    holding->setIspType(e.value(QLatin1String("isp_type")).toString());
    staticIps.ispUserInfoList << holding;
    // The total covers all regions, durations and types: holdings of 3 and 5 make 8, whatever they
    // are for.
    staticIps.ispTotalBalance += holding->getBalance();
  }
  qDebug() << "dealGetISPUserInfo" << type;
  emit getISPUserStatus(true, tr("Get ISP user success!"));
}

QList<QObject*> Controller::getProxyISPServerInfoList() { return staticIps.proxyISPServerInfoList.view(); }

// The list still owns these objects. The next successful refresh or clearStaticInventory releases
// them, so a caller must not keep the pointers beyond that.
QList<QObject*> Controller::getISPuserInfoList() { return staticIps.ispUserInfoList; }

// All three choices are required, and an empty one gives 0. Region and duration are passed both as
// shown on the page and as the service's code or upper-case key.
int Controller::getISPBalance(const QString& region, const QString& duration, const QString& ispType) {
  if (region.isEmpty() || duration.isEmpty() || ispType.isEmpty()) return 0;
  return holdingBalance(staticIps.ispUserInfoList,
                        {region, getISPRegionCodeByName(region), duration, getISPDurationKey(duration).toUpper(),
                         ispTypeKey(ispType)},
                        false);
}

// Unlike getISPBalance, this accepts an empty type and passes true as the last argument to
// holdingBalance; region and duration are still required.
int Controller::getISPBalanceWithAll(const QString& region, const QString& duration, const QString& ispType) {
  if (region.isEmpty() || duration.isEmpty()) return 0;
  return holdingBalance(staticIps.ispUserInfoList,
                        {region, getISPRegionCodeByName(region), duration, getISPDurationKey(duration).toUpper(),
                         ispTypeKey(ispType)},
                        true);
}

int Controller::getIspTotalBalance() { return staticIps.ispTotalBalance; }

// Holdings and their total are cleared together so that the total never speaks of released
// holdings. The region list is left as it is.
void Controller::clearStaticInventory() {
  staticIps.proxyISPServerInfoList.clear();
  releaseAll(staticIps.ispUserInfoList);
  staticIps.ispTotalBalance = 0;
}
