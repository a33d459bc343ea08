// The controller's two FTP test transfers against pyftpdlib on loopback (explicit FTPS): the
// account and the picture folder from service.json, the password held as the account's is
// (in the Secret Service when one answers, else in the protected form), progress reaching the
// controller's slots, and a refused login and a server that goes away mid-transfer ending with
// a logged error and no partial file.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>

#include "FtpMan.h"
#include "FtpServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "controller/Controller.h"
#include "platform/PasswordStore.h"

namespace {

const QString kPassword = QStringLiteral("Ftp-pw:s3cret/%41");
const QString kPicture = QStringLiteral("DSCF21061.jpg");
QStringList g_log;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { g_log << message; }

Controller* controller() { return Controller::getInstance(); }

QByteArray noise(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) byte = char(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// Waits until every transfer the helper started has ended.
bool allFinished() {
  return QTest::qWaitFor([] {
    for (FtpTransfer* transfer : controller()->ftp->findChildren<FtpTransfer*>())
      if (!transfer->isFinished()) return false;
    return true;
  }, 60000);
}

// The downloaded picture and whatever temporary file it left in the working folder.
QStringList pictureFiles() {
  return QDir::current().entryList({kPicture + QLatin1Char('*'), QStringLiteral(".") + kPicture + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden);
}

bool logged(const QString& text) {
  for (const QString& line : qAsConst(g_log))
    if (line.contains(text)) return true;
  return false;
}

}  // namespace

class FtpTransfersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void uploadsTheFolderPictures();
  void downloadsThePicture();
  void aRefusedLoginLeavesNoFile();
  void aServerThatGoesAwayLeavesNoFile();

 private:
  FtpServer server_;
  QString root_;
  QString folder_;
};

void FtpTransfersTest::initTestCase() {
  root_ = QDir::homePath() + QStringLiteral("/served");
  folder_ = QDir::homePath() + QStringLiteral("/pictures");
  QVERIFY(QDir().mkpath(root_ + QStringLiteral("/picture")) && QDir().mkpath(folder_));
  // 2 MB a second: the small files pass at once, the large one of the last case takes seconds.
  QVERIFY(server_.start(root_, QDir::homePath() + QStringLiteral("/tls"), kPassword, false, 2000000));

  // The password goes where the account's would: into the Secret Service, whose entry the
  // settings then leave empty, or without one into the protected form the settings hold.
  const QString held = platform::storePassword(QStringLiteral("ftp:tester"), kPassword);
  QCOMPARE(held.isEmpty(), qEnvironmentVariableIsSet("ORV_KEYRING_HOME"));
  QVERIFY(!held.contains(kPassword));
  QFile templateFile(qEnvironmentVariable("ORV_SERVICE_CONFIG"));
  QVERIFY(templateFile.open(QIODevice::ReadOnly));
  QJsonObject settings = QJsonDocument::fromJson(templateFile.readAll()).object();
  settings.insert(QStringLiteral("ftp_host"), QStringLiteral("127.0.0.1"));
  settings.insert(QStringLiteral("ftp_port"), server_.port);
  settings.insert(QStringLiteral("ftp_user"), QStringLiteral("tester"));
  settings.insert(QStringLiteral("ftp_password"), held);
  settings.insert(QStringLiteral("ftp_folder"), folder_);
  settings.insert(QStringLiteral("ca_file"), QDir::current().absoluteFilePath(server_.caFile));
  const QString path = QDir::homePath() + QStringLiteral("/service.json");
  writeFile(path, QJsonDocument(settings).toJson());
  qputenv("ORV_SERVICE_CONFIG", QFile::encodeName(path));
  qInstallMessageHandler(capture);
  QVERIFY(controller()->ftpClient() != nullptr);
}

void FtpTransfersTest::cleanupTestCase() {
  qInstallMessageHandler(nullptr);
  for (const QString& line : qAsConst(g_log)) QVERIFY2(!line.contains(kPassword), qPrintable(line));
}

void FtpTransfersTest::uploadsTheFolderPictures() {
  // Only the pictures by their endings, in any case of letters; no other file and no folder.
  const QMap<QString, QByteArray> pictures{{QStringLiteral("a.jpg"), noise(150000)},
                                           {QStringLiteral("b.png"), noise(1000)},
                                           {QStringLiteral("c.BMP"), noise(70000)}};
  for (auto it = pictures.begin(); it != pictures.end(); ++it) writeFile(folder_ + '/' + it.key(), it.value());
  writeFile(folder_ + QStringLiteral("/notes.txt"), "not a picture");
  QVERIFY(QDir().mkpath(folder_ + QStringLiteral("/inner.jpg")));
  controller()->ftpUploadFiles();
  QVERIFY(allFinished());
  for (FtpTransfer* transfer : controller()->ftp->findChildren<FtpTransfer*>())
    QVERIFY2(transfer->succeeded(), qPrintable(transfer->errorName()));
  QDir picture(root_ + QStringLiteral("/picture"));
  QCOMPARE(picture.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList(pictures.keys()));
  for (auto it = pictures.begin(); it != pictures.end(); ++it)
    QCOMPARE(readFile(picture.filePath(it.key())), it.value());
  // The last transfer's end reached the slot.
  QCOMPARE(controller()->ftpTransfers.uploadDone, qint64(70000));
  QCOMPARE(controller()->ftpTransfers.uploadTotal, qint64(70000));
}

void FtpTransfersTest::downloadsThePicture() {
  const QByteArray content = noise(300000);
  writeFile(root_ + QStringLiteral("/picture/") + kPicture, content);
  writeFile(kPicture, "old");
  controller()->ftpDownloadFiles();
  // One download at a time: a second call while it runs starts nothing.
  g_log.clear();
  controller()->ftpDownloadFiles();
  QVERIFY(logged(QStringLiteral("the last one still runs")));
  QVERIFY(allFinished());
  QVERIFY2(controller()->ftpTransfers.download->succeeded(), qPrintable(controller()->ftpTransfers.download->errorName()));
  QCOMPARE(readFile(kPicture), content);
  QCOMPARE(QFile(kPicture).permissions() & 0x0077, QFileDevice::Permissions());
  QCOMPARE(controller()->ftpTransfers.downloadDone, qint64(content.size()));
  QCOMPARE(controller()->ftpTransfers.downloadTotal, qint64(content.size()));
  QCOMPARE(pictureFiles(), QStringList{kPicture});
}

void FtpTransfersTest::aRefusedLoginLeavesNoFile() {
  QUrl& url = controller()->ftp->url;
  const auto restore = qScopeGuard([&url, password = url.password()] { url.setPassword(password); });
  url.setPassword(QStringLiteral("wrong"));
  QFile::remove(kPicture);
  g_log.clear();
  controller()->ftpDownloadFiles();
  QVERIFY(allFinished());
  QVERIFY(!controller()->ftpTransfers.download->succeeded());
  QVERIFY(logged(QStringLiteral("ftp transfer failed:")));
  QCOMPARE(pictureFiles(), QStringList());
  // An upload is refused as well and leaves nothing on the server.
  writeFile(folder_ + QStringLiteral("/d.png"), "refused");
  controller()->ftpUploadFiles();
  QVERIFY(allFinished());
  QVERIFY(!QFile::exists(root_ + QStringLiteral("/picture/d.png")));
  QFile::remove(folder_ + QStringLiteral("/d.png"));
}

void FtpTransfersTest::aServerThatGoesAwayLeavesNoFile() {
  // 6 MB at 2 MB a second: the server is ended while the picture arrives.
  const qint64 size = 6000000;
  writeFile(root_ + QStringLiteral("/picture/") + kPicture, noise(int(size)));
  for (const bool keepsAnOldFile : {false, true}) {
    if (keepsAnOldFile) {
      writeFile(kPicture, "old");
      QVERIFY(server_.start(root_, QDir::homePath() + QStringLiteral("/tls"), kPassword, false, 2000000));
      controller()->ftp->url.setPort(server_.port);
    } else {
      QFile::remove(kPicture);
    }
    controller()->ftpTransfers.downloadDone = 0;
    g_log.clear();
    controller()->ftpDownloadFiles();
    QVERIFY(QTest::qWaitFor([] { return controller()->ftpTransfers.downloadDone > 0; }, 30000));
    QVERIFY(controller()->ftpTransfers.downloadDone < size);
    server_.stop();
    QVERIFY(allFinished());
    QVERIFY(!controller()->ftpTransfers.download->succeeded());
    QVERIFY(logged(QStringLiteral("ftp transfer failed:")));
    QCOMPARE(pictureFiles(), keepsAnOldFile ? QStringList{kPicture} : QStringList());
    if (keepsAnOldFile) QCOMPARE(readFile(kPicture), QByteArray("old"));
  }
}

ORV_QTEST_MAIN(FtpTransfersTest)
#include "FtpTransfersTest.moc"
