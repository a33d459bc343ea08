#pragma once
// The controller's four timers; made at construction, started with the engine.
class QTimer;

struct Timers {
  QTimer* timer4LocalEvent = nullptr;
  QTimer* timer4AreaList = nullptr;
  QTimer* timer4ServicStatue = nullptr;
  QTimer* timer4TodayList = nullptr;
};
