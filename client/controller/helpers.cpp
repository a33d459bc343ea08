/*
 * Stateless helpers for files, ports and object lists. Port searches take the ports currently held
 * on the machine and look for a gap, raising low ranges first. Nothing is reserved, so another
 * program can still take a port before it is bound.
 */
#include "controller/helpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "controller/logic/enginecontrol.h"
#include "platform/Ports.h"

QString fileMd5Hex(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

bool ensureDirExists(const QString& path) {
  return QDir(path).exists() || QDir().mkpath(path);
}

void removeDirRecursively(const QString& path) {
  QDir dir(path);
  if (!dir.exists()) return;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  // Hidden and system entries must be listed too, since a folder that still holds one cannot be
  // removed at the end.
  for (const QFileInfo& entry : entries) {
    // A link to a folder is removed as a link; following it would delete files outside the tree.
    if (entry.isDir() && !entry.isSymLink())
      removeDirRecursively(entry.absoluteFilePath());
    else
      QFile::remove(entry.absoluteFilePath());
  }
  dir.rmdir(dir.absolutePath());
}

namespace {

int firstFree(int low, int high, platform::Transport transport) {
  // The upper bound decides for both ends: 200 to 300 is raised as a whole, 2000 to 3000 is
  // searched as given.
  const int offset = high <= 1024 ? platform::kUnprivilegedPortOffset : 0;
  return platform::firstFreePort(low + offset, high + offset, platform::heldPorts(transport));
}

}  // namespace

int firstFreeUdpPort(int low, int high) { return firstFree(low, high, platform::Transport::udp); }

int firstFreeTcpPort(int low, int high) { return firstFree(low, high, platform::Transport::tcp); }

EnginePorts chooseEnginePorts() {
  return distinctEnginePorts(platform::heldPorts(platform::Transport::tcp), 200, 300, 1000,
                             platform::kUnprivilegedPortOffset);
}

QString appConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void releaseAll(QList<QObject*>& list) {
  // A list may name one object twice; it is released once.
  QSet<QObject*> seen;
  for (QObject* object : qAsConst(list))
    if (object != nullptr && !seen.contains(object)) {
      seen.insert(object);
      object->deleteLater();
    }
  list.clear();
}
