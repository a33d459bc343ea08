#pragma once
// The controller's four timers; made at construction, started with the engine. The turns read
// the time through the controller's clock, which tests may shift.
#include <QtGlobal>

class QTimer;

struct Timers {
  QTimer* timer4LocalEvent = nullptr;
  QTimer* timer4AreaList = nullptr;
  QTimer* timer4ServicStatue = nullptr;
  QTimer* timer4TodayList = nullptr;
  // Added to the system's time by the controller's clock (seconds).
  qint64 clockShiftSecs = 0;
};
