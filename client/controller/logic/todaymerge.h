#pragma once
// The today lists as the service (or the engine) reports them: the lines of an answer, folded to
// one line per deciphered sn, matched against the client's list by exact IP text, refreshed,
// appended, pruned and aged. Every match goes through a hash built once per answer, so a merge
// costs in proportion to the answer and the list, never their product.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <vector>

#include "controller/logic/parallelmap.h"
#include "controller/state/LineList.h"

class QThread;

// Which answer and which list: the service's SOCKS5 and unlimited today lists, and the engine's
// own today-list route, which feeds the SOCKS5 list.
enum class TodayPath { socks5, unlimited, engine };

// The lists whose lines come from the service's line answers, each read through its own keys.
enum class AnswerKind { todaySocks5, todayUnlimited, todayEngine, favourite, favouriteUnlimited };

struct TodayWindows {
  qint64 oneDaySecs = 86400;
  qint64 unlimitKeepBindSecs = 86400;
  qint64 s5KeepBindSecs = 43200;
  qint64 replaceWindowSecs = 300;
  qint64 recheckLeadSecs = 30;
  qint64 replaceGraceSecs = 120;
  // A line the answer no longer lists may have been bound after the service wrote it.
  qint64 unlistedGraceSecs = 20;

  bool operator==(const TodayWindows&) const = default;
};

// What building a line from an answer needs beside the entry.
struct AnswerContext {
  qint64 now = 0;
  QString uuid;
  // The account's end of the unlimited plan, Unix seconds; 0 is not known yet and counts passed.
  qint64 expireUtc = 0;
  TodayWindows windows;
  std::function<QString(const QString&)> decipher;
  // Answers of this many entries or more are made on several threads.
  int parallelFrom = kParallelFromEntries;
};

// One line of an answer with what its fold and device test need: values only, made on any
// thread; the line object is made when a list takes the line.
struct AnswerLine {
  ProxyServerValues values;
  QString plainSn;
  bool ownDevice = false;
  bool regionMissing = false;  // the entry has no "server_region"
  bool skipped = true;         // not made: the entry's bind is too old for the list
  // The line's object when made beforehand (see makeFoldObjects).
  LinePtr object;
};

// Fills the values from the entry through the key table of that kind of answer. Keys missing or
// of another JSON type leave the start value.
void fillFromAnswer(ProxyServerValues& line, const QJsonObject& entry, AnswerKind kind);

// The line of the entry at its position in the answer, with its session id on this device and
// the device test's verdict (bind time, expiry and other-device flag set by the kind's rule).
AnswerLine answerLine(const QJsonObject& entry, int index, int ping, AnswerKind kind,
                      const AnswerContext& context);
// The lines of all entries in entry order, with one display-ping draw per entry from an MT19937
// seeded with context.now. With keepSecs above 0, an entry bound keepSecs or longer ago is
// skipped. A large answer is made by several threads; context.decipher must be safe for that.
std::vector<AnswerLine> answerLines(const QJsonArray& entries, AnswerKind kind,
                                    const AnswerContext& context, qint64 keepSecs = 0);

// The fold of an answer: one line per deciphered sn, walked in ascending order of that text.
using AnswerFold = std::map<QString, AnswerLine>;
// Whether a later line of the same deciphered sn takes the held one's place.
enum class FoldRule { newerOwnBind, laterOwn };
void foldAnswerLine(AnswerFold& fold, AnswerLine&& line, FoldRule rule);

// An answer's lines folded, with the lines that log something kept apart in entry order: the
// fold can be made on any thread, the log is written on the calling one.
struct FoldedAnswer {
  AnswerFold fold;
  std::vector<AnswerLine> logged;
  int answered = 0;  // entries in the answer
  // The IPs the fold holds, when made beforehand with the objects.
  bool ipsMade = false;
  QSet<QString> ips;
};
// Folds the lines that were made (skipped ones are left out) by the rule.
FoldedAnswer foldAnswerLines(std::vector<AnswerLine>&& lines, AnswerKind kind, FoldRule rule);
// The log lines of the kept lines, in entry order, the first few of each kind (missing region,
// faulty plan key, bound on another device) in full and the rest counted (sampledlog.h); the
// merge logs the lines not found and no longer listed alike.
void logFoldedAnswer(const FoldedAnswer& folded, AnswerKind kind);

// Made with a long answer's fold away from the GUI thread: the fold's IPs, and the object of each
// line whose IP is none of listIps (the list's IPs when the answer came), handed to thread. The
// merge takes an object only for a line its list takes, and makes those it lacks.
void makeFoldObjects(FoldedAnswer& folded, const QVector<QString>& listIps, QThread* thread);

// The first line of each IP text, in list order.
QHash<QString, LinePtr> firstByIp(const LineList& list);

// Walks the fold in ascending order of deciphered sn and gives the IPs it holds. A line whose IP
// the list holds refreshes the list's first line of that IP; any other is appended when admit
// says so, as the object made for it beforehand when there is one.
QSet<QString> matchFold(FoldedAnswer& folded, LineList& list,
                        const std::function<void(ProxyServerInfo& known, const ProxyServerValues& answered)>& refresh,
                        const std::function<bool(const ProxyServerValues& line)>& admit);

struct TodayMerge {
  TodayPath path;
  LineList& list;
  const QList<QObject*>& portTable;
  AnswerContext context;
  // The entries folded as todayFold folds them, when made beforehand (the merge works on them
  // in place); null: the merge makes them.
  FoldedAnswer* folded = nullptr;
  // A SOCKS5 line of this device about four minutes old is checked again: the list's first line
  // of its IP, handed over so that the check need not look for it.
  std::function<void(const ProxyServerInfo& line)> recheck = {};
};

struct TodayMergeCounts {
  int answered = 0;  // entries in the answer
  int folded = 0;    // lines the fold kept
  int refreshed = 0;
  int appended = 0;
  int removed = 0;
};

// A today answer's entries as the path's merge folds them (entries bound too long ago are
// skipped).
FoldedAnswer todayFold(TodayPath path, const QJsonArray& entries, const AnswerContext& context);

// Merges the answer's entries into the list and puts it into its path's order. The caller has
// tested the answer's code and saves and reports afterwards.
TodayMergeCounts mergeTodayAnswer(TodayMerge& merge, const QJsonArray& entries);
