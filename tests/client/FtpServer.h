#pragma once
// pyftpdlib (tests/fakes/ftp.py) on loopback for the FTP tests: explicit FTPS with a test CA of
// its own, or plain FTP; killed with the object.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

struct FtpServer {
  QProcess process;
  int port = 0;
  QString caFile;
  QStringList extraArguments;  // more of ftp.py's options, e.g. --short-store

  // rate: the most bytes a data connection moves in a second, 0 for no cap.
  bool start(const QString& root, const QString& tlsDir, const QString& password, bool plain, int rate = 0) {
    QStringList arguments{qEnvironmentVariable("ORV_FAKES_DIR") + QStringLiteral("/ftp.py"), "--root", root,
                          "--user", "tester", "--password", password, "--tls-dir", tlsDir};
    if (plain) arguments << QStringLiteral("--plain");
    if (rate > 0) arguments << QStringLiteral("--rate") << QString::number(rate);
    arguments << extraArguments;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(5000)) return false;
    if (!QTest::qWaitFor([this] { return process.canReadLine(); }, 20000)) return false;
    const QJsonObject ready = QJsonDocument::fromJson(process.readLine()).object();
    port = ready.value(QStringLiteral("port")).toInt();
    caFile = ready.value(QStringLiteral("ca_file")).toString();
    return port > 0;
  }
  void stop() {
    process.kill();
    process.waitForFinished(3000);
  }
  ~FtpServer() { stop(); }
};
