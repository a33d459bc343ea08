/*
 * Turns the text of an answer into a PreparedAnswer: the JSON is parsed, the entries of the
 * requested kind are made into line values or folded, and objects follow when a thread is handed
 * in. Two parse routes lead to the same point: parseLinesApart is tried first when lines are
 * wanted, and a plain parse, which also reports errors, takes over when it gives nothing. The
 * steps after them read the entries from the answer without knowing which route ran.
 */
#include "controller/logic/preparedanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

#include "controller/logic/answerparse.h"
#include "controller/logic/jsonread.h"

namespace {

bool isServiceLines(PreparedLines lines) {
  return lines == PreparedLines::service || lines == PreparedLines::serviceUnlimited;
}

}  // namespace

void prepareAnswer(PreparedAnswer& into, const QByteArray& text, PreparedLines lines,
                   qint64 seed, const PayloadCipher& cipher, const QString& uuid,
                   const AnswerContext& context, const LineObjects& objects) {
  const bool fromData = isServiceLines(lines) || lines == PreparedLines::todayEngine;
  const QString linesKey = fromData ? QStringLiteral("data") : QStringLiteral("ret_data");
  std::optional<QJsonObject> apart;
  if (lines != PreparedLines::none) apart = parseLinesApart(text, linesKey);
  // Only the plain parse writes error; after a successful split it keeps the value the caller's
  // object came with.
  if (apart) {
    into.isObject = true;
    into.answer = std::move(*apart);
  } else {
    QJsonParseError error{};
    const QJsonDocument document = readJson(text, &error);
    into.error = error.error;
    into.isObject = document.isObject();
    // Leaving here keeps lines and context untouched, so a fresh object still says none after a
    // failed parse or a top-level array.
    if (error.error != QJsonParseError::NoError || !into.isObject) return;
    into.answer = document.object();
  }
  const QJsonArray entries = into.answer.value(linesKey).toArray();
  into.lines = lines;
  into.context = context;
  switch (lines) {
    case PreparedLines::none: break;
    case PreparedLines::service:
    case PreparedLines::serviceUnlimited:
      into.serviceLines = makeServiceLines(entries, seed, cipher, uuid,
                                           lines == PreparedLines::serviceUnlimited);
      if (objects.thread != nullptr)
        makeServiceObjects(into.serviceLines, objects.listIps, objects.thread);
      break;
    case PreparedLines::todaySocks5:
      into.folded = todayFold(TodayPath::socks5, entries, context);
      break;
    case PreparedLines::todayUnlimited:
      into.folded = todayFold(TodayPath::unlimited, entries, context);
      break;
    case PreparedLines::todayEngine:
      into.folded = todayFold(TodayPath::engine, entries, context);
      break;
    case PreparedLines::favourite:
      into.folded = favouriteFold(false, entries, context);
      break;
    case PreparedLines::favouriteUnlimited:
      into.folded = favouriteFold(true, entries, context);
      break;
  }
  // A today list may take thousands of new lines; a favourite list holds a hundred at most.
  const bool today = lines == PreparedLines::todaySocks5 || lines == PreparedLines::todayUnlimited ||
                     lines == PreparedLines::todayEngine;
  if (today && objects.thread != nullptr) makeFoldObjects(into.folded, objects.listIps, objects.thread);
}

// A field added to AnswerContext that shapes the folded lines has to be compared here too, or
// lines made from its old value would pass as current.
bool sameLineInputs(const AnswerContext& made, const AnswerContext& now) {
  return made.uuid == now.uuid && made.expireUtc == now.expireUtc &&
         made.parallelFrom == now.parallelFrom && made.windows == now.windows;
}
