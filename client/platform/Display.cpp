#include "platform/Display.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace platform {
namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QSize primaryMonitorSize() {
  const QDir drm(QStringLiteral("/sys/class/drm"));
  const QStringList connectors = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  static const QRegularExpression mode(QStringLiteral("^(\\d+)x(\\d+)"));
  for (const QString& name : connectors) {
    const QString folder = drm.filePath(name);
    if (readFile(folder + QStringLiteral("/status")).trimmed() != "connected") continue;
    const QString first = QString::fromLatin1(readFile(folder + QStringLiteral("/modes"))).section(QLatin1Char('\n'), 0, 0);
    const QRegularExpressionMatch match = mode.match(first);
    if (match.hasMatch()) return QSize(match.captured(1).toInt(), match.captured(2).toInt());
  }
  return {};
}

}  // namespace platform
