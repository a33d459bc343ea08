#pragma once
// What the answer worker makes of a long answer away from the GUI thread: its parse and, for the
// line lists, today lists and favourites, the values of its lines, which the handler then takes
// instead of making them itself. Nothing here touches a list or a line object.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVector>
#include <vector>

#include "PayloadCipher.h"
#include "controller/logic/favouritemerge.h"
#include "controller/logic/servicelines.h"
#include "controller/logic/todaymerge.h"

class QThread;

// Which lines of an answer are made beforehand, by the handler that takes them.
enum class PreparedLines {
  none,
  service,           // a line list ("data"), also the change-IP candidates
  serviceUnlimited,  // the unlimited line list
  todaySocks5,       // today lists and favourites ("ret_data"); the engine's today list ("data")
  todayUnlimited,
  todayEngine,
  favourite,
  favouriteUnlimited,
};

struct PreparedAnswer {
  QJsonParseError::ParseError error = QJsonParseError::NoError;
  bool isObject = false;
  QJsonObject answer;
  PreparedLines lines = PreparedLines::none;
  // The line lists' lines, their pings drawn from the second the answer arrived; entries the
  // handler skips are made too.
  std::vector<ServiceLineMade> serviceLines;
  // The today and favourite lines folded, made with this context (taken when it still holds but
  // for its time, which the handler then takes too: the answer is merged as of its arrival).
  AnswerContext context;
  FoldedAnswer folded;
  bool taken = false;
};

// Where the lines' objects go: the thread that takes them (null: none are made) and the IPs of
// the list they merge into (today lines) or are left out for (line lists) as the answer came,
// whose lines need none.
struct LineObjects {
  QThread* thread = nullptr;
  QVector<QString> listIps;
};

// What the worker does with an answer's text: the parse, then the lines asked for. seed, cipher
// and uuid are those of the service lines; context that of the today and favourite lines.
void prepareAnswer(PreparedAnswer& into, const QByteArray& text, PreparedLines lines,
                   qint64 seed, const PayloadCipher& cipher, const QString& uuid,
                   const AnswerContext& context, const LineObjects& objects = {});

// Whether lines made with the one context are those the other would make, time aside.
bool sameLineInputs(const AnswerContext& made, const AnswerContext& now);
