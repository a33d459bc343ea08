#pragma once
// Where the main window opens: centred on the available area of its screen (the screen less its
// panels), and at the area's top-left corner in a direction in which the window does not fit, so
// that its header with the window buttons is always on screen.
#include <QPoint>
#include <QRect>
#include <QSize>

inline QPoint windowPlace(const QRect& available, const QSize& window) {
  const int x = available.x() + (available.width() > window.width() ? (available.width() - window.width()) / 2 : 0);
  const int y = available.y() + (available.height() > window.height() ? (available.height() - window.height()) / 2 : 0);
  return {x, y};
}
