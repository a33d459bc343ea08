// The application proxy's program list: a program added by its file (an executable, or the
// program a desktop entry starts), its icon for the page, and the list file.
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include "ProcessInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/desktopentry.h"
#include "controller/logic/wholefile.h"

namespace {

// Side length in pixels, used both for asking the icon for a pixmap and for the canvas it is drawn
// on.
const int kIconSize = 28;

// Tries the sources from the most specific to the most general: the desktop entry's icon, a theme
// icon named after the program, the generic executable icon, and last the picture built into the
// client. An entry's icon may be an absolute file path or a theme name, which are loaded
// differently.
QIcon iconFor(const QString& iconValue, const QString& programName) {
  // Without a desktop theme (no desktop session) the fallback theme every desktop has.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  QIcon icon;
  if (!iconValue.isEmpty())
    icon = QFileInfo(iconValue).isAbsolute() ? QIcon(iconValue) : QIcon::fromTheme(iconValue);
  // A QIcon made from a file path is not null even if the file cannot be loaded, so the pixmap has
  // to be tested as well.
  if (icon.isNull() || icon.pixmap(kIconSize, kIconSize).isNull()) icon = QIcon::fromTheme(programName);
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  if (icon.isNull()) icon = QIcon(QStringLiteral(":/image/icon_program.png"));
  return icon;
}

// The icon at exactly 28 by 28 pixels, centred on transparency; a plain tile where there is none.
QByteArray iconPng(const QIcon& icon) {
  QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so without this fill the margins around a smaller icon
  // would show garbage.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage drawn = icon.pixmap(kIconSize, kIconSize).toImage();
  if (drawn.isNull()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x16, 0x6e, 0xff));
    // The tile is 24 by 24 pixels, which leaves a margin of 2 on each side.
    painter.drawRoundedRect(QRectF(2, 2, kIconSize - 4, kIconSize - 4), 5, 5);
  } else {
    // Keeps the proportions, so one side may stay short: a 16 by 8 picture becomes 28 by 14 and is
    // drawn at (0, 7).
    const QImage scaled = drawn.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((kIconSize - scaled.width()) / 2, (kIconSize - scaled.height()) / 2, scaled);
  }
  // Ends the painting before the image is read for saving.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

void Controller::addPrograme(const QString& name) {
  qDebug() << "addPrograme:" << name;
  const QUrl url(name);
  // The name has to be a file URL. A bare path such as /usr/bin/app has no scheme, gives an empty
  // path and is turned away below.
  const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
  const QFileInfo file(path);
  qDebug() << "absoluteFilePath:" << file.absoluteFilePath() << "absolutePath:" << file.absolutePath()
           << "baseName:" << file.baseName() << "bundleName:" << file.bundleName()
           << "canonicalFilePath:" << file.canonicalFilePath() << "canonicalPath:" << file.canonicalPath()
           << "completeBaseName:" << file.completeBaseName() << "completeSuffix:" << file.completeSuffix()
           << "fileName:" << file.fileName() << "filePath:" << file.filePath() << "path:" << file.path()
           << "suffix:" << file.suffix() << "symLinkTarget:" << file.symLinkTarget() << "size:" << file.size();
  if (path.isEmpty() || !file.isAbsolute() || !file.isFile()) return;

  QString program;
  QString iconValue;
  if (file.suffix() == QLatin1String("desktop")) {
    // The desktop entry stands for the program it starts, as a shortcut does.
    const DesktopEntry entry = readDesktopEntry(path);
    // The entry's Exec value is first reduced to its program, then resolved to a path. An empty
    // result ends the method below, as does a file that is not executable.
    program = resolveProgram(execProgram(entry.exec));
    iconValue = entry.icon;
  } else if (file.isExecutable()) {
    program = file.absoluteFilePath();
  }
  if (program.isEmpty()) return;

  const QFileInfo programFile(program);
  const QString programName = programFile.fileName();
  // The file name alone identifies a program, because the driver's ADD and DELETE commands carry
  // nothing else. With /usr/bin/app listed, /opt/app is therefore not added.
  for (QObject* object : qAsConst(programProxy.processInfoList))
    if (qobject_cast<ProcessInfo*>(object)->getName() == programName) return;

  const QString imageFolder = files.cacheFilePath + QStringLiteral("/program_image");
  const QString imagePath = imageFolder + QLatin1Char('/') + programFile.baseName() + QStringLiteral(".png");
  QString error;
  // A failed icon save is logged and the program is added all the same. If the folder cannot be
  // made, writeWholeFile is not called and the logged error is empty.
  if (!ensureDirExists(imageFolder) ||
      !writeWholeFile(imagePath, iconPng(iconFor(iconValue, programFile.baseName())), &error))
    qDebug() << "program icon not saved:" << error;

  auto* entry = new ProcessInfo();
  entry->setId(int(programProxy.processInfoList.size()));
  entry->setName(programName);
  entry->setPath(program);
  entry->setParm(QString());
  entry->setImage(QUrl::fromLocalFile(imagePath));
  // The list keeps the entry until delPrograme takes it out. The name list is changed alongside it
  // in both methods, and the two must stay in step.
  programProxy.processInfoList.append(entry);
  programProxy.processNameList.append(programName);
  saveProgramList(UserInfo::getInstance()->userName + QStringLiteral("_progameList.json"));
  // The result is not needed: if no driver is running, the next start passes the names of the
  // whole list.
  sendDriverCommand(QStringLiteral("ADD ") + programName);
}
