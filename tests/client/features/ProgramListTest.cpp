// The application proxy's program list: programs added from desktop entries and executables
// in a temporary icon theme, the list file and icons they leave, and the browser-cache clearing
// that only the listed browsers' own caches and processes reach.
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "ProcessInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

// Adds files to the controller's program list as file URLs and checks the outcome in memory, in
// the enciphered list file, in the saved PNG icons and in which browser processes and caches
// survive. The slots run in declaration order on one shared controller and build on the list left
// by the earlier ones: the rows of addingPrograms() leave four programs, theListFileIconsAndIds()
// removes one and adds another, and the cache test adds two browsers. initTestCase() must come
// first, as it creates the files and sets the icon theme, PATH and user name.
Controller* controller() { return Controller::getInstance(); }
QString home() { return QDir::homePath(); }

// Missing parent folders are created first, and an existing file is replaced. A failed QVERIFY
// returns from this helper alone: the test is marked failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// One flat colour fills the image, so a single pixel later tells which icon was picked, even after
// scaling.
void writeIcon(const QString& path, QColor color, int size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(color);
  QVERIFY(image.save(path, "PNG"));
}

// Keeps the list's own order, which the tests compare as well.
QStringList programNames() {
  QStringList names;
  for (QObject* object : controller()->getProcessInfoList()) names << qobject_cast<ProcessInfo*>(object)->getName();
  return names;
}

// Returns the list's own object, not a copy, or null when no entry has the name.
ProcessInfo* program(const QString& name) {
  for (QObject* object : controller()->getProcessInfoList())
    if (qobject_cast<ProcessInfo*>(object)->getName() == name) return qobject_cast<ProcessInfo*>(object);
  return nullptr;
}

// A stand-in program: a copy of sleep under the given path.
QString standIn(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QFile::copy() does not overwrite, so a file left at the path has to go first.
  QFile::remove(path);
  QFile::copy(QStringLiteral("/bin/sleep"), path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

}  // namespace

class ProgramListTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void addingPrograms_data();
  void addingPrograms();
  void theListFileIconsAndIds();
  void browserCachesOfListedBrowsersOnly();
};

void ProgramListTest::initTestCase() {
  // The icon theme and the search path of this run only.
  const QString data = home() + QStringLiteral("/share");
  // Qt looks for theme icons in the directories index.theme names, so the PNGs below are found
  // only with this entry for 48x48/apps.
  writeFile(data + QStringLiteral("/icons/hicolor/index.theme"),
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
  writeIcon(data + QStringLiteral("/icons/hicolor/48x48/apps/orvtool.png"), Qt::red, 48);
  // Blue marks the generic icon, expected for programs that bring none of their own.
  writeIcon(data + QStringLiteral("/icons/hicolor/48x48/apps/application-x-executable.png"), Qt::blue, 48);
  qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
  // The offscreen platform has no desktop theme to read the search path from.
  QIcon::setThemeSearchPaths({data + QStringLiteral("/icons")});
  // The test's bin folder goes in front, so a bare command in an Exec line resolves there before
  // any system folder.
  qputenv("PATH", (home() + QStringLiteral("/bin:") + qEnvironmentVariable("PATH")).toLocal8Bit());
  writeFile(home() + QStringLiteral("/bin/orvtool"), "#!/bin/sh\nexit 0\n", true);
  writeFile(home() + QStringLiteral("/opt/My Tool"), "#!/bin/sh\nexit 0\n", true);
  writeIcon(home() + QStringLiteral("/art/green.png"), Qt::green, 64);
  // Icon[de] and the second group's Exec are decoys: the expected result, orvtool with the red
  // icon, comes from the plain Icon key and the main group's Exec. The %U must not end up in the
  // command.
  writeFile(home() + QStringLiteral("/apps/tool.desktop"),
            "[Desktop Entry]\nName=Tool\nIcon[de]=other\nExec=orvtool %U\nIcon=orvtool\n"
            "[Desktop Action New]\nExec=other\n");
  // The quotes keep the space inside the program path; what follows them, --new and %f, is not
  // part of it.
  writeFile(home() + QStringLiteral("/apps/abs.desktop"),
            "[Desktop Entry]\nExec=\"" + home().toUtf8() + "/opt/My Tool\" --new %f\nIcon=" + home().toUtf8() +
                "/art/green.png\n");
  writeFile(home() + QStringLiteral("/bin/orv%codes"), "#!/bin/sh\nexit 0\n", true);
  // In an Exec line %% stands for a literal percent sign and %i is a field code, so orv%%codes%i
  // gives the command orv%codes.
  writeFile(home() + QStringLiteral("/apps/codes.desktop"), "[Desktop Entry]\nExec=orv%%codes%i --x %F\n");
  writeFile(home() + QStringLiteral("/opt/script.sh"), "#!/bin/sh\nexit 0\n", true);
  writeFile(home() + QStringLiteral("/opt/plain.txt"), "text\n");
  writeFile(home() + QStringLiteral("/apps/X.DESKTOP"), "[Desktop Entry]\nExec=orvtool\n");
  // Same file name as bin/orvtool in another folder: the later row shows that the name, not the
  // path, decides whether a program is already listed.
  writeFile(home() + QStringLiteral("/other/orvtool"), "#!/bin/sh\nexit 0\n", true);
  // The user name becomes the prefix of the list file, read below as bob_progameList.json.
  UserInfo::getInstance()->userName = QStringLiteral("bob");
}

// Rows depend on their order, since the list is kept between them: "same name twice" is ignored
// only because the first row already added orvtool.
void ProgramListTest::addingPrograms_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("name");  // empty: ignored
  QTest::addColumn<QString>("path");
  QTest::addColumn<QColor>("icon");
  QTest::newRow("desktop entry, theme icon") << "apps/tool.desktop" << "orvtool" << "bin/orvtool" << QColor(Qt::red);
  QTest::newRow("desktop entry, icon path") << "apps/abs.desktop" << "My Tool" << "opt/My Tool" << QColor(Qt::green);
  QTest::newRow("desktop entry, field codes") << "apps/codes.desktop" << "orv%codes" << "bin/orv%codes"
                                              << QColor(Qt::blue);
  QTest::newRow("executable script") << "opt/script.sh" << "script.sh" << "opt/script.sh" << QColor(Qt::blue);
  QTest::newRow("plain file") << "opt/plain.txt" << "" << "" << QColor();
  QTest::newRow("upper-case suffix") << "apps/X.DESKTOP" << "" << "" << QColor();
  QTest::newRow("folder") << "opt" << "" << "" << QColor();
  QTest::newRow("same name twice") << "apps/tool.desktop" << "" << "" << QColor();
  QTest::newRow("same name, other folder") << "other/orvtool" << "" << "" << QColor();
  QTest::newRow("missing file") << "opt/missing" << "" << "" << QColor();
}

void ProgramListTest::addingPrograms() {
  QFETCH(QString, file);
  QFETCH(QString, name);
  QFETCH(QString, path);
  QFETCH(QColor, icon);
  Controller* c = controller();
  const QStringList before = programNames();
  c->addPrograme(QUrl::fromLocalFile(home() + QLatin1Char('/') + file).toString());
  if (name.isEmpty()) {
    // Ignored input must leave names and order as they were.
    QCOMPARE(programNames(), before);
    return;
  }
  // A new program goes to the end of the list, and processNameList has to follow in the same
  // order.
  QCOMPARE(programNames(), before + QStringList{name});
  QCOMPARE(c->programProxy.processNameList, programNames());
  const ProcessInfo* entry = program(name);
  QCOMPARE(entry->getPath(), home() + QLatin1Char('/') + path);
  // Arguments from the Exec line, such as --new or --x, are not kept as the entry's parameters.
  QCOMPARE(entry->getParm(), QString());
  // baseName() stops at the first dot, so script.sh has its icon in script.png.
  const QString png = c->files.cacheFilePath + QStringLiteral("/program_image/") + QFileInfo(name).baseName() +
                      QStringLiteral(".png");
  QCOMPARE(entry->getImage(), QUrl::fromLocalFile(png));
  const QImage image(png);
  QCOMPARE(image.size(), QSize(28, 28));
  // The middle of the 28 by 28 image, away from edges that scaling from 48 or 64 pixels could
  // blend.
  QCOMPARE(image.pixelColor(14, 14).rgb(), icon.rgb());
  // The mask 0x0077 covers the group and other bits, so the icon may be open to its owner only.
  QCOMPARE(QFile(png).permissions() & 0x0077, QFileDevice::Permissions());
}

void ProgramListTest::theListFileIconsAndIds() {
  Controller* c = controller();
  // Reads and deciphers the file anew at each call, so the checks see what was written to disk. A
  // file that cannot be opened gives an empty array, which the size check then reports.
  const auto stored = [c] {
    QFile file(c->files.cacheFilePath + QStringLiteral("/bob_progameList.json"));
    if (!file.open(QIODevice::ReadOnly)) return QJsonArray();
    return QJsonDocument::fromJson(c->files.payloadCipher.decrypt(file.readAll())).array();
  };
  QJsonArray programs = stored();
  QCOMPARE(programs.size(), 4);
  // Comparing whole objects also catches a key too many.
  QCOMPARE(programs.at(1).toObject(),
           (QJsonObject{{"id", 1},
                        {"image", QUrl::fromLocalFile(c->files.cacheFilePath + "/program_image/My Tool.png").toString()},
                        {"name", "My Tool"},
                        {"parm", ""},
                        {"path", home() + "/opt/My Tool"}}));
  // Ids are the list's size at the addition, not renumbered after a removal.
  c->delPrograme(QStringLiteral("My Tool"));
  writeFile(home() + QStringLiteral("/more/newtool"), "#!/bin/sh\n", true);
  c->addPrograme(QUrl::fromLocalFile(home() + QStringLiteral("/more/newtool")).toString());
  programs = stored();
  QStringList ids;
  for (const QJsonValue& value : programs)
    ids << value.toObject().value("name").toString() + ":" + QString::number(value.toObject().value("id").toInt());
  // Removing My Tool (id 1) leaves three entries, so newtool gets id 3, which script.sh already
  // has. An id therefore does not identify an entry; delPrograme() goes by name.
  QCOMPARE(ids, (QStringList{"orvtool:0", "orv%codes:2", "script.sh:3", "newtool:3"}));
}

void ProgramListTest::browserCachesOfListedBrowsersOnly() {
  Controller* c = controller();
  // Chrome's cache holds a link out of it; Firefox is not on the list.
  const QString chromeCache = home() + QStringLiteral("/.cache/google-chrome/Default/Cache");
  writeFile(chromeCache + QStringLiteral("/Cache_Data/data_0"), "cached");
  writeFile(home() + QStringLiteral("/keep/precious"), "mine");
  // Clearing the cache must remove this link without following it; the file behind it is checked
  // afterwards.
  QVERIFY(QFile::link(home() + QStringLiteral("/keep"), chromeCache + QStringLiteral("/outside")));
  const QString firefoxCache = home() + QStringLiteral("/.cache/mozilla/firefox/ab12.default-release/cache2");
  writeFile(firefoxCache + QStringLiteral("/entries/x"), "cached");
  // The listed browser runs; another program of the same name elsewhere runs too.
  const QString chrome = standIn(home() + QStringLiteral("/browsers/google-chrome"));
  // Only the folder differs from the listed browser, so ending processes by name alone would hit
  // this one too.
  const QString namesake = standIn(home() + QStringLiteral("/elsewhere/google-chrome"));
  // Firefox exists on disk from here on but is added to the list only after the first clearing, so
  // its cache must survive that one although all four flags are set.
  writeFile(home() + QStringLiteral("/browsers/firefox"), "#!/bin/sh\n", true);
  c->addPrograme(QUrl::fromLocalFile(chrome).toString());
  QVERIFY(program(QStringLiteral("google-chrome")));
  QProcess browser;
  QProcess other;
  // Sleeping 30 seconds, the process cannot end by itself within the 3 seconds allowed below; an
  // earlier end comes from the clearing.
  browser.start(chrome, {QStringLiteral("30")});
  other.start(namesake, {QStringLiteral("30")});
  QVERIFY(browser.waitForStarted() && other.waitForStarted());

  // Nothing but the call itself ends a browser: adding it to the list did not.
  QTest::qWait(100);
  QCOMPARE(browser.state(), QProcess::Running);
  QVERIFY(c->clearBrowserCache(true, true, true, true));
  QVERIFY(browser.waitForFinished(3000));
  QCOMPARE(other.state(), QProcess::Running);
  QVERIFY(!QFileInfo::exists(chromeCache));
  QVERIFY(QFileInfo::exists(home() + QStringLiteral("/keep/precious")));
  QVERIFY(QFileInfo::exists(firefoxCache + QStringLiteral("/entries/x")));

  // Listed now, Firefox's release profile is cleared; a cache reached through a link is not.
  c->addPrograme(QUrl::fromLocalFile(home() + QStringLiteral("/browsers/firefox")).toString());
  // Moves the profile with its cache out of the browser's folder; the link made next has a
  // matching profile name, so being a link is what spares it.
  QVERIFY(QFile::rename(home() + QStringLiteral("/.cache/mozilla/firefox/ab12.default-release"),
                        home() + QStringLiteral("/keep/profile-release")));
  QVERIFY(QFile::link(home() + QStringLiteral("/keep/profile-release"),
                      home() + QStringLiteral("/.cache/mozilla/firefox/cd34.default-release")));
  // A real folder whose name ends in -release without being a default-release: its cache2 goes,
  // while the profile folder itself stays.
  writeFile(home() + QStringLiteral("/.cache/mozilla/firefox/ef56.dev-release/cache2/y"), "cached");
  QVERIFY(c->clearBrowserCache(false, true, false, false));
  QVERIFY(QFileInfo::exists(home() + QStringLiteral("/keep/profile-release/cache2/entries/x")));
  QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/.cache/mozilla/firefox/ef56.dev-release/cache2")));
  QVERIFY(QFileInfo::exists(home() + QStringLiteral("/.cache/mozilla/firefox/ef56.dev-release")));
  other.kill();
  // Waits for the end, as destroying a QProcess that still runs draws a warning.
  other.waitForFinished();
}

ORV_QTEST_MAIN(ProgramListTest)
#include "ProgramListTest.moc"
