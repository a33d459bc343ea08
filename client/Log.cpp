#include "Log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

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

void readLocalZoneOnce() {
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}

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

namespace {

// A message as the handler got it, its context's texts copied: those of a page's messages live
// only as long as the call.
struct AsideMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

const char* orNull(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

QByteArray formatted(const AsideMessage& message) {
  const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                   orNull(message.category));
  return qFormatLogMessage(message.type, context, message.text).toLocal8Bit() + '\n';
}

class AsideWriter {
 public:
  AsideWriter() : thread_([this] { run(); }) {}
  ~AsideWriter() {
    {
      std::lock_guard<std::mutex> locked(lock_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void put(AsideMessage&& message) {
    bool wasEmpty = false;
    {
      std::lock_guard<std::mutex> locked(lock_);
      wasEmpty = queue_.empty();
      queue_.push_back(std::move(message));
    }
    // Only an empty queue has the writer waiting: a wake-up per line would cost more than the line.
    if (wasEmpty) wake_.notify_one();
  }
  // Returns once every message put before is written.
  void drain() {
    std::unique_lock<std::mutex> locked(lock_);
    idle_.wait(locked, [this] { return queue_.empty() && !writing_; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> locked(lock_);
    for (;;) {
      wake_.wait(locked, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;  // done, and nothing left
      std::vector<AsideMessage> batch;
      batch.swap(queue_);
      writing_ = true;
      locked.unlock();
      QByteArray text;
      for (const AsideMessage& message : batch) text += formatted(message);
      std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
      locked.lock();
      writing_ = false;
      idle_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<AsideMessage> queue_;
  bool done_ = false;
  bool writing_ = false;
  std::thread thread_;  // last: it runs on the members above
};

}  // namespace

void writeLogAside(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static AsideWriter writer;
  AsideMessage aside{type,    QByteArray(context.file),     context.line,
                     QByteArray(context.function), QByteArray(context.category), message};
  if (type != QtFatalMsg) {
    writer.put(std::move(aside));
    return;
  }
  // The program ends after this handler: nothing may stay in the queue.
  writer.drain();
  const QByteArray line = formatted(aside);
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  std::fflush(stderr);
}
