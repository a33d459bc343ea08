// The real client program: one instance per user session, the second asking the first to
// raise its window; the --debug log; the crash folder; shutdown on a termination signal.
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "TestMain.h"

namespace {

QString program() { return qEnvironmentVariable("ORV_CLIENT_PROGRAM"); }

// The debug log of a client whose state folder ($XDG_STATE_HOME) is stateHome.
QString logFile(const QString& stateHome) {
  return stateHome + QStringLiteral("/Orvanet/log/log") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".txt");
}

// The environment of a client of this user whose state folder is stateHome.
QProcessEnvironment withStateHome(const QString& stateHome,
                                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
  environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
  return environment;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitForText(const QString& path, const QByteArray& text, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    if (readAll(path).contains(text)) return true;
    QTest::qWait(100);
  }
  return false;
}

// Reads the merged output of a client until the text shows up.
bool waitForOutput(QProcess& client, const QByteArray& text, QByteArray& output) {
  QElapsedTimer clock;
  clock.start();
  while (!output.contains(text) && clock.elapsed() < 60000) {
    client.waitForReadyRead(200);
    output += client.readAll();
  }
  return output.contains(text);
}

// The shipped service settings with every service host on a closed loopback port, so the
// start-up requests end at once instead of waiting on name lookups.
void useClosedServiceHosts() {
  QFile shipped(qEnvironmentVariable("ORV_SERVICE_TEMPLATE"));
  QVERIFY(shipped.open(QIODevice::ReadOnly));
  QJsonObject settings = QJsonDocument::fromJson(shipped.readAll()).object();
  QVERIFY(!settings.isEmpty());
  for (const QString& key : settings.keys())
    if (key.endsWith(QLatin1String("_host")) || key.startsWith(QLatin1String("gateway_")))
      settings.insert(key, QStringLiteral("127.0.15.1:9"));
  const QString path = QDir::homePath() + QStringLiteral("/service.json");
  QFile out(path);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(QJsonDocument(settings).toJson());
  qputenv("ORV_SERVICE_CONFIG", path.toLocal8Bit());
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void secondInstanceRaisesTheFirstAndLeaves();
  void debugSwitchMustBeExact();
};

void StartupTest::secondInstanceRaisesTheFirstAndLeaves() {
  useClosedServiceHosts();
  const QString work = QDir::homePath() + QStringLiteral("/work1");
  QVERIFY(QDir().mkpath(work));
  const QString state = QDir::homePath() + QStringLiteral("/state1");
  QProcess first;
  first.setWorkingDirectory(work);
  first.setProcessEnvironment(withStateHome(state));
  first.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  first.start(program(), {QStringLiteral("--debug")});
  QVERIFY(first.waitForStarted());
  const QString log = logFile(state);
  QVERIFY2(waitForText(log, "app.setActivationWindow finish", 60000), readAll(log).constData());
  // The log is where a Linux user looks for it, never in the working folder.
  QVERIFY(!QDir(work + QStringLiteral("/log")).exists());
  QVERIFY(QDir(work + QStringLiteral("/crashesV2.1.7")).exists());

  // Lines written after the controller's init carry file and line; those before it do not
  // reach the file.
  const QByteArray text = readAll(log);
  QVERIFY(!text.contains("init() finish"));
  static const QRegularExpression line(QStringLiteral(
      R"(\[\d{8} \d{1,2}:\d{2}:\d{2}\.\d{3} Debug \S*client/main\.cpp \d+\] :qmlRegisterType finish\r\n)"));
  QVERIFY2(line.match(QString::fromUtf8(text)).hasMatch(), text.constData());

  // A client of another session of this user (its own runtime folder) runs beside the first
  // and must not take the messages meant for it.
  const QString otherWork = QDir::homePath() + QStringLiteral("/work1-other");
  const QString otherRuntime = QDir::homePath() + QStringLiteral("/run-other");
  QVERIFY(QDir().mkpath(otherWork));
  QVERIFY(QDir().mkpath(otherRuntime));
  QVERIFY(QFile::setPermissions(otherRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
  QProcess other;
  other.setWorkingDirectory(otherWork);
  QProcessEnvironment otherSession = QProcessEnvironment::systemEnvironment();
  otherSession.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
  other.setProcessEnvironment(withStateHome(otherWork, otherSession));
  other.start(program(), {QStringLiteral("--debug")});
  const QString otherLog = logFile(otherWork);
  QVERIFY2(waitForText(otherLog, "app.setActivationWindow finish", 60000), readAll(otherLog).constData());

  QProcess second;
  second.setWorkingDirectory(work);
  second.setProcessEnvironment(withStateHome(state));
  second.start(program(), {QStringLiteral("--debug")});
  QVERIFY(second.waitForFinished(30000));
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  // The first instance takes the message once its start-up waits are over; a loaded machine
  // stretches those.
  QVERIFY(waitForText(log, "raise window on message of a second instance", 40000));
  QCOMPARE(first.state(), QProcess::Running);
  QVERIFY(!readAll(otherLog).contains("raise window on message of a second instance"));
  other.terminate();
  QVERIFY(other.waitForFinished(30000));

  // A termination signal runs the ordinary shutdown: the engine is stopped after the loop ends.
  first.terminate();
  QVERIFY(first.waitForFinished(30000));
  QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  QCOMPARE(first.exitCode(), 0);
  const QByteArray after = readAll(log);
  const int loopEnd = after.indexOf("app.exec finish");
  QVERIFY(loopEnd > 0);
  QVERIFY(after.indexOf("m_process->state():", loopEnd) > loopEnd);

  // A client that was killed leaves its lock and socket behind; the next start takes them over
  // and is a first instance again.
  QProcess crashed;
  crashed.setWorkingDirectory(work);
  crashed.setProcessChannelMode(QProcess::MergedChannels);
  crashed.start(program(), QStringList());
  QByteArray output;
  QVERIFY(waitForOutput(crashed, "app.setActivationWindow finish", output));
  crashed.kill();
  QVERIFY(crashed.waitForFinished(30000));

  QProcess again;
  again.setWorkingDirectory(work);
  again.setProcessChannelMode(QProcess::MergedChannels);
  again.start(program(), QStringList());
  output.clear();
  QVERIFY2(waitForOutput(again, "app.setActivationWindow finish", output), output.constData());
  again.terminate();
  QVERIFY(again.waitForFinished(30000));
  QCOMPARE(again.exitCode(), 0);
}

void StartupTest::debugSwitchMustBeExact() {
  useClosedServiceHosts();
  const QString work = QDir::homePath() + QStringLiteral("/work2");
  QVERIFY(QDir().mkpath(work));
  QProcess client;
  client.setWorkingDirectory(work);
  client.setProcessChannelMode(QProcess::MergedChannels);
  client.start(program(), {QStringLiteral("--DEBUG"), QStringLiteral("--debugx")});
  QVERIFY(client.waitForStarted());
  QByteArray output;
  QVERIFY(waitForOutput(client, "app.setActivationWindow finish", output));
  // Without the switch the default output carries the message pattern, function included.
  QVERIFY(output.contains("debug "));
  QVERIFY(output.contains(" main] qmlRegisterType finish"));
  client.terminate();
  QVERIFY(client.waitForFinished(30000));
  QVERIFY(!QDir(work + QStringLiteral("/log")).exists());
}

ORV_QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
