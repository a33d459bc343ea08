// The SOCKS5 line list: the request by the user's filters, the list each answer replaces, the
// online refresh of its lines, the line-existence check and the small views over the list.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlEngine>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/preparedanswer.h"
#include "controller/logic/servicelines.h"

namespace {

// Posts form requests about SOCKS5 lines and applies their answers to the controller's lists,
// telling the pages the outcome by signals. A list request is stamped with a rising number on its
// network reply, under this property name; when the answer comes, the number is read back, so a
// late answer to an older filter cannot replace a newer list. Lines already in today's list are
// left out of the fetched one. The online refresh and the existence check change lines already
// held, and the pages see a list through short-lived view objects.
const char* const orderProperty = "orvRequestOrder";

// A filter the service takes as "any": "random" and the empty text are sent empty.
QByteArray filterValue(const QString& name) {
  return name == QLatin1String("random") ? QByteArray() : name.toUtf8();
}

}  // namespace

// Must run directly after a successful post, while lastPosted is still that request's reply. The
// counter is raised before use, so the first stamp is 1 and 0 stays free to mean "no stamp".
void Controller::stampLastPost(quint64& counter) {
  if (requests.lastPosted != nullptr)
    requests.lastPosted->setProperty(orderProperty, QVariant::fromValue(++counter));
}

// Gives 0 when no reply is being answered, and also when the reply was never stamped, because a
// missing property converts to 0.
quint64 Controller::answerOrder() const {
  return requests.answering == nullptr
             ? 0
             : requests.answering->property(orderProperty).value<quint64>();
}

void Controller::addAreaFields(QHttpMultiPart* form, const QString& country, const QString& state,
                               const QString& city) {
  const QString countryField = QStringLiteral("country");
  if (country.isEmpty() || country == QLatin1String("random")) {
    addFormData(form, countryField, QByteArray());
  } else {
    // The service gets the country's code, not the name chosen on the page; city and state below
    // go out as names.
    for (const AreaCountry& known : lists.countryItemList)
      if (known.name == country) addFormData(form, countryField, known.code.toUtf8());
  }
  addFormData(form, QStringLiteral("city"), filterValue(city));
  addFormData(form, QStringLiteral("state"), filterValue(state));
}

// Appends to the list without clearing it, so a caller that wants a replacement clears first.
// Lines come either ready from the answer worker or are made here, and both kinds run through the
// same loop.
void Controller::fillServiceLines(LineList& into, const QJsonArray& data, const LineList& skip,
                                  const char* skipLog, bool unlimited) {
  const QSet<QString> skipped = ipsOf(skip);
  // A long answer's lines, and the objects of most, were made on the answer worker, without
  // knowing what to skip. They stay with the answer, which is freed on the worker.
  PreparedAnswer* prepared = takePreparedLines(
      unlimited ? PreparedLines::serviceUnlimited : PreparedLines::service, data.size());
  std::vector<ServiceLineMade> madeHere;
  if (prepared == nullptr)
    madeHere = makeServiceLines(data, nowSecs(), files.payloadCipher, identity.uuid, unlimited,
                                skipped);
  std::vector<ServiceLineMade>& made = prepared != nullptr ? prepared->serviceLines : madeHere;
  into.reserve(into.size() + int(made.size()));
  for (ServiceLineMade& one : made) {
    const QString ip = one.values.getIp();
    // Both tests are needed: lines made here were given the skip set and carry the mark, while
    // lines from the worker were made without it and can only be matched by IP now.
    if (one.skipped || skipped.contains(ip)) {
      if (skipLog != nullptr) qDebug().noquote() << ip << skipLog;
      continue;
    }
    if (one.regionMissing) qDebug().noquote() << ip << "server_region is null";
    if (unlimited && one.values.getPlanType().size() < 10)
      qDebug().noquote() << ip << "plan key is faulty";
    // An object the worker already made is moved into the list; otherwise one is made here from
    // the values.
    into.append(one.object ? std::move(one.object) : makeLine(one.values));
  }
}

void Controller::getLineList(const QString& country, const QString& state, const QString& city,
                             const QString& postal, const QString& isp, const QString& startIp,
                             const QString& endIp, int count, const QString& planType) {
  // A rejected IP range ends the call before a form is made, so nothing is sent and no order
  // number is used.
  if (!checkSearchIp(startIp, endIp)) return;
  const UserInfo* user = UserInfo::getInstance();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("num"), QByteArray::number(count));
  addAreaFields(form, country, state, city);
  addFormData(form, QStringLiteral("postal"), filterValue(postal));
  if (isp.isEmpty()) {
    addFormData(form, QStringLiteral("isp"), QByteArray());
  } else {
    // The ISP name is translated to its ASN code. The first match ends the search, so a name
    // listed under several codes still adds one field.
    for (const AsnItem& item : lists.asnList)
      if (item.ispName == isp) {
        addFormData(form, QStringLiteral("isp"), item.asnCode.toUtf8());
        break;
      }
  }
  // The fill-ins are the lowest and highest values of an IPv4 part, one for the start and the
  // other for the end of the range.
  addFormData(form, QStringLiteral("startip"), completeIP(startIp, QStringLiteral("0")).toUtf8());
  addFormData(form, QStringLiteral("endip"), completeIP(endIp, QStringLiteral("255")).toUtf8());
  addFormData(form, QStringLiteral("user"), files.payloadCipher.encrypt(user->userName).toUtf8());
  addFormData(form, QStringLiteral("pwd"), user->pwd.toUtf8());
  if (!planType.isEmpty()) addFormData(form, QStringLiteral("plantype"), planType.toUtf8());
  // Only a request that really went out takes a number.
  if (httpRequestFormdate(addresses.webDomain4Line + addresses.lineListRoute, form, QString(), true))
    stampLastPost(serviceLines.lineListSent);
}

void Controller::dealProxyServerInfo(QJsonObject& answer, const QString& tag) {
  // Answers tagged this way carry candidates for changing an IP. They leave before the order
  // check, so they touch neither the shown list nor its numbering.
  if (tag == QLatin1String("changeIP")) {
    dealChangeIpCandidates(answer);
    return;
  }
  // Requests of several filters may be in flight; the list follows the latest one sent.
  const quint64 order = answerOrder();
  if (order != 0) {
    // If requests 1 and 2 are out and answer 2 comes first, lineListTaken becomes 2 and answer 1
    // is then dropped, since 1 < 2. An answer without a stamp has order 0 and skips this check.
    if (order < serviceLines.lineListTaken) {
      qDebug() << "line list answer" << order << "came after answer" << serviceLines.lineListTaken
               << ", dropped";
      return;
    }
    // Recorded before the code is looked at, so a failed answer to the latest request also shuts
    // out older ones.
    serviceLines.lineListTaken = order;
  }
  // On failure the previous list stays as it was; it is cleared only once a good answer is in
  // hand.
  if (jsonInt32(answer.value(QLatin1String("code"))) != 0) {
    emit getLineListStatus(false, jsonText(answer.value(QLatin1String("msg"))));
    return;
  }
  lists.proxyServerInfoList.clear();
  fillServiceLines(lists.proxyServerInfoList, answer.value(QLatin1String("data")).toArray(),
                   lists.proxyTodayServerInfoList, nullptr, false);
  emit getLineListStatus(true, tr("Get proxy list success!"));
}

QObject* Controller::sortByIp() {
  // Plain text order of the IP.
  lists.proxyServerInfoList.sortByKey([](const ProxyServerInfo& line) { return line.getIp(); });
  return getProxyServerInfo();
}

// Keeps the two latest views alive. After calls giving A and B, a third call schedules A for
// deletion, keeps B as the earlier view and returns C. Deletion waits for the event loop, and the
// earlier view is also handed to the new one.
QObject* Controller::handView(const LineList& list, HandedViews& views) {
  // A new view at every call, as a new array was: a page that sets it starts its rows anew.
  if (views.before != nullptr) views.before->deleteLater();
  views.before = views.latest;
  views.latest = new LineView(list, views.before, this);
  // Returned to the pages, it would be theirs to collect otherwise.
  QQmlEngine::setObjectOwnership(views.latest, QQmlEngine::CppOwnership);
  return views.latest;
}

void Controller::testListViewRefresh() {
  if (!lists.proxyServerInfoList.isEmpty()) lists.proxyServerInfoList.removeAt(0);
}

QString Controller::ipSetHideIp(const QString& ip) const { return hideIpText(ip); }

// Sends the serial numbers of the whole current list as one comma-separated field; dealGetIPStatus
// handles the answer.
void Controller::getIPStatusReq() {
  QStringList sns;
  sns.reserve(lists.proxyServerInfoList.size());
  for (const LinePtr& line : lists.proxyServerInfoList) sns << line->getSn();
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("iplist"), sns.join(QLatin1Char(',')).toUtf8());
  addFormData(form, QStringLiteral("plantype"), "s5");
  httpRequestFormdate(addresses.webDomain + addresses.refreshIpStatusRoute, form, QString(), true);
}

void Controller::dealGetIPStatus(QJsonObject& answer) {
  // Success is code 1 here, while the line list and the existence check use 0.
  if (jsonInt32(answer.value(QLatin1String("code"))) != 1) {
    emit getLineOnLineStatus(false);
    return;
  }
  applyOnlineStatus(lists.proxyServerInfoList, answer.value(QLatin1String("data")).toArray());
  emit getLineOnLineStatus(true);
}

void Controller::checkSnIsExist(const QString& sn, const QString& serverIp,
                                const QString& username, const QString& sessionId) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("sn"), sn.toUtf8());
  addFormData(form, QStringLiteral("forward_ip"), serverIp.toUtf8());
  addFormData(form, QStringLiteral("user_name"), username.toUtf8());
  addFormData(form, QStringLiteral("session_id"), sessionId.toUtf8());
  // The serial number also travels as the request's tag, which is how dealCheckSnIsExist knows the
  // line the answer is about.
  httpRequestFormdate(addresses.webDomain4Line + addresses.snIsExistRoute, form, sn, true);
}

void Controller::dealCheckSnIsExist(QJsonObject& answer, const QString& tag) {
  const int code = jsonInt32(answer.value(QLatin1String("code")));
  qDebug() << "dealCheckSnIsExist code:" << code;
  // Code 0 leaves the line's state untouched; it does not set it online. Any other code marks
  // every line of today's list with this serial number offline.
  if (code == 0) return;
  for (const LinePtr& line : lists.proxyTodayServerInfoList)
    if (line->getSn() == tag) line->setOnLine(false);
}
