#include "controller/logic/answerparse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <memory>
#include <utility>
#include <vector>

#include "controller/logic/jsonread.h"
#include "controller/logic/parallelmap.h"

namespace {

// Qt's reader refuses texts nested deeper than 1024; a line parsed apart stands two levels
// higher than in the whole, so a deep one is left to the whole parse.
constexpr int kDeepestLine = 1000;

// A walk over the text's structure only: where strings, containers and other values end. What
// the parts hold is left to Qt's reader, which reads every byte of the text but the separators
// checked here.
class Walk {
 public:
  Walk(const char* at, const char* end) : at_(at), end_(end) {}

  const char* at() const { return at_; }
  bool atEnd() const { return at_ == end_; }
  bool is(char c) const { return at_ != end_ && *at_ == c; }
  void step() { ++at_; }
  void blanks() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }
  // At a '"': past the string's end; escaped tells whether it held a backslash.
  bool string(bool* escaped = nullptr) {
    ++at_;
    while (at_ != end_) {
      const char c = *at_;
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        if (escaped != nullptr) *escaped = true;
        if (end_ - at_ < 2) return false;
        at_ += 2;
        continue;
      }
      ++at_;
    }
    return false;
  }
  // Past one value; depth tells how deep its containers went.
  bool value(int* depth = nullptr) {
    if (at_ == end_) return false;
    if (*at_ == '"') return string();
    if (*at_ != '{' && *at_ != '[') {
      const char* const from = at_;
      while (at_ != end_ && *at_ != ',' && *at_ != '}' && *at_ != ']' && *at_ != ' ' &&
             *at_ != '\t' && *at_ != '\n' && *at_ != '\r')
        ++at_;
      return at_ != from;
    }
    int open = 0;
    int deepest = 0;
    while (at_ != end_) {
      const char c = *at_;
      if (c == '"') {
        if (!string()) return false;
        continue;
      }
      ++at_;
      if (c == '{' || c == '[') {
        deepest = std::max(deepest, ++open);
      } else if ((c == '}' || c == ']') && --open == 0) {
        if (depth != nullptr) *depth = deepest;
        return true;
      }
    }
    return false;
  }

 private:
  const char* at_;
  const char* end_;
};

struct Lines {
  std::vector<std::pair<int, int>> spans;  // offset and size of each line's text
  int arrayFrom = -1;                      // the array's text: [arrayFrom, arrayTo)
  int arrayTo = -1;
};

// The lines' places in the text, or nothing when the text is not plainly of that shape.
std::optional<Lines> findLines(const QByteArray& text, const QByteArray& key) {
  const char* const begin = text.constData();
  Walk walk(begin, begin + text.size());
  Lines lines;
  walk.blanks();
  if (!walk.is('{')) return std::nullopt;
  walk.step();
  walk.blanks();
  if (walk.is('}')) return std::nullopt;
  for (;;) {
    walk.blanks();
    if (!walk.is('"')) return std::nullopt;
    const char* const keyFrom = walk.at() + 1;
    bool escaped = false;
    if (!walk.string(&escaped) || escaped) return std::nullopt;  // an escaped key might be it
    const bool isKey = QByteArray::fromRawData(keyFrom, int(walk.at() - 1 - keyFrom)) == key;
    walk.blanks();
    if (!walk.is(':')) return std::nullopt;
    walk.step();
    walk.blanks();
    if (isKey) {
      if (lines.arrayFrom >= 0 || !walk.is('[')) return std::nullopt;
      lines.arrayFrom = int(walk.at() - begin);
      walk.step();
      walk.blanks();
      if (walk.is(']')) {
        walk.step();
      } else {
        for (;;) {
          walk.blanks();
          if (!walk.is('{')) return std::nullopt;
          const char* const from = walk.at();
          int depth = 0;
          if (!walk.value(&depth) || depth > kDeepestLine) return std::nullopt;
          lines.spans.emplace_back(int(from - begin), int(walk.at() - from));
          walk.blanks();
          if (walk.is(']')) {
            walk.step();
            break;
          }
          if (!walk.is(',')) return std::nullopt;
          walk.step();
        }
      }
      lines.arrayTo = int(walk.at() - begin);
    } else if (!walk.value()) {
      return std::nullopt;
    }
    walk.blanks();
    if (walk.is('}')) break;
    if (!walk.is(',')) return std::nullopt;
    walk.step();
  }
  walk.step();
  walk.blanks();
  if (!walk.atEnd() || lines.arrayFrom < 0) return std::nullopt;
  return lines;
}

std::optional<QJsonObject> objectOf(const QByteArray& text) {
  QJsonParseError error{};
  const QJsonDocument document = readJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace

std::optional<QJsonObject> parseLinesApart(const QByteArray& text, const QString& arrayKey) {
  std::optional<Lines> found = findLines(text, arrayKey.toUtf8());
  if (!found) return std::nullopt;
  // The rest of the answer with an empty array in the lines' place.
  std::optional<QJsonObject> answer =
      objectOf(text.left(found->arrayFrom) + "[]" + text.mid(found->arrayTo));
  if (!answer) return std::nullopt;
  auto spans = std::make_shared<const std::vector<std::pair<int, int>>>(std::move(found->spans));
  const std::vector<std::optional<QJsonObject>> lines = mapInParallel<std::optional<QJsonObject>>(
      int(spans->size()), [text, spans](int i) {
        const auto [from, size] = (*spans)[std::size_t(i)];
        return objectOf(text.mid(from, size));
      });
  QJsonArray array;
  for (const std::optional<QJsonObject>& line : lines) {
    if (!line) return std::nullopt;
    array.append(*line);
  }
  answer->insert(arrayKey, array);
  return answer;
}
