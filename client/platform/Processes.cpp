#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>

#include <signal.h>

#include "platform/RuntimeFolder.h"

namespace platform {
namespace {

QString baseName(const QString& exeName) {
  return exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? exeName.chopped(4) : exeName;
}

// The program file a process runs. A program replaced on disk since it started (an update of
// the client's folder) shows as "<path> (deleted)"; it is still that program.
QString runningProgram(pid_t pid) {
  QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  if (target.isEmpty()) return {};
  const QLatin1String deleted(" (deleted)");
  if (target.endsWith(deleted)) return QDir::cleanPath(target.chopped(deleted.size()));
  return QFileInfo(target).canonicalFilePath();
}

bool isAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Ended as far as its files go: reaped, or a zombie. A dying process lets go of its program
// (the exe link) before it closes its files, so a killed engine's listeners can still be open
// while its exe link is already gone; a zombie has closed every one of them.
bool hasEnded(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const int nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0 || nameEnd + 2 >= line.size()) return true;
  const char state = line.at(nameEnd + 2);
  return state == 'Z' || state == 'X';
}

}  // namespace

QString siblingProgramPath(const QString& programDir, const QString& exeName) {
  return programDir + QLatin1Char('/') + baseName(exeName);
}

QString pidFilePath(const QString& exeName) {
  return privateRuntimeFolder() + QLatin1Char('/') + baseName(exeName) + QStringLiteral(".pid");
}

bool writePidFile(const QString& exeName, qint64 pid) {
  QFile file(pidFilePath(exeName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(QByteArray::number(pid) + '\n') > 0;
}

void removePidFile(const QString& exeName) { QFile::remove(pidFilePath(exeName)); }

int killLeftover(const QString& exeName, const QString& programPath) {
  QFile file(pidFilePath(exeName));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  bool ok = false;
  const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
  file.close();
  const QString expected = QFileInfo(programPath).canonicalFilePath();
  if (!ok || pid <= 1 || expected.isEmpty() || runningProgram(pid_t(pid)) != expected) {
    file.remove();
    return 1;
  }
  if (::kill(pid_t(pid), SIGKILL) != 0) return errno == ESRCH ? (file.remove(), 1) : 2;
  // The new engine binds the same ports: wait (up to 2 s) until the old one's are closed.
  for (int i = 0; i < 200 && !hasEnded(pid_t(pid)); ++i) QThread::msleep(10);
  file.remove();
  return 0;
}

qint64 runningPid(const QString& exeName, const QString& programPath) {
  QFile file(pidFilePath(exeName));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  const qint64 pid = file.readAll().trimmed().toLongLong(&ok);
  const QString expected = QFileInfo(programPath).canonicalFilePath();
  if (!ok || pid <= 1 || expected.isEmpty() || runningProgram(pid_t(pid)) != expected) return 0;
  return pid;
}

bool startDetachedProgram(const QString& programPath, const QStringList& arguments, qint64* pid) {
  const QFileInfo program(programPath);
  if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) return false;
  return QProcess::startDetached(program.absoluteFilePath(), arguments, QString(), pid);
}

bool startDetachedProgram(const QString& programPath, const QStringList& arguments,
                          const QProcessEnvironment& environment, qint64* pid) {
  const QFileInfo program(programPath);
  if (!program.isAbsolute() || !program.isFile() || !program.isExecutable()) return false;
  QProcess process;
  process.setProgram(program.absoluteFilePath());
  process.setArguments(arguments);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  return process.startDetached(pid);
}

bool processAlive(qint64 pid) { return pid > 1 && isAlive(pid_t(pid)); }

QString commandOutput(const QString& command, int timeoutMs) {
  QStringList parts = QProcess::splitCommand(command);
  if (parts.isEmpty()) return {};
  QProcess process;
  process.setProgram(parts.takeFirst());
  process.setArguments(parts);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(timeoutMs)) return {};
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

}  // namespace platform
