#include "controller/state/LineList.h"

#include <QQmlEngine>

LinePtr makeLine() {
  auto* line = new ProxyServerInfo(nullptr);
  // Set before any page sees the line: a parentless object handed to QML would otherwise be
  // taken into JavaScript ownership and collected while a list still holds it.
  QQmlEngine::setObjectOwnership(line, QQmlEngine::CppOwnership);
  return LinePtr(line, &QObject::deleteLater);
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
