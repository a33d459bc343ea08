// The debug log handler: line format, the daily file under log/, and messages that cannot be
// written.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include "Log.h"
#include "TestMain.h"

namespace {

QString todaysFile() {
  return QStringLiteral("log/log") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".txt");
}

}  // namespace

class LogTest : public QObject {
  Q_OBJECT

 private slots:
  void lineFormat_data();
  void lineFormat();
  void appendsToTheDailyFile();
  void aFileThatCannotBeOpenedLosesOnlyThatMessage();
};

void LogTest::lineFormat_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::newRow("debug") << int(QtDebugMsg) << "Debug";
  QTest::newRow("info") << int(QtInfoMsg) << "Info";
  QTest::newRow("warning") << int(QtWarningMsg) << "Warning";
  QTest::newRow("critical") << int(QtCriticalMsg) << "Critical";
  QTest::newRow("unknown") << 99 << "";
}

void LogTest::lineFormat() {
  QFETCH(int, type);
  QFETCH(QString, text);
  const QMessageLogContext context("src/feature.cpp", 123, "void f()", "default");
  const QString line = logLine(QtMsgType(type), context, QStringLiteral("hello"));
  const QRegularExpression format(QStringLiteral(R"(^\[\d{8} \d{1,2}:\d{2}:\d{2}\.\d{3} (\w*) src/feature\.cpp 123\] :hello$)"));
  const QRegularExpressionMatch match = format.match(line);
  QVERIFY2(match.hasMatch(), qPrintable(line));
  QCOMPARE(match.captured(1), text);

  // A call site without a file gives an empty path.
  const QMessageLogContext bare;
  QVERIFY(logLine(QtDebugMsg, bare, QStringLiteral("x")).contains(QStringLiteral(" Debug  0] :x")));
}

void LogTest::appendsToTheDailyFile() {
  QDir(QStringLiteral("log")).removeRecursively();
  const QMessageLogContext context("a.cpp", 1, "f", "default");
  myMessageOutput(QtDebugMsg, context, QStringLiteral("first"));
  myMessageOutput(QtWarningMsg, context, QStringLiteral("second"));
  QFile file(todaysFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  QCOMPARE(lines.size(), 3);  // two lines ended by CR LF
  QVERIFY(lines[0].endsWith("Debug a.cpp 1] :first\r"));
  QVERIFY(lines[1].endsWith("Warning a.cpp 1] :second\r"));
  QVERIFY(lines[2].isEmpty());
}

void LogTest::aFileThatCannotBeOpenedLosesOnlyThatMessage() {
  QDir(QStringLiteral("log")).removeRecursively();
  QVERIFY(QDir().mkpath(todaysFile()));  // a folder where the file should be
  const QMessageLogContext context("a.cpp", 2, "f", "default");
  myMessageOutput(QtDebugMsg, context, QStringLiteral("lost"));
  QVERIFY(QDir().rmdir(todaysFile()));
  myMessageOutput(QtDebugMsg, context, QStringLiteral("kept"));
  QFile file(todaysFile());
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  QVERIFY(!text.contains("lost"));
  QVERIFY(text.contains("] :kept\r\n"));
}

ORV_QTEST_MAIN(LogTest)
#include "LogTest.moc"
