#pragma once
// The controller's four timers, made at construction and started with the engine, and the one
// clock every feature reads the time from (through `Controller::nowSecs`); a test sets its own.
#include <QDateTime>
#include <QtGlobal>
#include <functional>

class QTimer;

struct Timers {
  QTimer* timer4LocalEvent = nullptr;
  QTimer* timer4AreaList = nullptr;
  QTimer* timer4ServicStatue = nullptr;
  QTimer* timer4TodayList = nullptr;
  // Unix seconds.
  std::function<qint64()> clock = &QDateTime::currentSecsSinceEpoch;
};
