#include "controller/logic/jsonread.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <vector>

namespace {

// Qt refuses a text nested deeper than 1024, a part of it read alone it might take: a text this
// deep is left as it is.
constexpr int kDeepest = 1000;

// The text [from, to) of a member's value that is an object or an array; from is -1 for any other.
struct Span {
  int from = -1;
  int to = -1;
};

struct Level {
  bool object = false;
  int from = 0;
  bool wantName = false;  // the next string is a member's name
  bool named = false;     // a name waits for its value
  QByteArray name;
  QHash<QByteArray, Span> members;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool endsValue(char c) {
  return isBlank(c) || c == ',' || c == ':' || c == '"' || c == '{' || c == '}' || c == '[' ||
         c == ']';
}

// Past the closing quote of the string that starts at text[at]; -1 when it has none.
int stringEnd(const char* text, int size, int at, bool* escaped) {
  for (int i = at + 1; i < size; ++i) {
    if (text[i] == '"') return i + 1;
    if (text[i] == '\\') {
      *escaped = true;
      ++i;
    }
  }
  return -1;
}

// A name as Qt compares it, as UTF-8. Names Qt refuses may compare equal to others: the whole text
// is refused at them anyway, and nothing before them changes. False when Qt refuses its escapes.
bool nameOf(const QByteArray& text, int from, int to, bool escaped, QByteArray* name) {
  if (!escaped) {
    *name = QByteArray::fromRawData(text.constData() + from + 1, to - from - 2);
    return true;
  }
  const QJsonDocument alone = QJsonDocument::fromJson('[' + text.mid(from, to - from) + ']');
  if (!alone.isArray()) return false;
  const QString decoded = alone.array().at(0).toString();
  if (decoded.isValidUtf16()) {
    *name = decoded.toUtf8();
  } else {  // a lone surrogate, which UTF-8 cannot carry: never equal to a name Qt takes
    *name = '\xff' + QByteArray(reinterpret_cast<const char*>(decoded.utf16()), decoded.size() * 2);
  }
  return true;
}

// The objects and arrays that a later member of the same name replaces, inner ones first. Where the
// text stops being plain JSON (unpaired brackets, a string without its end, too deep) the walk
// stops: Qt refuses the text there, after reading what came before, and only that can leak.
std::vector<Span> replacedContainers(const QByteArray& text) {
  std::vector<Span> replaced;
  std::vector<Level> levels;
  const char* const p = text.constData();
  const int size = text.size();
  const auto member = [&levels, &replaced](Span value) {
    if (levels.empty() || !levels.back().object || !levels.back().named) return;
    Level& level = levels.back();
    level.named = false;
    const auto it = level.members.find(level.name);
    if (it == level.members.end()) {
      level.members.insert(level.name, value);
      return;
    }
    if (it->from >= 0) replaced.push_back(*it);
    *it = value;
  };
  int i = 0;
  while (i < size) {
    const char c = p[i];
    if (isBlank(c) || c == ':') {
      ++i;
    } else if (c == ',') {
      if (!levels.empty() && levels.back().object) {
        levels.back().wantName = true;
        levels.back().named = false;
      }
      ++i;
    } else if (c == '"') {
      bool escaped = false;
      const int end = stringEnd(p, size, i, &escaped);
      if (end < 0) return replaced;
      if (!levels.empty() && levels.back().object && levels.back().wantName) {
        Level& level = levels.back();
        if (!nameOf(text, i, end, escaped, &level.name)) return replaced;
        level.wantName = false;
        level.named = true;
      } else {
        member({});
      }
      i = end;
    } else if (c == '{' || c == '[') {
      if (int(levels.size()) >= kDeepest) return replaced;
      Level level;
      level.object = c == '{';
      level.from = i;
      level.wantName = level.object;
      levels.push_back(std::move(level));
      ++i;
    } else if (c == '}' || c == ']') {
      if (levels.empty() || levels.back().object != (c == '}')) return replaced;
      const int from = levels.back().from;
      levels.pop_back();
      ++i;
      member({from, i});
    } else {
      while (i < size && !endsValue(p[i])) ++i;
      member({});
    }
  }
  return replaced;
}

}  // namespace

QJsonDocument readJson(const QByteArray& text, QJsonParseError* error) {
  const std::vector<Span> replaced = replacedContainers(text);
  if (replaced.empty()) return QJsonDocument::fromJson(text, error);
  QByteArray blanked = text;
  for (const Span& span : replaced) {
    // Only a part Qt reads without error alone reads so in its place; another keeps Qt's error.
    // Its own repeated members are blanked already, so that this reading leaks nothing either.
    QJsonParseError partError{};
    QJsonDocument::fromJson(blanked.mid(span.from, span.to - span.from), &partError);
    if (partError.error != QJsonParseError::NoError) continue;
    blanked[span.from] = '0';
    for (int i = span.from + 1; i < span.to; ++i) blanked[i] = ' ';
  }
  return QJsonDocument::fromJson(blanked, error);
}
