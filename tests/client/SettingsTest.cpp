// The settings file and the password store: with the desktop's Secret Service (run under
// with-secret-service.sh, ORV_KEYRING_HOME set) and without one (a session bus that drops every
// connection).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QUrl>

#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"

namespace {

// The "ö" is deliberate test matter for filesHolding(): the 11 characters take 12 bytes in UTF-8
// and 22 in UTF-16, so the two searches look for really different bytes.
const QString kPassword = QStringLiteral("pa55-Wörd:x");

// Only the presence of the variable counts, not its value. The tests use this to choose between
// the two expected ways of storing a password.
bool withSecretService() { return qEnvironmentVariableIsSet("ORV_KEYRING_HOME"); }

// A file that cannot be opened gives a marker instead of empty bytes, so it is never mistaken for
// an empty file. The marker is not JSON either, so storedJson() then returns an empty object.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folder first, since a test may write before the controller has saved
// anything. The file is closed when the function ends, so the content is on disk for the read that
// follows.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// Every file under the folder whose bytes hold the text (UTF-8 or UTF-16).
QStringList filesHolding(const QString& folder, const QString& text) {
  QStringList found;
  // Hidden and system files are included, as settings and keyrings often lie in dot folders that a
  // plain listing would pass over.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray bytes = readFile(path);
    // utf16() points to two-byte units in the machine's byte order, hence twice the character
    // count as the length.
    if (bytes.contains(text.toUtf8()) ||
        bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
      found << path;
  }
  return found;
}

// A new controller and account, as after a restart of the client.
Controller* restart() {
  // Pointers taken before this call are dead afterwards. Callers take the returned controller and
  // fetch UserInfo again; the new account object is made by the next UserInfo::getInstance().
  delete Controller::getInstance();
  delete UserInfo::getInstance();
  return Controller::getInstance();
}

QJsonObject storedJson() {
  return QJsonDocument::fromJson(readFile(Controller::getInstance()->settingsFilePath())).object();
}

}  // namespace

// Qt Test runs the slots in the order declared here, in one process with one home folder, so the
// settings file left by one test is there for the next. The Secret Service count comes first,
// before other tests can add connections to it.
class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void secretServiceIsAskedOncePerRun();
  void passwordComesBackAfterARestartAndStaysOutOfFiles();
  void legacyPlainPasswordIsStoredProtectedAtOnce();
  void fileIsCompactInKeyOrderAndPrivate();
  void missingOrMistypedKeysReadAsZero_data();
  void missingOrMistypedKeysReadAsZero();
  void unreadableAndNonJsonFiles();
  void checkSettingsAndFirstRunFlagsPersist();
  void fileSizeOfPathsAndFileUrls();

 private:
  QLocalServer bus_;
  int busConnections_ = 0;
};

void SettingsTest::initTestCase() {
  if (withSecretService()) return;
  // Without a keyring the session bus is a socket that drops every connection at once: each
  // attempt to reach the Secret Service is counted.
  QVERIFY(bus_.listen(QDir::homePath() + QStringLiteral("/bus")));
  // One signal may stand for several waiting connections, so the loop takes them until none is
  // left. The handler runs from the event loop, which is why the count can lag behind the call
  // that connected.
  connect(&bus_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = bus_.nextPendingConnection()) {
      ++busConnections_;
      socket->abort();
      socket->deleteLater();
    }
  });
  // The D-Bus library takes the session address from this variable when it connects, so it must be
  // set before the first password is saved or read.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_.fullServerName().toLocal8Bit());
}

void SettingsTest::secretServiceIsAskedOncePerRun() {
  if (withSecretService()) QSKIP("needs a session bus without a Secret Service");
  // Every save and every read of a password with no protected form in the file would ask it.
  Controller* c = Controller::getInstance();
  UserInfo* user = UserInfo::getInstance();
  // Three accounts are saved in turn. Each save must fall back to the protected "orv1:" form in
  // the file, although the service is not reachable.
  for (const char* name : {"dave", "erin", "frank"}) {
    user->userName = QString::fromLatin1(name);
    user->password = kPassword;
    c->saveConfigToFile();
    QVERIFY(storedJson().value(QStringLiteral("password")).toString().startsWith(QLatin1String("orv1:")));
  }
  QJsonObject json = storedJson();
  // An empty password in the file is the case where a read would turn to the service. The account
  // still holds kPassword in memory, so the empty result shows that the read replaced it.
  json.insert(QStringLiteral("password"), QString());
  writeFile(c->settingsFilePath(), QJsonDocument(json).toJson());
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, QString());
  user->password = kPassword;
  c->saveConfigToFile();
  // A fresh controller must not ask again either: the knowledge that the service is unreachable
  // has to outlast the controller.
  c = restart();
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, kPassword);
  // The drop reaches us only after the nested wait that saw it: let any straggler arrive.
  QTest::qWait(200);
  // Four saves and two reads have run by now. More than 1 would mean a repeated attempt, and 0
  // would mean the service was not tried.
  QCOMPARE(busConnections_, 1);
}

// With the service the file's password stays empty and the keyring holds it; without, the file
// holds the "orv1:" form. Either way the plain text must not turn up in any file under the home
// folder.
void SettingsTest::passwordComesBackAfterARestartAndStaysOutOfFiles() {
  Controller* c = Controller::getInstance();
  UserInfo* user = UserInfo::getInstance();
  user->userName = QStringLiteral("alice");
  user->password = kPassword;
  user->uid = 7;
  c->saveConfigToFile();
  const QString stored = storedJson().value(QStringLiteral("password")).toString();
  if (withSecretService())
    QCOMPARE(stored, QString());
  else
    QVERIFY2(stored.startsWith(QLatin1String("orv1:")), qPrintable(stored));
  QCOMPARE(filesHolding(QDir::homePath(), kPassword), QStringList());
  if (withSecretService())
    QCOMPARE(filesHolding(qEnvironmentVariable("ORV_KEYRING_HOME"), kPassword), QStringList());

  c = restart();
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->userName, QStringLiteral("alice"));
  QCOMPARE(UserInfo::getInstance()->password, kPassword);
  QCOMPARE(UserInfo::getInstance()->uid, 7);

  // Two accounts keep two passwords; an empty password removes the entry.
  UserInfo::getInstance()->userName = QStringLiteral("bob");
  UserInfo::getInstance()->password = QStringLiteral("bobs");
  c->saveConfigToFile();
  // Cleared in memory so that the value compared next can only come from the store. The same
  // reasoning puts "left" there before the last read, which must overwrite it with an empty
  // password.
  UserInfo::getInstance()->password.clear();
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, QStringLiteral("bobs"));
  UserInfo::getInstance()->password.clear();
  c->saveConfigToFile();
  UserInfo::getInstance()->password = QStringLiteral("left");
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, QString());
}

// The file is written by hand with a plain password. Reading it must also rewrite it: the folder
// is searched right after the read, with no save called here. The second restart then shows that
// the rewritten form still gives the password and the ports.
void SettingsTest::legacyPlainPasswordIsStoredProtectedAtOnce() {
  Controller* c = restart();
  QJsonObject json{{"username", "carol"}, {"password", kPassword}, {"portNum", 10},
                   {"startPort", 41000}};
  writeFile(c->settingsFilePath(), QJsonDocument(json).toJson());
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, kPassword);
  QCOMPARE(filesHolding(QDir::homePath(), kPassword), QStringList());
  c = restart();
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->password, kPassword);
  QCOMPARE(c->ports.startPort, 41000);
  QCOMPARE(c->ports.portNum, 10);
}

// QJsonObject keeps its keys sorted, so the exact bytes can be compared. The ports are not set
// here and show their defaults, 50000 and 100.
void SettingsTest::fileIsCompactInKeyOrderAndPrivate() {
  Controller* c = restart();
  UserInfo* user = UserInfo::getInstance();
  user->userName = QStringLiteral("dave");
  user->email = QStringLiteral("d@example.invalid");
  user->uid = 3;
  c->account.checkSwitch = 1;
  c->account.defaultCheckUrl = QStringLiteral("https://check.invalid/");
  c->saveConfigToFile();
  QCOMPARE(readFile(c->settingsFilePath()),
           QByteArray("{\"checkSwitch\":1,\"defaultCheckUrl\":\"https://check.invalid/\","
                      "\"email\":\"d@example.invalid\",\"password\":\"\",\"portNum\":100,"
                      "\"startPort\":50000,\"uid\":3,\"username\":\"dave\"}"));
  // The mask 0x7077 keeps the owner, group and other bits and leaves out Qt's separate bits for
  // the current user, which would otherwise spoil the comparison. What remains must equal mode
  // 0600; for the cache path below it is 0700.
  QCOMPARE(QFile::permissions(c->settingsFilePath()) & 0x7077,
           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QCOMPARE(QFile::permissions(c->files.cacheFilePath) & 0x7077,
           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The ports are taken as a pair or not at all: the last one is startPort + portNum - 1. From
// 65530, 7 ports would end at 65536 and are refused, while 6 end at 65535 and are kept. A refused
// pair gives 50000 and 100.
void SettingsTest::missingOrMistypedKeysReadAsZero_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("userName");
  QTest::addColumn<int>("uid");
  QTest::addColumn<int>("checkSwitch");
  QTest::addColumn<int>("startPort");
  QTest::addColumn<int>("portNum");
  QTest::newRow("empty object") << QByteArray("{}") << "" << 0 << 0 << 50000 << 100;
  // Values are not converted: the text "9" does not become uid 9, and true does not become 1.
  QTest::newRow("mistyped") << QByteArray(R"({"username":5,"uid":"9","checkSwitch":true})") << ""
                            << 0 << 0 << 50000 << 100;
  // Refusing the ports leaves the rest of the file in force, so the name and uid are still read.
  QTest::newRow("count 0 refused")
      << QByteArray(R"({"username":"e","uid":2,"startPort":42000,"portNum":0})") << "e" << 2 << 0
      << 50000 << 100;
  QTest::newRow("start too low") << QByteArray(R"({"startPort":999,"portNum":5})") << "" << 0 << 0
                                 << 50000 << 100;
  QTest::newRow("end past 65535") << QByteArray(R"({"startPort":65530,"portNum":7})") << "" << 0
                                  << 0 << 50000 << 100;
  QTest::newRow("ends at 65535") << QByteArray(R"({"startPort":65530,"portNum":6,"checkSwitch":1})")
                                 << "" << 0 << 1 << 65530 << 6;
}

void SettingsTest::missingOrMistypedKeysReadAsZero() {
  QFETCH(QByteArray, file);
  Controller* c = restart();
  // Values other than the defaults are put in first, so a zero or empty result proves that the
  // read reset them and did not just skip the key.
  UserInfo::getInstance()->userName = QStringLiteral("before");
  UserInfo::getInstance()->uid = 99;
  c->account.checkSwitch = 1;
  c->account.defaultCheckUrl = QStringLiteral("x");
  writeFile(c->settingsFilePath(), file);
  QVERIFY(c->readConfigFromFile());
  QTEST(UserInfo::getInstance()->userName, "userName");
  QTEST(UserInfo::getInstance()->uid, "uid");
  QTEST(c->account.checkSwitch, "checkSwitch");
  QCOMPARE(c->account.defaultCheckUrl, QString());
  QTEST(c->ports.startPort, "startPort");
  QTEST(c->ports.portNum, "portNum");
}

void SettingsTest::unreadableAndNonJsonFiles() {
  Controller* c = restart();
  QFile::remove(c->settingsFilePath());
  UserInfo::getInstance()->userName = QStringLiteral("kept");
  // The expected message must be announced before the call that logs it; Qt Test fails the test if
  // it does not appear.
  QTest::ignoreMessage(QtDebugMsg, "文件打开失败");
  QVERIFY(!c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->userName, QStringLiteral("kept"));
  // Content that is not JSON counts as read, so the result is true, but the account stays
  // untouched. An empty object behaves differently: it resets the name.
  writeFile(c->settingsFilePath(), "not json");
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(UserInfo::getInstance()->userName, QStringLiteral("kept"));
}

// The first check needs a file without a stored switch; the test before left one that is not JSON.
// checkSwitchChange() and checkUrlChange() save by themselves, as no save is called before the
// restart. First-run flags are kept per name: marking "s5" leaves "isp" still at its first run.
void SettingsTest::checkSettingsAndFirstRunFlagsPersist() {
  Controller* c = restart();
  c->setCheckSwitch(1);
  c = restart();
  c->readConfigFromFile();
  QCOMPARE(c->getCheckSwitch(), 0);  // the plain setter does not save
  c->checkSwitchChange(true);
  c->checkUrlChange(QStringLiteral("https://a.invalid/"));
  QVERIFY(c->getFirstRun(QStringLiteral("s5")));
  QVERIFY(!c->isGuideDone());
  c->setFirstRun(QStringLiteral("s5"));
  c->setFirstRun(QStringLiteral("GuideDone"));
  c = restart();
  c->readConfigFromFile();
  QCOMPARE(c->getCheckSwitch(), 1);
  QCOMPARE(c->getDefaultCheckUrl(), QStringLiteral("https://a.invalid/"));
  QVERIFY(!c->getFirstRun(QStringLiteral("s5")));
  QVERIFY(c->getFirstRun(QStringLiteral("isp")));
  QVERIFY(c->isGuideDone());  // the guide marks itself done as every guide page does
}

// A plain path and a file URL must lead to the same 1234 bytes, even with a space in the name. A
// missing file and a folder both give 0.
void SettingsTest::fileSizeOfPathsAndFileUrls() {
  Controller* c = Controller::getInstance();
  const QString path = QDir::homePath() + QStringLiteral("/pic one.png");
  writeFile(path, QByteArray(1234, 'x'));
  QCOMPARE(c->getFileSize(path), 1234);
  QCOMPARE(c->getFileSize(QUrl::fromLocalFile(path).toString()), 1234);
  QCOMPARE(c->getFileSize(QStringLiteral("file:///nowhere/at/all.png")), 0);
  QCOMPARE(c->getFileSize(QDir::homePath()), 0);
}

ORV_QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
