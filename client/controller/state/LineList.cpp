#include "controller/state/LineList.h"

#include <QQmlEngine>

namespace {

// The open batch of this thread: how deep, and the object the lines let go of become children
// of (made with the first such line).
thread_local int batchDepth = 0;
thread_local QObject* batchHolder = nullptr;

void releaseLine(ProxyServerInfo* line) {
  if (batchDepth == 0 || line->parent() != nullptr) {
    line->deleteLater();
    return;
  }
  if (batchHolder == nullptr) batchHolder = new QObject;
  line->setParent(batchHolder);
}

}  // namespace

LineReleaseBatch::LineReleaseBatch() : outermost_(batchDepth++ == 0) {}

LineReleaseBatch::~LineReleaseBatch() {
  --batchDepth;
  if (!outermost_ || batchHolder == nullptr) return;
  // Posted here, in the frame that let go of the lines, as their own deletions would have been.
  batchHolder->deleteLater();
  batchHolder = nullptr;
}

LinePtr makeLine() { return adoptLine(new ProxyServerInfo(nullptr)); }

LinePtr makeLine(const ProxyServerValues& values) {
  auto* line = new ProxyServerInfo(nullptr);
  line->initValues(values);
  return adoptLine(line);
}

LinePtr adoptLine(ProxyServerInfo* line) {
  // Set before any page sees the line: a parentless object handed to QML would otherwise be
  // taken into JavaScript ownership and collected while a list still holds it.
  QQmlEngine::setObjectOwnership(line, QQmlEngine::CppOwnership);
  return LinePtr(line, &releaseLine);
}

int LineList::indexOf(const QObject* line) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (lines_.at(i).data() == line) return i;
  return -1;
}

LinePtr LineList::find(const QObject* line) const {
  const int index = indexOf(line);
  return index < 0 ? LinePtr() : lines_.at(index);
}

LinePtr LineList::firstWithIp(const QString& ip) const {
  for (const LinePtr& line : lines_)
    if (line->getIp() == ip) return line;
  return {};
}

QList<QObject*> LineList::view() const {
  QList<QObject*> view;
  view.reserve(lines_.size());
  for (const LinePtr& line : lines_) view.append(line.data());
  return view;
}
