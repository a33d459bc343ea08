#pragma once
// main() for the client's Qt Test programs: each run gets its own temporary HOME,
// XDG_RUNTIME_DIR and working folder, so that the per-user folders, the single-instance lock and
// the log folder of one test never meet another's.
#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QRecursiveMutex>
#include <QTest>

#include <stdlib.h>
#include <unistd.h>

namespace testenv {

inline QString prepareHome() {
  char pattern[] = "/tmp/orv-client-test-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (dir == nullptr) ::abort();
  const QString home = QString::fromLocal8Bit(dir);
  QDir(home).mkpath(QStringLiteral("run"));
  QFile::setPermissions(home + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", dir);
  qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
  QDir::setCurrent(home);
  return home;
}

// Runs a test object with its messages handed to Qt Test one at a time. Qt Test's loggers are
// not thread-safe: a message from another thread (the list writer, a pool job) that meets one
// from the test's own thread can drop one of them from the junit results, and its element is
// then never freed. Qt Test's logging also ends under the lock, so a message that comes after
// it goes to the handler from before the run.
class SerialTestLog {
 public:
  static int run(QObject* test, int argc, char** argv) {
    before_ = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before_);
    QTest::qInit(test, argc, argv);
    target_ = qInstallMessageHandler(&SerialTestLog::log);
    const int status = QTest::qRun();
    const QMutexLocker lock(&mutex_);
    QTest::qCleanup();
    target_ = before_;
    qInstallMessageHandler(before_);
    return status;
  }

 private:
  static void log(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QMutexLocker lock(&mutex_);
    target_(type, context, text);
  }
  static inline QRecursiveMutex mutex_;
  static inline QtMessageHandler before_ = nullptr;
  static inline QtMessageHandler target_ = nullptr;
};

}  // namespace testenv

#define ORV_QTEST_MAIN(TestClass)                              \
  int main(int argc, char** argv) {                            \
    const QString home = testenv::prepareHome();               \
    QApplication::setOrganizationName("Orvanet");              \
    int status = 0;                                            \
    {                                                          \
      QApplication app(argc, argv);                            \
      TestClass test;                                          \
      status = testenv::SerialTestLog::run(&test, argc, argv); \
    }                                                          \
    QDir(home).removeRecursively();                            \
    return status;                                             \
  }
