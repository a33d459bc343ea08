// The FTP helper against pyftpdlib (tests/fakes/ftp.py) on loopback: explicit FTPS with the
// test CA, downloads that replace the local file only when whole, uploads, a local file that
// cannot be read, an upload the server did not store whole, a server that speaks only plain FTP,
// and the password kept out of the log.
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "FtpMan.h"
#include "FtpServer.h"
#include "TestFiles.h"
#include "TestMain.h"

namespace {

const QString kPassword = QStringLiteral("s3cret-Ftp-pw");
QStringList g_log;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { g_log << message; }

bool finishes(FtpTransfer* transfer) {
  return transfer != nullptr && QTest::qWaitFor([transfer] { return transfer->isFinished(); }, 40000);
}

// The helper's address and account at the test server, trusting its CA.
void pointAt(ftpMan& ftp, const FtpServer& server) {
  ftp.url.setHost(QStringLiteral("127.0.0.1"));
  ftp.url.setPort(server.port);
  ftp.url.setUserName(QStringLiteral("tester"));
  ftp.url.setPassword(kPassword);
  ftp.caFile = server.caFile;
}

}  // namespace

class FtpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void transfersOverFtps();
  void anUploadTheServerStoredShortFails();
  void aPlainServerIsRefused();

 private:
  QString root_;
  QString local_;
};

void FtpTest::initTestCase() {
  root_ = QDir::homePath() + QStringLiteral("/served");
  local_ = QDir::homePath() + QStringLiteral("/local");
  QVERIFY(QDir().mkpath(root_) && QDir().mkpath(local_));
  writeFile(root_ + QStringLiteral("/report.bin"), QByteArray(300000, 'r'));
  writeFile(root_ + QStringLiteral("/empty.txt"), QByteArray());
  qInstallMessageHandler(capture);
}

void FtpTest::cleanupTestCase() {
  qInstallMessageHandler(nullptr);
  for (const QString& line : qAsConst(g_log)) QVERIFY2(!line.contains(kPassword), qPrintable(line));
  QVERIFY(!g_log.isEmpty());
}

void FtpTest::transfersOverFtps() {
  FtpServer server;
  QVERIFY(server.start(root_, QDir::homePath() + QStringLiteral("/tls"), kPassword, false));
  ftpMan ftp;
  QCOMPARE(ftp.url.scheme(), QStringLiteral("ftp"));
  QCOMPARE(ftp.url.port(), 21);
  pointAt(ftp, server);

  // A whole download replaces the local file, private to the user; progress is reported.
  const QString target = local_ + QStringLiteral("/report.bin");
  writeFile(target, "old");
  FtpTransfer* transfer = ftp.download(QStringLiteral("/report.bin"), target);
  QSignalSpy progress(transfer, &FtpTransfer::progress);
  QVERIFY(finishes(transfer));
  QVERIFY2(transfer->succeeded(), qPrintable(transfer->errorName()));
  QCOMPARE(readFile(target), QByteArray(300000, 'r'));
  QCOMPARE(QFile(target).permissions() & 0x0077, QFileDevice::Permissions());
  QVERIFY(!progress.isEmpty());
  QCOMPARE(progress.last().at(0).toLongLong(), 300000);

  // An empty file leaves an empty file; a missing one keeps the old file.
  const QString kept = local_ + QStringLiteral("/kept.txt");
  writeFile(kept, "old");
  QVERIFY(finishes(transfer = ftp.download(QStringLiteral("/empty.txt"), kept)));
  QVERIFY(transfer->succeeded());
  QCOMPARE(readFile(kept), QByteArray());
  writeFile(kept, "old");
  transfer = ftp.download(QStringLiteral("/missing.txt"), kept);
  QSignalSpy failed(transfer, &FtpTransfer::error);
  QVERIFY(finishes(transfer));
  QVERIFY(!transfer->succeeded());
  QCOMPARE(failed.size(), 1);
  QCOMPARE(readFile(kept), QByteArray("old"));
  QCOMPARE(QDir(local_).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left

  // An upload sends the whole file; a file that cannot be read sends nothing.
  const QString source = local_ + QStringLiteral("/log.txt");
  writeFile(source, "log lines\n");
  QVERIFY(finishes(transfer = ftp.upload(source, QStringLiteral("/uploads-log.txt"))));
  QVERIFY2(transfer->succeeded(), qPrintable(transfer->errorName()));
  QCOMPARE(readFile(root_ + QStringLiteral("/uploads-log.txt")), QByteArray("log lines\n"));
  QCOMPARE(ftp.upload(local_ + QStringLiteral("/absent.txt"), QStringLiteral("/x.txt")), nullptr);
  QCOMPARE(ftp.upload(local_, QStringLiteral("/y.txt")), nullptr);
  QVERIFY(!QFile::exists(root_ + QStringLiteral("/x.txt")) && !QFile::exists(root_ + QStringLiteral("/y.txt")));

  // Without the test CA the server's certificate is not trusted.
  ftp.caFile.clear();
  writeFile(kept, "old");
  QVERIFY(finishes(transfer = ftp.download(QStringLiteral("/report.bin"), kept)));
  QVERIFY(!transfer->succeeded());
  QCOMPARE(readFile(kept), QByteArray("old"));
}

void FtpTest::anUploadTheServerStoredShortFails() {
  const QString shortRoot = QDir::homePath() + QStringLiteral("/short");
  QVERIFY(QDir().mkpath(shortRoot));
  FtpServer server;
  server.extraArguments << QStringLiteral("--short-store");
  QVERIFY(server.start(shortRoot, QDir::homePath() + QStringLiteral("/tls-short"), kPassword, false));
  ftpMan ftp;
  pointAt(ftp, server);
  const QString source = local_ + QStringLiteral("/picture.jpg");
  writeFile(source, QByteArray(150000, 'p'));
  FtpTransfer* transfer = ftp.upload(source, QStringLiteral("/picture.jpg"));
  QSignalSpy failed(transfer, &FtpTransfer::error);
  QVERIFY(finishes(transfer));
  QVERIFY(!transfer->succeeded());
  QCOMPARE(failed.size(), 1);
  // The fake keeps half of what it received, and under load its TLS data connection can end
  // before it has read all that was sent: what is stored is short either way.
  const qint64 stored = QFile(shortRoot + QStringLiteral("/picture.jpg")).size();
  QVERIFY2(stored > 0 && stored <= 75000, qPrintable(QString::number(stored)));
}

void FtpTest::aPlainServerIsRefused() {
  const QString plainRoot = QDir::homePath() + QStringLiteral("/plain");
  QVERIFY(QDir().mkpath(plainRoot));
  writeFile(plainRoot + QStringLiteral("/a.txt"), "secret content");
  FtpServer server;
  QVERIFY(server.start(plainRoot, QDir::homePath() + QStringLiteral("/tls-plain"), kPassword, true));
  ftpMan ftp;
  pointAt(ftp, server);
  const QString kept = local_ + QStringLiteral("/plain.txt");
  writeFile(kept, "old");
  FtpTransfer* transfer = ftp.download(QStringLiteral("/a.txt"), kept);
  QVERIFY(finishes(transfer));
  QVERIFY(!transfer->succeeded());
  QCOMPARE(readFile(kept), QByteArray("old"));
  const QString source = local_ + QStringLiteral("/up.txt");
  writeFile(source, "must not travel in the clear");
  QVERIFY(finishes(transfer = ftp.upload(source, QStringLiteral("/up.txt"))));
  QVERIFY(!transfer->succeeded());
  QVERIFY(!QFile::exists(plainRoot + QStringLiteral("/up.txt")));
}

ORV_QTEST_MAIN(FtpTest)
#include "FtpTest.moc"
