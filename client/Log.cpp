#include "Log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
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

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QDir here;
  if (!here.exists(QStringLiteral("log"))) here.mkdir(QStringLiteral("log"));
  const QString path = QStringLiteral("log/log") +
                       QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("yyyyMMdd")) +
                       QStringLiteral(".txt");
  const QString line = logLine(type, context, message);
  {
    QMutexLocker locked(&logLock);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line.toUtf8() + "\r\n");
    file.flush();
  }
  const QByteArray echo = line.toLocal8Bit() + '\n';
  std::fwrite(echo.constData(), 1, size_t(echo.size()), stderr);
}
