// The favourites of the SOCKS5, unlimited and residential plans: their refresh from the service,
// adds, remarks and dislikes, and the answers of each.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/logic/favouritemerge.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/preparedanswer.h"

namespace {

// What counts as success differs by request: 0 for a refresh, 1 for a remark or a dislike, and
// both 0 (already there) and 1 (added) for an add. Each handler therefore compares the code
// itself.
int answerCode(const QJsonObject& answer) { return jsonInt32(answer.value(QStringLiteral("code"))); }
QString answerMsg(const QJsonObject& answer) { return jsonText(answer.value(QStringLiteral("msg"))); }

// These two texts are both the plan-type field sent to the service and the tag by which an answer
// is matched to its list, so a changed text affects both. The SOCKS5 plan has no text of its own:
// it is the empty string.
const QString unlimitPlan = QStringLiteral("unlimit");
const QString residPlan = QStringLiteral("flow");

// One plan's favourites and today list, by the plan-type text of the requests and tags; null for
// a text of no plan.
struct FavouritePlan {
  // Both pointers lead into the controller's own lists and own nothing. They and the save method
  // are either all set or all null.
  LineList* favourites;
  LineList* today;
  bool (Controller::*save)();
};
// The match is exact and case-sensitive: "unlimit" gives the unlimited lists, "Unlimit" gives
// three nulls. The add and dislike senders pass fixed texts and use the result unchecked, while
// the handler of an add's answer gets its text from a tag and tests for null first.
FavouritePlan favouritePlanOf(Controller& c, const QString& planType) {
  if (planType.isEmpty())
    return {&c.lists.proxyFavouriteInfoList, &c.lists.proxyTodayServerInfoList,
            &Controller::saveFavouriteList};
  if (planType == unlimitPlan)
    return {&c.lists.proxyFavouriteUnlimitInfoList, &c.lists.proxyTodayUnlimtSerList,
            &Controller::saveFavouriteUnlimitList};
  if (planType == residPlan)
    return {&c.lists.proxyFavouriteResidInfoList, &c.lists.proxyTodayResidSerList,
            &Controller::saveFavouriteResidList};
  return {nullptr, nullptr, nullptr};
}

}  // namespace

// Adds and dislikes name a line by the same fields, so both build that part of their form here.
// The add puts its extra area field in before this call.
void Controller::addFavouriteLineFields(QHttpMultiPart* form, const QString& planType,
                                        const QString& username, const QString& ip,
                                        const QString& sn, const QString& server,
                                        const QString& sessionId) {
  addFormData(form, QStringLiteral("session_id"), sessionId.toUtf8());
  addFormData(form, QStringLiteral("username"), username.toUtf8());
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("sn"), sn.toUtf8());
  addFormData(form, QStringLiteral("server"), server.toUtf8());
  // A SOCKS5 request carries no plan-type field at all, rather than an empty one.
  if (!planType.isEmpty()) addFormData(form, QStringLiteral("plantype"), planType.toUtf8());
}

// ---- refresh ----

void Controller::getFavouriteList() {
  // The empty tag marks this as the SOCKS5 refresh; dealGetFavouriteList goes by it.
  httpRequestFormdate(addresses.webDomain + addresses.favouriteInfoRoute, userNameForm(true),
                      QString(), true);
}

void Controller::getFavouriteUnlimitList() {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("plantype"), unlimitPlan.toUtf8());
  // The route is the same as for the SOCKS5 refresh. The form field tells the service which plan
  // is meant, and the tag tells dealGetFavouriteList where the answer belongs.
  httpRequestFormdate(addresses.webDomain + addresses.favouriteInfoRoute, form, unlimitPlan, true);
}

void Controller::dealGetFavouriteList(QJsonObject& answer, const QString& tag) {
  if (tag.isEmpty())
    mergeFavourites(false, answer);
  else if (tag == unlimitPlan)
    dealGetFavouriteUnlimitList(answer);
}

void Controller::dealGetFavouriteUnlimitList(QJsonObject& answer) { mergeFavourites(true, answer); }

// Both refreshes end here, and the flag picks the held list, the today list, the prepared fold,
// the file to write and the signal. These choices must agree, or one plan's answer would land in
// the other plan's list or file.
void Controller::mergeFavourites(bool unlimited, const QJsonObject& answer) {
  // A refused refresh leaves the held favourites as they are and passes the service's message on.
  if (answerCode(answer) != 0) {
    emit(unlimited ? getFavouriteUnlimitListStatus(false, answerMsg(answer))
                   : getFavouriteListStatus(false, answerMsg(answer)));
    return;
  }
  // An answer that belongs to another run of the engine is dropped before it can touch the list.
  // This exit only logs: neither a success nor a failure signal is emitted.
  if (answerOfAnotherEngineRun()) {
    qDebug() << (unlimited ? "unlimit favourites" : "favourites") << "answer of another engine run, not merged";
    return;
  }
  FavouriteMerge merge{
      unlimited ? lists.proxyFavouriteUnlimitInfoList : lists.proxyFavouriteInfoList,
      unlimited ? lists.proxyTodayUnlimtSerList : lists.proxyTodayServerInfoList, answerContext(),
      unlimited};
  const QJsonArray entries = answer.value(QStringLiteral("ret_data")).toArray();
  // The prepared fold is asked for by list, number of entries and answer context, so the entries
  // and the merge's context have to exist before this line. It must be in place before
  // mergeFavouriteAnswer runs, because the merge receives it as part of its input.
  merge.folded = takePreparedFold(
      unlimited ? PreparedLines::favouriteUnlimited : PreparedLines::favourite, entries.size(),
      merge.context);
  const FavouriteMergeCounts counts = mergeFavouriteAnswer(merge, entries);
  qDebug() << (unlimited ? "unlimit favourites" : "favourites") << "kept" << counts.kept
           << "matched" << counts.matched << "new" << counts.appended << "removed"
           << counts.removed << "today lines" << counts.shared;
  // The file is queued only after a merge, so a refused or dropped answer causes no write, and it
  // is queued before the signal goes out.
  if (unlimited) {
    queueListFile(ListKind::favouriteUnlimit);
    emit getFavouriteUnlimitListStatus(true, tr("Refresh favouritelist unlimit success"));
  } else {
    queueListFile(ListKind::favourite);
    emit getFavouriteListStatus(true, tr("Refresh favouritelist success"));
  }
}

// ---- add ----

void Controller::setFavourite(const QString& username, const QString& ip, const QString& area,
                              const QString& sn, const QString& server, const QString& sessionId) {
  sendFavouriteAdd(QString(), username, ip, area, sn, server, sessionId);
}
void Controller::setFavouriteUnlimit(const QString& username, const QString& ip,
                                     const QString& area, const QString& sn, const QString& server,
                                     const QString& sessionId) {
  sendFavouriteAdd(unlimitPlan, username, ip, area, sn, server, sessionId);
}
void Controller::setFavouriteResid(const QString& username, const QString& ip, const QString& area,
                                   const QString& sn, const QString& server,
                                   const QString& sessionId) {
  sendFavouriteAdd(residPlan, username, ip, area, sn, server, sessionId);
}

// Two checks against the held list can answer without the network; only a new IP in a list with
// room is sent. Nothing is put into the list here: that waits for dealFavouriteInfo. The plan text
// must be one that favouritePlanOf knows, since its list is used without a null test.
void Controller::sendFavouriteAdd(const QString& planType, const QString& username,
                                  const QString& ip, const QString& area, const QString& sn,
                                  const QString& server, const QString& sessionId) {
  const LineList& held = *favouritePlanOf(*this, planType).favourites;
  // A full list refuses even an IP it already holds.
  if (held.size() >= Favourites::maxFavourites) {
    emit setFavouriteStatus(false, tr("favourite list num is max=100,can not add"));
    return;
  }
  // An IP already held is reported as success, with a text that says so, and no request is made.
  if (held.firstWithIp(ip)) {
    emit setFavouriteStatus(true, tr("ip already exist in favourite"));
    return;
  }
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("area"), area.toUtf8());
  addFavouriteLineFields(form, planType, username, ip, sn, server, sessionId);
  // The plan text goes along as the tag, from which dealFavouriteInfo finds the list the new line
  // belongs in.
  httpRequestFormdate(addresses.webDomain + addresses.favouriteTestRoute, form, planType, true);
}

// Code 0 means the service already had the favourite and counts as success without a change here.
// Code 1 means it was added. Any other code gives a fixed error text, not the service's message.
void Controller::dealFavouriteInfo(QJsonObject& answer, const QString& tag) {
  const int code = answerCode(answer);
  if (code == 0) {
    emit setFavouriteStatus(true, tr("exist"));
    return;
  }
  if (code != 1) {
    emit setFavouriteStatus(false, tr("error"));
    return;
  }
  // The service names the added IP in its message; without it there is nothing to put in here,
  // and the next refresh brings the favourite.
  const QStringList parts = answerMsg(answer).split(QLatin1Char(';'));
  const FavouritePlan plan = favouritePlanOf(*this, tag);
  // The IP is the second part of the message: "a;b" gives b, "a;b;c" also gives b, and a message
  // without a semicolon has one part and changes nothing. Success is reported in each case,
  // because the service did accept the add.
  if (parts.size() >= 2 && plan.favourites != nullptr)
    addTodayLinesToFavourites(*plan.favourites, *plan.today, parts.at(1));
  emit setFavouriteStatus(true, tr("success"));
}

// ---- remark ----

void Controller::setFavouriteRemark(const QString& ip, const QString& planType,
                                    const QString& remarks) {
  QHttpMultiPart* form = userNameForm(false);
  addFormData(form, QStringLiteral("ip"), ip.toUtf8());
  addFormData(form, QStringLiteral("planType"), planType.toUtf8());
  addFormData(form, QStringLiteral("remarks"), remarks.toUtf8());
  // The tag is the key under which the request is remembered. For the unlimited plan it reads
  // "unlimit:", then the IP, a colon and the remark; for SOCKS5 it starts with the colon. It is
  // not split again here, so a colon inside the remark does no harm.
  const QString tag = planType + QLatin1Char(':') + ip + QLatin1Char(':') + remarks;
  // Only a request that was accepted for sending is remembered. Each tag holds a list, so the same
  // remark sent twice leaves two records, one for each answer.
  if (httpRequestFormdate(addresses.webDomain + addresses.favouriteRemarkRoute, form, tag, false))
    favourites.pendingRemarks[tag].append({planType, ip, remarks});
}

void Controller::dealFavouriteRemarkInfo(QJsonObject& answer, const QString& tag) {
  // The record is taken before the code is looked at, so a refused remark uses up its record just
  // as an accepted one does.
  const std::optional<PendingFavouriteRemark> request = takePendingRemark(favourites, tag);
  if (answerCode(answer) != 1) {
    emit setFavouriteRemarkStatus(false, answerMsg(answer));
    return;
  }
  // An answer to no request of this client changes no line.
  LineList* lines = nullptr;
  if (request && request->planType.isEmpty())
    lines = &lists.proxyFavouriteInfoList;
  else if (request && request->planType == unlimitPlan)
    lines = &lists.proxyFavouriteUnlimitInfoList;
  // The IP and the remark come from the remembered request, not from the answer. Every line with
  // that IP gets the remark, not just the first.
  if (lines != nullptr)
    for (const LinePtr& line : *lines)
      if (line->getIp() == request->ip) line->setRemark(request->remark);
  emit setFavouriteRemarkStatus(true, tr("success"));
}

// ---- dislike ----

void Controller::setDislikeIP(const QString& username, const QString& ip, const QString& sn,
                              const QString& server, const QString& sessionId) {
  sendDislike(QString(), username, ip, sn, server, sessionId);
}
void Controller::setDislikeIPUnlimit(const QString& username, const QString& ip, const QString& sn,
                                     const QString& server, const QString& sessionId) {
  sendDislike(unlimitPlan, username, ip, sn, server, sessionId);
}
void Controller::setDislikeIPResid(const QString& username, const QString& ip, const QString& sn,
                                   const QString& server, const QString& sessionId) {
  sendDislike(residPlan, username, ip, sn, server, sessionId);
}

// The plan text must be one that favouritePlanOf knows, because its list and its save method are
// used without a null test.
void Controller::sendDislike(const QString& planType, const QString& username, const QString& ip,
                             const QString& sn, const QString& server,
                             const QString& sessionId) {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFavouriteLineFields(form, planType, username, ip, sn, server, sessionId);
  httpRequestFormdate(addresses.webDomain + addresses.favouriteDislikeRoute, form, planType, true);
  // The line leaves at once, whatever the answer; a refresh brings it back if the service keeps it.
  const FavouritePlan plan = favouritePlanOf(*this, planType);
  // All lines with the IP are removed, not just the first, and the shortened list is then saved
  // through the plan's own save method.
  plan.favourites->removeIf([&ip](const LinePtr& line) { return line->getIp() == ip; });
  (this->*plan.save)();
}

// Only the outcome is reported here, through one signal for all plans. The line already left the
// list in sendDislike, and a refusal does not put it back.
void Controller::dealDislikeIP(QJsonObject& answer) {
  const bool ok = answerCode(answer) == 1;
  emit setDislikeStatus(ok, ok ? tr("success") : tr("error"));
}
