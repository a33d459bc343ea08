#include "platform/Browser.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool openWithDesktop(const QString& target) {
  if (target.isEmpty()) return false;
  QProcess opener;
  opener.setProgram(QStringLiteral("xdg-open"));
  opener.setArguments(QStringList{target});
  opener.setStandardInputFile(QProcess::nullDevice());
  opener.setStandardOutputFile(QProcess::nullDevice());
  opener.setStandardErrorFile(QProcess::nullDevice());
  return opener.startDetached();
}

}  // namespace platform
