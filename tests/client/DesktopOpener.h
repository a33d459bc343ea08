#pragma once
// A stub desktop opener for tests: an xdg-open put first on PATH that records each argument it is
// given, one a line, so a test sees what the client handed to the desktop (a page, a package)
// and nothing is opened. Each call is its own detached process, so a test that cares about the
// order waits for one opening before it causes the next.
//
//   DesktopOpener opener(home);            // before the client opens anything
//   QVERIFY(opener.ready());
//   c->jumpUrl(page);
//   QCOMPARE(opener.opened(1), QStringList{page});
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTest>

class DesktopOpener {
 public:
  // Writes the stub into folder/bin and puts that folder first on PATH.
  explicit DesktopOpener(const QString& folder) : log_(folder + QStringLiteral("/opened.log")) {
    const QString bin = folder + QStringLiteral("/bin");
    QFile stub(bin + QStringLiteral("/xdg-open"));
    ready_ = QDir().mkpath(bin) && stub.open(QIODevice::WriteOnly) &&
             stub.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                        log_.toLocal8Bit() + "'\n") > 0;
    stub.close();
    ready_ = ready_ && stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
  }

  bool ready() const { return ready_; }

  // Forgets what has been opened so far.
  void clear() const { QFile::remove(log_); }

  // Runs the event loop until count arguments have been recorded in all, or the time is up, and
  // gives all of them.
  QStringList opened(int count, int waitMs = 5000) const {
    QElapsedTimer waited;
    waited.start();
    QStringList lines;
    do {
      QTest::qWait(50);
      QFile file(log_);
      lines = file.open(QIODevice::ReadOnly)
                  ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                  : QStringList();
    } while (lines.size() < count && waited.elapsed() < waitMs);
    return lines;
  }

 private:
  QString log_;
  bool ready_ = false;
};
