#pragma once
// main() for the client's Qt Test programs: each run gets its own temporary HOME,
// XDG_RUNTIME_DIR and working folder, so that the per-user folders, the single-instance lock and
// the log folder of one test never meet another's.
#include <QApplication>
#include <QDir>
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

}  // namespace testenv

#define ORV_QTEST_MAIN(TestClass)                      \
  int main(int argc, char** argv) {                    \
    const QString home = testenv::prepareHome();       \
    QApplication::setOrganizationName("Orvanet");      \
    int status = 0;                                    \
    {                                                  \
      QApplication app(argc, argv);                    \
      TestClass test;                                  \
      status = QTest::qExec(&test, argc, argv);        \
    }                                                  \
    QDir(home).removeRecursively();                    \
    return status;                                     \
  }
