/*
 * Fills the line before moving it, and without a parent, since moveToThread refuses objects that
 * have one.
 */
#include "controller/state/MadeLine.h"

#include <QThread>

LinePtr makeLineFor(const ProxyServerValues& values, QThread* thread) {
  auto* line = new ProxyServerInfo(nullptr);
  line->initValues(values);
  line->moveToThread(thread);
  return adoptLine(line);
}
