// The debug log handler: line format, the daily file in the user's state folder (never the
// working folder), and messages that cannot be written.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocale>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "Log.h"
#include "TestMain.h"

namespace {

// Drives the log functions directly and compares what lands on disk. The first tests cover the
// folder choice, the text of a line and the daily file, calling the handler by hand with made-up
// contexts. The last one points the process's stderr at a file, installs the console handler and
// logs from two threads at once. The folder is looked up through XDG_STATE_HOME, which is set anew
// before each test, so this path has to be computed after that and not kept between tests.
QString todaysFile() {
  return logFolder() + QStringLiteral("/log") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".txt");
}

}  // namespace

class LogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void logFolderFollowsTheStateHome_data();
  void logFolderFollowsTheStateHome();
  void lineFormat_data();
  void lineFormat();
  void appendsToTheDailyFile();
  void aFileThatCannotBeOpenedLosesOnlyThatMessage();
  void consoleLinesLeaveWholeAndInOrder();

 private:
  std::unique_ptr<QTemporaryDir> state_;
  std::unique_ptr<QTemporaryDir> work_;
};

// Each test gets a state folder of its own and runs in a working folder of its own, which must
// stay empty.
void LogTest::init() {
  // Replacing the pointer also deletes the previous test's folder and what was logged there.
  state_.reset(new QTemporaryDir);
  work_.reset(new QTemporaryDir);
  qputenv("XDG_STATE_HOME", state_->path().toUtf8());
  QDir::setCurrent(work_->path());
}

void LogTest::logFolderFollowsTheStateHome_data() {
  QTest::addColumn<QByteArray>("state");
  QTest::addColumn<QString>("folder");
  QTest::newRow("set") << QByteArray("/var/tmp/st") << "/var/tmp/st/Orvanet/log";
  QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/state/Orvanet/log";
  // A relative value is ignored just like an unset one, so the log cannot end up below the working
  // folder.
  QTest::newRow("relative") << QByteArray("st") << QDir::homePath() + "/.local/state/Orvanet/log";
}

void LogTest::logFolderFollowsTheStateHome() {
  QFETCH(QByteArray, state);
  QFETCH(QString, folder);
  // A null array stands for the unset variable; init() runs before each row too, so no row sees
  // the value of the one before.
  if (state.isNull())
    qunsetenv("XDG_STATE_HOME");
  else
    qputenv("XDG_STATE_HOME", state);
  QCOMPARE(logFolder(), folder);
}

void LogTest::lineFormat_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
  QTest::newRow("info") << int(QtInfoMsg) << "Info";
  QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
  QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
  // A type outside the enum gives an empty word, which is why the pattern below takes \w* and not
  // \w+.
  QTest::newRow("unknown") << 99 << "";
}

void LogTest::lineFormat() {
  QFETCH(int, type);
  QFETCH(QString, text);
  const QMessageLogContext context("src/feature.cpp", 123, "void f()", "default");
  const QString line = logLine(QtMsgType(type), context, QStringLiteral("hello"));
  // The hour may have one digit while minutes, seconds and milliseconds are padded, as in
  // 9:05:07.042.
  const QRegularExpression format(QStringLiteral(R"(^\[\d{8} \d{1,2}:\d{2}:\d{2}\.\d{3} (\w*) src/feature\.cpp 123\] :hello$)"));
  const QRegularExpressionMatch match = format.match(line);
  QVERIFY2(match.hasMatch(), qPrintable(line));
  QCOMPARE(match.captured(1), text);

  // A call site without a file gives an empty path.
  const QMessageLogContext bare;
  // The empty path leaves its two separators side by side, and the line number of an empty context
  // is 0.
  QVERIFY(logLine(QtDebugMsg, bare, QStringLiteral("x")).contains(QStringLiteral(" Debug  0] :x")));
}

void LogTest::appendsToTheDailyFile() {
  const QMessageLogContext context("a.cpp", 1, "f", "default");
  myMessageOutput(QtDebugMsg, context, QStringLiteral("first"));
  myMessageOutput(QtWarningMsg, context, QStringLiteral("second"));
  QFile file(todaysFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Splitting at LF leaves the CR on each line and an empty third element after the last LF.
  QCOMPARE(lines.size(), 3);  // two lines ended by CR LF
  QVERIFY(lines[0].endsWith("Debug a.cpp 1] :first\r"));
  QVERIFY(lines[1].endsWith("Warning a.cpp 1] :second\r"));
  QVERIFY(lines[2].isEmpty());
  // The user's alone, and nothing in the working folder.
  QCOMPARE(QFileInfo(todaysFile()).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The mask keeps the owner, group and other bits and drops 0x0700, Qt's bits for the current
  // user, which would repeat the owner's; what remains here must be 0x7000.
  QCOMPARE(QFileInfo(logFolder()).permissions() & 0x7077,
           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The folder above the log folder has to be just as private.
  QCOMPARE(QFileInfo(QFileInfo(logFolder()).path()).permissions() & 0x7077,
           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QCOMPARE(QDir(work_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void LogTest::aFileThatCannotBeOpenedLosesOnlyThatMessage() {
  // Opening a folder for writing fails whatever the user's rights are, and mkpath creates the log
  // folder along the way.
  QVERIFY(QDir().mkpath(todaysFile()));  // a folder where the file should be
  const QMessageLogContext context("a.cpp", 2, "f", "default");
  myMessageOutput(QtDebugMsg, context, QStringLiteral("lost"));
  // Once the obstacle is gone, the next message must open the file afresh: one failure must not
  // switch logging off.
  QVERIFY(QDir().rmdir(todaysFile()));
  myMessageOutput(QtDebugMsg, context, QStringLiteral("kept"));
  QFile file(todaysFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  QVERIFY(!text.contains("lost"));
  QVERIFY(text.contains("] :kept\r\n"));
}

// Lines of the console log written by its own thread: each whole, each thread's in its order,
// none lost, in the message pattern's format; a fatal message's text would follow them.
void LogTest::consoleLinesLeaveWholeAndInOrder() {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stderr.txt")));
  const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  QVERIFY(file >= 0);
  // Text still buffered for the old stderr has to go out before descriptor 2 is pointed at the
  // file.
  std::fflush(stderr);
  // Keeps the real stderr so that it can be put back at the end.
  const int saved = ::dup(2);
  ::dup2(file, 2);
  ::close(file);
  qSetMessagePattern(QString::fromLatin1(kMessagePattern));
  const QtMessageHandler before = qInstallMessageHandler(writeLogAside);
  {
    // A page's message: its context's texts last only as long as the call.
    QByteArray file("qrc:/page.qml");
    QByteArray function("onClicked");
    const QMessageLogContext context(file.constData(), 7, function.constData(), "qml");
    writeLogAside(QtDebugMsg, context, QStringLiteral("page"));
    // Overwriting both texts right after the call exposes a handler that kept the pointers: the
    // writing thread could then print x's instead of the page's name.
    file.fill('x');
    function.fill('x');
  }
  constexpr int kLines = 3000;
  const auto logLines = [](char who) {
    // noquote() keeps the letter bare, so a message reads "a 0", "a 1" and so on.
    for (int i = 0; i < kLines; ++i) qDebug().noquote() << QString(QLatin1Char(who)) << i;
  };
  std::thread other(logLines, 'b');
  logLines('a');
  other.join();
  QFile out(QFile::decodeName(path));
  const auto lines = [&out] {
    out.open(QIODevice::ReadOnly);
    const QList<QByteArray> all = out.readAll().split('\n');
    out.close();
    return all;
  };
  // The lines arrive after the calls return, so the file is read again until it is complete: 1
  // page line, 2 * 3000 thread lines and the empty piece after the last newline make 6002.
  QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 2 * kLines + 2, 10000);
  // Only now that all lines are in the file may the handler and stderr be put back.
  qInstallMessageHandler(before);
  ::dup2(saved, 2);
  ::close(saved);
  const QRegularExpression shape(QStringLiteral(
      R"(^\[\d{8} \d{1,2}:\d\d:\d\d\.\d{3} debug \S+ \d+ .*\] ([ab]) (\d+)$)"));
  int next[2] = {0, 0};
  const QList<QByteArray> written = lines();
  QVERIFY2(written[0].endsWith(" debug qrc:/page.qml 7 onClicked] page"), written[0].constData());
  // Skips the page's line at the front and the empty piece at the end.
  for (const QByteArray& line : written.mid(1, 2 * kLines)) {
    const QRegularExpressionMatch m = shape.match(QString::fromUtf8(line));
    QVERIFY2(m.hasMatch(), line.constData());
    // The comparison gives index 0 for a and 1 for b. The threads may interleave freely, but each
    // one's numbers must rise by one from 0, so a lost, repeated or swapped line fails here.
    int& expected = next[m.captured(1) == QLatin1String("b")];
    QCOMPARE(m.captured(2).toInt(), expected);
    ++expected;
  }
  QCOMPARE(next[0], kLines);
  QCOMPARE(next[1], kLines);
}

ORV_QTEST_MAIN(LogTest)
#include "LogTest.moc"
