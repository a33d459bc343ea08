#include "Log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

const char* const kMessagePattern =
    "[%{time yyyyMMdd h:mm:ss.zzz} %{type} %{file} %{line} %{function}] %{message}";

namespace {

QMutex logLock;

QString typeText(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug");
    case QtInfoMsg: return QStringLiteral("Info");
    case QtWarningMsg: return QStringLiteral("Warning");
    case QtCriticalMsg: return QStringLiteral("Critical");
    case QtFatalMsg: return QStringLiteral("Fatal");
  }
  return {};
}

}  // namespace

QString logLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QLocale english(QLocale::English);
  return QLatin1Char('[') +
         english.toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd h:mm:ss.zzz")) +
         QLatin1Char(' ') + typeText(type) + QLatin1Char(' ') +
         QString::fromUtf8(context.file != nullptr ? context.file : "") + QLatin1Char(' ') +
         QString::number(context.line) + QStringLiteral("] :") + message;
}

QString logFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // The base directory specification ignores a relative path.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/Orvanet/log");
}

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The folder, made when missing; the log's own folders are the user's alone.
bool makeLogFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  const QString product = QFileInfo(folder).path();
  const bool hadProduct = QFileInfo(product).isDir();
  if (!QDir().mkpath(folder)) return false;
  if (!hadProduct) QFile::setPermissions(product, kOwnerOnlyFolder);
  QFile::setPermissions(folder, kOwnerOnlyFolder);
  return true;
}

}  // namespace

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString folder = logFolder();
  const bool haveFolder = makeLogFolder(folder);
  const QString path = folder + QStringLiteral("/log") +
                       QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("yyyyMMdd")) +
                       QStringLiteral(".txt");
  const QString line = logLine(type, context, message);
  if (haveFolder) {
    QMutexLocker locked(&logLock);
    QFile file(path);
    const bool fresh = !file.exists();
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      if (fresh) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      file.write(line.toUtf8() + "\r\n");
      file.flush();
    }
  }
  // The echo does not depend on the file: a log that cannot be written still shows on the console.
  const QByteArray echo = line.toLocal8Bit() + '\n';
  std::fwrite(echo.constData(), 1, size_t(echo.size()), stderr);
}
