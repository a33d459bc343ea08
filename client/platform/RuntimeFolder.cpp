/*
 * Picks the per-user folder from the environment or the user id, creates it when absent and sets
 * its mode to owner-only at each call.
 */
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString privateRuntimeFolder() {
  const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString folder = base.isEmpty() ? QStringLiteral("/tmp/orvanet-%1").arg(getuid())
                                        : base + QStringLiteral("/orvanet");
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

}  // namespace platform
