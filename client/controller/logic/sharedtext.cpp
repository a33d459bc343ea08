#include "controller/logic/sharedtext.h"

#include <QSet>

namespace {

// More distinct texts than this are no longer the kind that repeat; the set starts over.
constexpr int kMostTexts = 4096;

}  // namespace

QString sharedText(QString text) {
  if (text.isEmpty()) return text;
  thread_local QSet<QString> held;
  const auto found = held.constFind(text);
  if (found != held.constEnd()) return *found;
  if (held.size() >= kMostTexts) held.clear();
  held.insert(text);
  return text;
}
