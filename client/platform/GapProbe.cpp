#include "platform/GapProbe.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <ctime>

namespace platform {

namespace {

qint64 cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

void startGapProbe() {
  const QString path = qEnvironmentVariable("ORV_GAP_PROBE");
  if (path.isEmpty()) return;
  auto* out = new QFile(path, qApp);
  if (!out->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  out->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const auto write = [out](const QByteArray& line) { out->write(line + '\n'); };
  auto* timer = new QTimer(qApp);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(1);
  auto* clock = new QElapsedTimer;
  clock->start();
  auto* hooked = new QList<QPointer<QQuickWindow>>;
  // The frames' synchronising, rendering and swapping since the last tick (the render loop is the
  // basic one, on this thread), in µs: the part of a gap that is the scene graph's drawing.
  auto* rendered = new qint64(0);
  auto* frameClock = new QElapsedTimer;
  QObject::connect(timer, &QTimer::timeout, qApp, [=] {
    const qint64 gap = clock->restart();
    if (gap >= 20)
      write("gap " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + QByteArray::number(gap) +
            ' ' + QByteArray::number(*rendered / 1000));
    *rendered = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      auto* quick = qobject_cast<QQuickWindow*>(window);
      if (quick == nullptr || hooked->contains(quick)) continue;
      hooked->append(quick);
      QObject::connect(quick, &QQuickWindow::beforeSynchronizing, qApp, [=] { frameClock->start(); },
                       Qt::DirectConnection);
      QObject::connect(quick, &QQuickWindow::frameSwapped, qApp, [=] {
        if (frameClock->isValid()) *rendered += frameClock->nsecsElapsed() / 1000;
        frameClock->invalidate();
      }, Qt::DirectConnection);
      auto* first = new QMetaObject::Connection;
      *first = QObject::connect(quick, &QQuickWindow::frameSwapped, qApp, [=] {
        QObject::disconnect(*first);
        write("frame " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
              quick->title().toUtf8().toPercentEncoding());
        // Less noisy than the wall clock on a loaded machine: the work the first frame cost.
        write("cpu " + QByteArray::number(cpuMs(CLOCK_PROCESS_CPUTIME_ID)) + ' ' +
              QByteArray::number(cpuMs(CLOCK_THREAD_CPUTIME_ID)));
      });
    }
  });
  timer->start();
  // While "<file>.off" exists the timer rests, so that idle time is measured without it.
  auto* pause = new QTimer(qApp);
  pause->setInterval(1000);
  QObject::connect(pause, &QTimer::timeout, qApp, [=] {
    const bool off = QFile::exists(path + QStringLiteral(".off"));
    if (off == timer->isActive()) {
      if (off) timer->stop();
      else timer->start();
      clock->restart();
    }
  });
  pause->start();
}

}  // namespace platform
