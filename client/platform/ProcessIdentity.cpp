/*
 * Reads /proc to tell a process from a later one that was given the same id: the pair of id and
 * start time is taken once and compared with a fresh reading when the process is asked about
 * again. The pair can be stored in a file and read back, then handed to the liveness check or to
 * the loop that ends the process. Failed reads come out as a null identity, an empty set or false,
 * so a caller cannot tell them from a process that is gone. Nothing is kept in memory between
 * calls.
 */
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cerrno>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Processes.h"
#include "platform/RuntimeFolder.h"

namespace platform {
namespace {

// The fields of /proc/<pid>/stat after the program name, which may itself hold blanks and
// parentheses; empty when the process does not exist.
QList<QByteArray> statFields(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  // The name may hold a ')' itself, so only the last one ends it: "7 (a) b) S 1" gives the fields
  // S and 1.
  const int close = text.lastIndexOf(')');
  if (close < 0) return {};
  return text.mid(close + 1).simplified().split(' ');
}

// The sockets the process holds, by inode.
QSet<QByteArray> socketInodes(qint64 pid) {
  QSet<QByteArray> inodes;
  const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    char buffer[64];
    const ssize_t length =
        ::readlink(QFile::encodeName(folder + QLatin1Char('/') + entry).constData(), buffer, sizeof buffer);
    // A descriptor closed since the listing fails here and is passed over. readlink() adds no
    // terminating zero, so the length goes into the byte array.
    if (length <= 0) continue;
    const QByteArray target(buffer, int(length));
    // For "socket:[4711]", 13 characters long, mid(8, 4) leaves 4711.
    if (target.startsWith("socket:[") && target.endsWith(']')) inodes.insert(target.mid(8, target.size() - 9));
  }
  return inodes;
}

QString programOf(qint64 pid) {
  // A program file deleted since the start has a link target that names no file; its canonical
  // path is empty and so matches no wanted program.
  const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  return target.isEmpty() ? QString() : QFileInfo(target).canonicalFilePath();
}

}  // namespace

ProcessIdentity identifyProcess(qint64 pid) {
  // kill() takes 0 and negative ids as process groups or as every process it may signal, and 1 is
  // init, so none of them may become an identity.
  if (pid <= 1) return {};
  const QList<QByteArray> fields = statFields(pid);
  // Field 3 (the state) comes first here, field 22 (the start time) at 19.
  if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X") return {};
  bool ok = false;
  const quint64 start = fields.at(19).toULongLong(&ok);
  if (!ok || start == 0) return {};
  return {pid, start};
}

bool isRunning(const ProcessIdentity& process) {
  // The null check comes first because an ended process also reads as null, and two null
  // identities compare equal.
  return !process.isNull() && identifyProcess(process.pid) == process;
}

bool writeIdentityFile(const QString& exeName, const ProcessIdentity& process) {
  QFile file(pidFilePath(exeName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return file.write(QByteArray::number(process.pid) + ' ' + QByteArray::number(process.startTime) +
                    '\n') > 0;
}

ProcessIdentity readIdentityFile(const QString& exeName) {
  QFile file(pidFilePath(exeName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> fields = file.read(64).simplified().split(' ');
  // The file shares its path with writePidFile(), which stores the id alone; that gives one field
  // and so a null identity, since an id without a start time proves nothing.
  if (fields.size() != 2) return {};
  bool pidOk = false;
  bool startOk = false;
  ProcessIdentity process{fields.at(0).toLongLong(&pidOk), fields.at(1).toULongLong(&startOk)};
  return pidOk && startOk ? process : ProcessIdentity{};
}

bool endProcess(const ProcessIdentity& process, int graceMs, int waitMs) {
  if (!isRunning(process)) return true;
  // Between the check and the signal the id cannot go to another process: that takes the
  // process's end and a reaping, and the check right before keeps the window to a few
  // microseconds; the start time is checked again before the kill.
  ::kill(pid_t(process.pid), SIGTERM);
  QElapsedTimer clock;
  clock.start();
  bool killed = false;
  // A zombie already counts as ended, so the loop does not depend on the parent reaping it. With
  // the defaults, SIGKILL goes out once after about 500 ms and the wait is given up after about
  // 2500 ms.
  while (isRunning(process)) {
    if (!killed && clock.elapsed() >= graceMs) {
      ::kill(pid_t(process.pid), SIGKILL);
      killed = true;
    }
    if (clock.elapsed() >= graceMs + waitMs) return false;
    QThread::msleep(10);
  }
  return true;
}

bool holdsLoopbackUdpPort(qint64 pid, quint16 port) {
  if (pid <= 1 || port == 0) return false;
  QFile table(QStringLiteral("/proc/net/udp"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  const QSet<QByteArray> inodes = socketInodes(pid);
  if (inodes.isEmpty()) return false;
  // The table prints ports as at least four uppercase hex digits: 53 is looked for as 0035, 8080
  // as 1F90.
  const QByteArray portHex = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  table.readLine();  // the heading
  while (!table.atEnd()) {
    const QList<QByteArray> fields = table.readLine().simplified().split(' ');
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
    if (fields.size() < 10) continue;
    const QList<QByteArray> local = fields.at(1).split(':');
    if (local.size() != 2 || local.at(1) != portHex) continue;
    if (local.at(0) != "0100007F" && local.at(0) != "00000000") continue;
    if (inodes.contains(fields.at(9))) return true;
  }
  return false;
}

QList<ProcessIdentity> processesOfProgram(const QString& programPath) {
  QList<ProcessIdentity> found;
  const QString wanted = QFileInfo(programPath).canonicalFilePath();
  if (wanted.isEmpty()) return found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok || pid <= 1 || pid == qint64(::getpid())) continue;
    struct stat info {};
    // A process that ended since the listing fails the stat() and is skipped like another user's.
    if (::stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &info) != 0 ||
        info.st_uid != ::getuid())
      continue;
    if (programOf(pid) != wanted) continue;
    const ProcessIdentity process = identifyProcess(pid);
    // The process may end after its program was compared; its identity is then null and stays out
    // of the list.
    if (!process.isNull()) found << process;
  }
  return found;
}

}  // namespace platform
