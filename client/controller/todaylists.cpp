// The today lists as the service and the engine record them: the requests, and the merges of
// their answers into the SOCKS5 and unlimited today lists, which are then saved and reported.
#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/preparedanswer.h"
#include "controller/logic/todaymerge.h"

namespace {

// Fetches the today lists from the service and from the local engine and merges the answers into
// two stored lists. The service's answers are routed by request tag into mergeServiceToday, for
// the SOCKS5 or the unlimited list; the engine's go through dealGetTodayListV2 into the same
// SOCKS5 list. Each merge works with a fresh AnswerContext and any fold prepared for that answer,
// then queues the list's file and emits the status signal.
int answerCode(const QJsonObject& answer) { return jsonInt32(answer.value(QStringLiteral("code"))); }
QString answerMsg(const QJsonObject& answer) { return jsonText(answer.value(QStringLiteral("msg"))); }

}  // namespace

// The type is sent as a form field and also serves as the tag, so only type "0" leads to a merge
// in dealGetTodayList.
void Controller::getTodayList(const QString& type) {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  httpRequestFormdateWithTimeout(addresses.webDomain + addresses.todayListRoute, form, type, true,
                                 30);
}

// Uses the same route as getTodayList, but with a fixed tag. With the type as tag, an answer for
// type "0" would be merged into the SOCKS5 list.
void Controller::getUnlimitTodayList(const QString& type) {
  QHttpMultiPart* form = userNameForm(true);
  addFormData(form, QStringLiteral("plantype"), "unlimit");
  addFormData(form, QStringLiteral("type"), type.toUtf8());
  httpRequestFormdateWithTimeout(addresses.webDomain + addresses.todayListRoute, form,
                                 QStringLiteral("unlimit"), true, 30);
}

void Controller::getTodayListV2() {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("isUser"), QStringLiteral("client"));
  httpRequestByGet(addresses.localApiBase + addresses.engineTodayListRoute, query);
}

// Gathers the time, identity and time windows as they stand now, so it should be made anew for
// each answer.
AnswerContext Controller::answerContext() const {
  AnswerContext context;
  context.now = nowSecs();
  context.uuid = identity.uuid;
  context.expireUtc = UserInfo::getInstance()->expireUTC;
  context.windows.oneDaySecs = lists.oneDaySecs;
  context.windows.unlimitKeepBindSecs = lists.unlimitKeepBindSecs;
  context.windows.s5KeepBindSecs = lists.s5KeepBindSecs;
  context.windows.replaceWindowSecs = lists.replaceWindowSecs;
  context.windows.recheckLeadSecs = lists.recheckLeadSecs;
  context.windows.replaceGraceSecs = lists.replaceGraceSecs;
  // A copy: the lines of a large answer are made on several threads.
  context.decipher = [cipher = files.payloadCipher](const QString& text) { return cipher.decrypt(text); };
  return context;
}

// An answer with any other tag is ignored, without a merge or a signal.
void Controller::dealGetTodayList(QJsonObject& answer, const QString& tag) {
  if (tag == QLatin1String("0"))
    mergeServiceToday(false, answer);
  else if (tag == QLatin1String("unlimit"))
    dealGetTodayUnlimitList(answer);
}

void Controller::dealGetTodayUnlimitList(QJsonObject& answer) { mergeServiceToday(true, answer); }

void Controller::mergeServiceToday(bool unlimited, const QJsonObject& answer) {
  const auto status = unlimited ? &Controller::getTodayUnlimitListStatus
                                : &Controller::getTodayListStatus;
  // Zero is success for the service. This check comes before the engine run check, so a failure is
  // reported even when the answer belongs to another run.
  if (answerCode(answer) != 0) {
    emit(this->*status)(false, answerMsg(answer));
    return;
  }
  // Dropped without a signal, before the list or its file is touched.
  if (answerOfAnotherEngineRun()) {
    qDebug() << (unlimited ? "unlimit today" : "today") << "answer of another engine run, not merged";
    return;
  }
  TodayMerge merge{unlimited ? TodayPath::unlimited : TodayPath::socks5,
                   unlimited ? lists.proxyTodayUnlimtSerList : lists.proxyTodayServerInfoList,
                   ports.portInfoList, answerContext()};
  // Only the SOCKS5 merge can ask for a proxy check on a line's bound port; the unlimited merge
  // gets no such callback.
  if (!unlimited)
    merge.recheck = [this](const ProxyServerInfo& line) {
      checkProxyOnPort(line.getIp(), line.getBindPort(), QString());
    };
  const QJsonArray entries = answer.value(QStringLiteral("ret_data")).toArray();
  // Asked for with the number of entries and the very context the merge uses, and set before
  // mergeTodayAnswer reads the merge.
  merge.folded = takePreparedFold(
      unlimited ? PreparedLines::todayUnlimited : PreparedLines::todaySocks5, entries.size(),
      merge.context);
  const TodayMergeCounts counts = mergeTodayAnswer(merge, entries);
  qDebug() << (unlimited ? "unlimit today" : "today") << "answered" << counts.answered << "kept"
           << counts.folded << "refreshed" << counts.refreshed << "new" << counts.appended
           << "removed" << counts.removed;
  // The file is queued under the kind of the list just merged; a wrong kind here would leave the
  // changed list unsaved.
  if (unlimited) {
    queueListFile(ListKind::todayUnlimit);
    emit getTodayUnlimitListStatus(true, tr("Refresh unlimit todaylist success"));
  } else {
    queueListFile(ListKind::today);
    emit getTodayListStatus(true, tr("Refresh todaylist success"));
  }
}

void Controller::dealGetTodayListV2(QJsonObject& answer) {
  // The engine reports success as 1, where the service uses 0, so the two checks cannot be shared.
  if (answerCode(answer) != 1) {
    emit getTodayListStatus(false, answerMsg(answer));
    return;
  }
  const QJsonArray entries = answer.value(QStringLiteral("data")).toArray();
  // An empty or missing data array ends here with the list, its file and the page untouched.
  // mergeServiceToday differs: it passes an empty array on to the merge.
  if (entries.isEmpty()) return;
  if (answerOfAnotherEngineRun()) {
    qDebug() << "engine today answer of another engine run, not merged";
    return;
  }
  // Works on the list that the service's SOCKS5 answers also fill; the engine path tells the merge
  // which source the entries come from.
  TodayMerge merge{TodayPath::engine, lists.proxyTodayServerInfoList, ports.portInfoList,
                   answerContext()};
  merge.folded = takePreparedFold(PreparedLines::todayEngine, entries.size(), merge.context);
  const TodayMergeCounts counts = mergeTodayAnswer(merge, entries);
  qDebug() << "engine today answered" << counts.answered << "new" << counts.appended << "removed"
           << counts.removed;
  // Same file and signal as for the service's SOCKS5 answer, since the list is the same.
  queueListFile(ListKind::today);
  emit getTodayListStatus(true, tr("Refresh todaylist success"));
}
