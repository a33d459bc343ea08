// The account's controller side against the fake service: sign-in and sign-out, the token and
// the browser (a stub xdg-open on PATH), figures and page addresses, feedback, bulletins and
// their files, the allow-list and its pending count, the update download and the pictures.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

#include "ProxyServerInfo.h"
#include "PublishMsgInfo.h"
#include "DesktopOpener.h"
#include "TestMain.h"
#include "fixtures/SigningKey.h"
#include "UserInfo.h"
#include "UpdateInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "platform/PasswordStore.h"
#include "FakeService.h"

namespace {

// The time the controller's clock returns throughout this test. Expected token times, token ages
// and the end of the bulletin window are worked out from it, so the results do not depend on the
// wall clock.
constexpr qint64 kNow = 1800000000;
// The typed and the served password differ, so a check can tell which one a sign-in kept. Both,
// like the token, are distinctive enough that the searches through files and log lines do not
// match by accident.
const QString kTypedPassword = QStringLiteral("typed-Pass-71");
const QString kServedPassword = QStringLiteral("served-Pass-72");
const QString kToken = QStringLiteral("tok-Secret-73");

// The messages recorded by keepLog since initTestCase() installed it, or since a test last cleared
// the list. The sign-in and browser tests search it for secrets.
QStringList logLines;
// The handler found when keepLog was installed, which is the one SerialTestLog::run() set. Passing
// messages on to it keeps them in the Qt Test results.
QtMessageHandler previousHandler = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  logLines << message;
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

// An unreadable file and an empty one both come back as empty bytes, so a test that cares about
// the difference has to ask QFile::exists() as well.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that does not parse, or whose top level is an array, gives an empty object rather than an
// error.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Builds the fake's answer: a body that parses as JSON goes under "json", anything else is served
// literally under "body". For example, <html> becomes {"body":"<html>"}, which is how the rows
// with a non-JSON answer are made.
QJsonObject reply(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (document.isNull()) return QJsonObject{{"body", QString::fromUtf8(body)}};
  return QJsonObject{{"json", document.isObject() ? QJsonValue(document.object())
                                                  : QJsonValue(document.array())}};
}

// A script reply from a short description: "500" a status, "silent" later than any watchdog,
// else a JSON (or other) body.
QJsonObject scripted(const QByteArray& what) {
  // The two keywords have to be compared before falling through to reply(), which would otherwise
  // serve the words themselves as a body.
  if (what == "500") return QJsonObject{{"status", 500}, {"body", "error"}};
  // The late answer carries code 1, which sign-out and the allow-list requests take as success. If
  // it were accepted after the timeout, the test would see a success where it expects a failure.
  if (what == "silent") return QJsonObject{{"delay", 4}, {"json", QJsonObject{{"code", 1}}}};
  return reply(what);
}

}  // namespace

// Each test scripts answers in the fake service, calls the controller, waits for its signal
// through a QSignalSpy, and then checks the recorded requests, the UserInfo singleton and the
// files. One controller and one fake serve the whole run, and Qt Test runs the slots in the order
// declared here. What init() does not reset, such as page addresses, message lists and the
// allow-list, carries over to the next test, so a test that depends on it has to set it up itself.
class AccountTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void signIn_data();
  void signIn();
  void signInWithAnUnsafeUserNameWritesNoUserFile();
  void signOut_data();
  void signOut();
  void tokenRenewalOpensWithTheTokenHeld();
  void browser_data();
  void browser();
  void removeDirKeepsHiddenEntriesAndNeverEntersLinks();
  void figures_data();
  void figures();
  void configReplacesOnlyNonEmptyAddresses();
  void feedbackPartsAndFailures();
  void updateCheckAndCategories();
  void bulletinsMergeIntoTheirFile();
  void messageFilesFailSafely();
  void allowList_data();
  void allowList();
  void remarksAreStoredWhole();
  void update_data();
  void update();
  void pictures();

 private:
  void signInAs(const QString& user);

  std::unique_ptr<FakeService> fake_;
  // The controller singleton, borrowed and not deleted here.
  Controller* c_ = nullptr;
  QString home_;
  std::unique_ptr<DesktopOpener> opener_;
  // Its public half goes into the service settings in initTestCase(), and update() signs packages
  // with it. Both have to use the same key object for the valid package to verify.
  SigningKey updateKey_;
};

// The order matters: the fake must run before its settings file can be extended, and
// ORV_SERVICE_CONFIG must name the finished file before the first Controller::getInstance(), so
// that the controller starts out with the fake's hosts and this test's key.
void AccountTest::initTestCase() {
  // prepareHome() has pointed HOME at a temporary folder, so everything written below home_
  // belongs to this run and is removed by main() at the end.
  home_ = QDir::homePath();
  fake_ = std::make_unique<FakeService>(home_ + "/fake");
  QVERIFY(fake_->started());
  // The settings this test adds to the fake's service file: the update key, the feedback address.
  QJsonObject settings = json(readFile(fake_->serviceJson()));
  settings.insert("update_key", QString::fromLatin1(updateKey_.publicBase64()));
  settings.insert("feedback_email", "placeholder@orvanet.invalid");
  QFile serviceFile(home_ + "/service.json");
  QVERIFY(serviceFile.open(QIODevice::WriteOnly));
  serviceFile.write(QJsonDocument(settings).toJson());
  // QFile buffers its writes, so the file is closed before its path is announced. A reader could
  // otherwise find it empty or cut short.
  serviceFile.close();
  qputenv("ORV_SERVICE_CONFIG", serviceFile.fileName().toLocal8Bit());

  opener_ = std::make_unique<DesktopOpener>(home_);
  QVERIFY(opener_->ready());

  // Installed before the controller is created, so messages logged during its construction are
  // recorded and searched too.
  previousHandler = qInstallMessageHandler(keepLog);
  c_ = Controller::getInstance();
  // Both timeouts are well below the 5000 ms the spies wait, so a silent service shows up as the
  // controller's own timeout signal and not as a spy that gave up.
  c_->requests.formTimeoutMs = 2000;
  c_->requests.syncPostTimeoutMs = 2000;
  c_->timers.clock = [] { return kNow; };
}

// Qt Test calls this before each test function and before each data row, so rows of the same test
// do not see each other's account, recorded requests or scripted answers.
void AccountTest::init() {
  fake_->clear();
  // The controller holds back a request repeated too soon. Forgetting the send times lets each row
  // send the same request again.
  c_->requests.lastSendTimes.clear();
  // The count of pending allow-list requests. A row that failed halfway could leave it above zero,
  // and the next row's wait for zero would then fail for no reason of its own.
  c_->requests.waitSetPortChan = 0;
  UserInfo* user = UserInfo::getInstance();
  user->userName = user->password = user->pwd = user->token = user->sessionId = QString();
  user->tokenUTC = 0;
  user->uid = 0;
  c_->account.isLogin = false;
}

void AccountTest::cleanupTestCase() {
  // Puts back the handler found at the start before the fake goes away, so what is logged from
  // here on is no longer recorded.
  qInstallMessageHandler(previousHandler);
  fake_.reset();
}

// Puts the account into the signed-in state directly, without a request. It leaves tokenUTC alone,
// so after init() that is 0. Tests that open pages set it themselves, because a token that looks
// old triggers a renewal request.
void AccountTest::signInAs(const QString& user) {
  UserInfo* info = UserInfo::getInstance();
  info->userName = user;
  info->password = kTypedPassword;
  info->token = kToken;
  c_->account.isLogin = true;
}

void AccountTest::signIn_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("signedIn");
  QTest::addColumn<QString>("password");
  QTest::addColumn<qint64>("tokenUTC");
  // The service sends the password encrypted, so the row's answer is made with the controller's
  // own cipher. Data functions run after initTestCase(), so the controller is already configured
  // here.
  const QByteArray pwd = Controller::getInstance()->files.payloadCipher.encrypt(kServedPassword.toUtf8());
  // A template that is not valid JSON yet: "TS" stands where a whole key and value belong, and PWD
  // where an optional field belongs. answer() fills in both.
  const QByteArray full = R"({"code":0,"msg":"","TS","ret_data":{"session_id":"sid-1","expire_time":1900000000,
      "server":"srv","token":"tok-Secret-73","info":{"uid":7,"username":"demo","email":"d@x",PWD
      "ip_nums":5,"isp":2,"ucloud":3}}})";
  // The replacement for PWD brings its own trailing comma, so dropping the field leaves valid
  // JSON. A row without a timestamp puts the unknown key "x" in its place for the same reason.
  const auto answer = [&](const char* stamp, bool withPwd) {
    QByteArray text = full;
    text.replace("\"TS\"", stamp);
    text.replace("PWD", withPwd ? "\"pwd\":\"" + pwd + "\"," : QByteArray());
    return text;
  };
  QTest::newRow("full, timestamp set") << answer(R"("timestamp":1700000000)", true) << true
                                       << kServedPassword << qint64(1700000000);
  // A timestamp of 0 counts as none: the token is then dated by the controller's clock, so
  // tokenUTC becomes 1800000000 and not 0.
  QTest::newRow("timestamp 0") << answer(R"("timestamp":0)", true) << true << kServedPassword << kNow;
  QTest::newRow("timestamp absent") << answer(R"("x":0)", true) << true << kServedPassword << kNow;
  QTest::newRow("no pwd keeps the typed password")
      << answer(R"("x":0)", false) << true << kTypedPassword << kNow;
  // Code 0 alone is not enough for a sign-in. Without ret_data it is reported as a failure, and no
  // password or token time is kept.
  QTest::newRow("no ret_data is a refusal") << QByteArray(R"({"code":0,"msg":"m"})") << false
                                            << QString() << qint64(0);
  QTest::newRow("refusal") << QByteArray(R"({"code":1,"msg":"bad password"})") << false << QString()
                           << qint64(0);
  // The code must be the JSON number 0. The same otherwise complete answer with the text "0" is
  // refused.
  QTest::newRow("code as text is a refusal")
      << answer(R"("timestamp":1)", true).replace(R"("code":0)", R"("code":"0")") << false
      << QString() << qint64(0);
}

// Runs one scripted answer through login() and checks the signal, the form sent, the account in
// memory, the saved login, and that no secret was left readable.
void AccountTest::signIn() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, signedIn);
  QFETCH(QString, password);
  QFETCH(qint64, tokenUTC);
  // Removed first, so that finding no file after a refusal proves that this row wrote none.
  QFile::remove(c_->files.cacheFilePath + "/proxy.json");
  // The signed-in account's check-URL history replaces the one held before.
  c_->lists.checkUrlHistory = QStringList{"http://before/"};
  QFile history(c_->files.cacheFilePath + "/demo_checkUrls.json");
  QVERIFY(history.open(QIODevice::WriteOnly));
  history.write(R"(["http://h1/","http://h2/"])");
  history.close();
  fake_->push("api", "/api/socks/login", {reply(answer)});
  // The spy is connected before the call, so a signal emitted during login() itself would be
  // counted as well.
  QSignalSpy status(c_, &Controller::loginStatus);
  c_->login("demo", kTypedPassword);
  QVERIFY(status.wait(5000));
  QCOMPARE(status.first().at(0).toBool(), signedIn);
  const QJsonArray records = fake_->records("api", "/api/socks/login");
  QCOMPARE(records.size(), 1);
  QCOMPARE(FakeService::field(records[0].toObject(), "username"), QStringLiteral("demo"));
  QCOMPARE(FakeService::field(records[0].toObject(), "password"), kTypedPassword);
  const UserInfo* user = UserInfo::getInstance();
  QCOMPARE(c_->account.isLogin, signedIn);
  // On a refusal the expected password is empty, so the typed one must not stay in memory either.
  QCOMPARE(user->password, password);
  QCOMPARE(qint64(user->tokenUTC), tokenUTC);
  const QStringList expectedHistory =
      signedIn ? QStringList{"http://h1/", "http://h2/"} : QStringList{"http://before/"};
  QCOMPARE(c_->getCheckUrlHistoryList(), expectedHistory);
  if (!signedIn) {
    QVERIFY(!QFile::exists(c_->files.cacheFilePath + "/proxy.json"));
    return;
  }
  QCOMPARE(user->sessionId, QStringLiteral("sid-1"));
  QCOMPARE(user->token, kToken);
  QCOMPARE(user->ipNums, 5);
  // The figures come from differently named keys: ucloud 3 becomes dcTotal, ip_nums 5 becomes
  // ipNums, and expire_time becomes expireUTC.
  QCOMPARE(user->dcTotal, 3);
  QCOMPARE(user->expireUTC, 1900000000u);
  // pwd holds the encrypted form of whichever password was kept. This holds for the row without a
  // served one too, where it decrypts to the typed password.
  QCOMPARE(c_->files.payloadCipher.decrypt(user->pwd), password);
  const QJsonObject saved = json(readFile(c_->files.cacheFilePath + "/proxy.json"));
  QCOMPARE(saved.value("username").toString(), QStringLiteral("demo"));
  if (qEnvironmentVariableIsSet("ORV_KEYRING_HOME")) {
    // The Secret Service holds it; the file keeps nothing of it.
    QCOMPARE(saved.value("password").toString(), QString());
    // The stored text is passed as empty, so the password can only have come from the Secret
    // Service.
    QCOMPARE(platform::loadPassword("demo", QString(), nullptr), password);
  } else {
    // Without a keyring the file itself holds the password in a protected form. It must not be
    // empty, loadPassword() must recover the password from it, and the search below shows that it
    // is not plain text.
    QVERIFY(!saved.value("password").toString().isEmpty());
    QCOMPARE(platform::loadPassword("demo", saved.value("password").toString(), nullptr), password);
  }
  // Neither form of the password, nor the token, is written in the clear anywhere under HOME,
  // nor logged.
  QDirIterator files(home_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    // The sign-in form carries the typed password to the fake service, so the fake's own folder is
    // left out of the search of the client's files.
    if (path.startsWith(home_ + "/fake")) continue;
    const QByteArray content = readFile(path);
    QVERIFY2(!content.contains(kServedPassword.toUtf8()) && !content.contains(kTypedPassword.toUtf8()),
             qPrintable(path));
  }
  // The list is not cleared in this test, so the search also covers start-up and the rows that ran
  // before.
  for (const QString& line : qAsConst(logLines))
    QVERIFY2(!line.contains(kServedPassword) && !line.contains(kTypedPassword) &&
                 !line.contains(kToken),
             qPrintable(line));
}

// The user name becomes part of file names, so "../evil" would lead out of the cache folder. The
// sign-in itself still succeeds; only the saves of the per-user message files are refused.
void AccountTest::signInWithAnUnsafeUserNameWritesNoUserFile() {
  fake_->push("api", "/api/socks/login",
             {reply(R"({"code":0,"ret_data":{"token":"t","info":{"username":"../evil"}}})")});
  QSignalSpy status(c_, &Controller::loginStatus);
  c_->login("x", "y");
  QVERIFY(status.wait(5000));
  QVERIFY(status.first().at(0).toBool());
  QVERIFY(!c_->savePublishInfo({}));
  QVERIFY(!c_->saveSystemNotifyInfo({}));
  QVERIFY(!QFile::exists(c_->files.cacheFilePath + "/../evil_publshInfo.json"));
}

// Sign-out reads the code the other way round from sign-in: the number 1 means success and 0 a
// refusal. As there, the code as text does not count.
void AccountTest::signOut_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("signedOut");
  QTest::newRow("code 1") << QByteArray(R"({"code":1})") << true;
  QTest::newRow("code 0 refuses") << QByteArray(R"({"code":0,"msg":"no"})") << false;
  QTest::newRow("text 1 refuses") << QByteArray(R"({"code":"1","msg":"no"})") << false;
  QTest::newRow("silence") << QByteArray("silent") << false;
}

void AccountTest::signOut() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, signedOut);
  signInAs("demo");
  // A marker value: 0 afterwards shows that the sign-out cleared the token time, 5 that a refusal
  // left it alone.
  UserInfo::getInstance()->tokenUTC = 5;
  c_->account.isLogin = false;  // a refusal signs in again
  fake_->push("api", "/api/socks/logout", {scripted(answer)});
  QSignalSpy status(c_, &Controller::loginOutStatus);
  QSignalSpy timeout(c_, &Controller::loginOutTimeout);
  c_->loginOut();
  // Silence has a signal of its own, loginOutTimeout. loginOutStatus stays quiet, and no new
  // sign-in is made, so isLogin keeps the false set above.
  if (answer == "silent") {
    QVERIFY(timeout.wait(5000));
    QVERIFY(status.isEmpty());
    QVERIFY(!c_->account.isLogin);
    return;
  }
  QVERIFY(status.wait(5000));
  QCOMPARE(status.first().at(0).toBool(), signedOut);
  QCOMPARE(c_->account.isLogin, !signedOut);
  const UserInfo* user = UserInfo::getInstance();
  // After a sign-out the token is the text "0", not an empty string. The user name and password
  // stay held in both outcomes, as the last two checks show.
  QCOMPARE(user->token, signedOut ? QStringLiteral("0") : kToken);
  QCOMPARE(user->tokenUTC, signedOut ? 0u : 5u);
  QCOMPARE(user->userName, QStringLiteral("demo"));
  QCOMPARE(user->password, kTypedPassword);
}

// Pins the token age at which a page visit also renews the token: at 3570 seconds it does not, at
// 3571 it does. In both cases the page opens with the token held at that moment and does not wait
// for the new one.
void AccountTest::tokenRenewalOpensWithTheTokenHeld() {
  opener_->clear();
  const QString page = c_->addresses.webSite + "ips/";
  signInAs("demo");
  UserInfo::getInstance()->tokenUTC = uint(kNow - 3570);
  c_->jumpUrl(page);
  QCOMPARE(opener_->opened(1), QStringList{page + "?autologin=" + kToken});
  // Leaves time for a login request sent by mistake to reach the fake before the count is taken.
  QTest::qWait(300);
  QCOMPARE(fake_->records("api", "/api/socks/login").size(), 0);

  UserInfo::getInstance()->tokenUTC = uint(kNow - 3571);
  QSignalSpy status(c_, &Controller::loginStatus);
  c_->jumpUrl(page);
  // The opener has not been cleared since the first page, so it now holds two addresses and the
  // new one is at index 1.
  QCOMPARE(opener_->opened(2).value(1), page + "?autologin=" + kToken);
  QVERIFY(status.wait(5000));
  QCOMPARE(fake_->records("api", "/api/socks/login").size(), 1);
  // The renewal's own answer (the fake's account) carries the new token.
  QVERIFY(UserInfo::getInstance()->token != kToken);
}

// An empty "opened" column means that no browser may be started. The token goes only into the
// client's own site's pages, and only when the account is signed in and the call asks for a login
// page.
void AccountTest::browser_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("signedIn");
  QTest::addColumn<bool>("loginPage");
  QTest::addColumn<QString>("opened");
  const QString site = Controller::getInstance()->addresses.webSite;
  const QString tail = "autologin=" + kToken;
  // The address already has a query, so the token is joined with "&". The renewal test covers the
  // other case, where "?" starts the query.
  QTest::newRow("site, in, login page") << site + "a?x=1" << true << true << site + "a?x=1&" + tail;
  QTest::newRow("site, in, plain page") << site + "a" << true << false << site + "a";
  QTest::newRow("site, out, login page") << site + "a" << false << true << site + "a";
  // An https address on another host is opened exactly as given, without the token.
  QTest::newRow("advertiser, in") << "https://ads.example/x" << true << true
                                  << "https://ads.example/x";
  QTest::newRow("http elsewhere") << "http://ads.example/x" << true << true << "";
  // Passed on as it is, this text would reach xdg-open as an option and not as an address.
  QTest::newRow("a command, not an address") << "--help" << true << true << "";
  QTest::newRow("empty") << "" << true << true << "";
}

void AccountTest::browser() {
  QFETCH(QString, url);
  QFETCH(bool, signedIn);
  QFETCH(bool, loginPage);
  QFETCH(QString, opened);
  opener_->clear();
  signInAs("demo");
  // The token's age is 0, so no renewal request mixes into these rows.
  UserInfo::getInstance()->tokenUTC = uint(kNow);
  c_->account.isLogin = signedIn;
  logLines.clear();
  c_->jumpUrl(url, loginPage);
  // When nothing should open, the full wait would run out in each such row, so those rows use a
  // shorter one.
  const QStringList arguments = opener_->opened(1, opened.isEmpty() ? 500 : 5000);
  QCOMPARE(arguments, opened.isEmpty() ? QStringList() : QStringList{opened});
  // The address with the token goes to the browser but must not appear in the log.
  for (const QString& line : qAsConst(logLines)) QVERIFY2(!line.contains(kToken), qPrintable(line));
}

// Covers what a recursive delete must not do: follow a link out of the folder, drop hidden
// entries, or act on an empty path.
void AccountTest::removeDirKeepsHiddenEntriesAndNeverEntersLinks() {
  const QString root = home_ + "/cache-root";
  QDir().mkpath(root + "/sub/deeper");
  QDir().mkpath(home_ + "/outside");
  QFile(home_ + "/outside/keep").open(QIODevice::WriteOnly);
  QFile(root + "/sub/deeper/f").open(QIODevice::WriteOnly);
  // The link points at a folder outside the root. Removing the root has to delete the link itself,
  // and the file "keep" shows that its target was not emptied.
  QFile::link(home_ + "/outside", root + "/link");
  QVERIFY(c_->removeDirRecursively(root));
  QVERIFY(!QFileInfo::exists(root));
  QVERIFY(QFile::exists(home_ + "/outside/keep"));

  QDir().mkpath(root);
  QFile(root + "/.hidden").open(QIODevice::WriteOnly);
  // A hidden entry is kept, so the folder cannot be removed and the call reports failure.
  QVERIFY(!c_->removeDirRecursively(root));
  QVERIFY(QFile::exists(root + "/.hidden"));
  QVERIFY(!c_->removeDirRecursively(QString()));
  // A folder that does not exist counts as removed, while the empty path above is a failure.
  QVERIFY(c_->removeDirRecursively(home_ + "/never-there"));
}

// The last column lists all six figures after the answer, starting from "1 100 7 0 0 s" set in
// figures(). A row therefore also shows which figures must not change.
void AccountTest::figures_data() {
  QTest::addColumn<QString>("route");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("tag");
  QTest::addColumn<QString>("signal");
  QTest::addColumn<QString>("expected");  // "status|message", or "" for no signal
  QTest::addColumn<QString>("figures");   // ipNums expireUTC uid flowBalance flowTotal server
  QTest::newRow("ip count reported") << "get_ip" << QByteArray(R"({"code":0,"ret_data":{"ip_num":9}})")
                                     << "1" << "getUserIpNumsStatus" << "true|" << "9 100 7 0 0 s";
  // Tag "0" suppresses only the signal; the count of 9 is still stored.
  QTest::newRow("ip count silent") << "get_ip" << QByteArray(R"({"code":0,"ret_data":{"ip_num":9}})")
                                   << "0" << "getUserIpNumsStatus" << "" << "9 100 7 0 0 s";
  QTest::newRow("ip refusal silent") << "get_ip" << QByteArray(R"({"code":1,"msg":"m"})") << "0"
                                     << "getUserIpNumsStatus" << "" << "1 100 7 0 0 s";
  QTest::newRow("ip refusal reported") << "get_ip" << QByteArray(R"({"code":1,"msg":"m"})") << "1"
                                       << "getUserIpNumsStatus" << "false|m" << "1 100 7 0 0 s";
  // An expiry of 0 is a successful answer that carries a message asking to recharge.
  QTest::newRow("expiry only") << "limitInfo" << QByteArray(R"({"code":0,"ret_data":{"expire_time":0}})")
                               << "" << "getUserExpTimeStatus" << "true|Please recharge"
                               << "1 0 7 0 0 s";
  // Keys missing from the answer keep their old values: the expiry stays 100 and is not read as 0,
  // so no recharge message appears, while uid and server are replaced.
  QTest::newRow("expiry keys absent")
      << "limitInfo" << QByteArray(R"({"code":0,"ret_data":{"uid":8,"server":"t"}})") << ""
      << "getUserExpTimeStatus" << "true|" << "1 100 8 0 0 t";
  QTest::newRow("expiry code as text") << "limitInfo" << QByteArray(R"({"code":"0","msg":"m"})") << ""
                                       << "getUserExpTimeStatus" << "false|m" << "1 100 7 0 0 s";
  // Traffic uses code 1 for success and puts its figures under "data", whereas the other two
  // routes use code 0 and "ret_data".
  QTest::newRow("traffic") << "userflow"
                           << QByteArray(R"({"code":1,"data":{"balance":3,"all_buy":4}})") << ""
                           << "getUserFlowStatus" << "true|" << "1 100 7 3 4 s";
  QTest::newRow("traffic code 0 refuses") << "userflow" << QByteArray(R"({"code":0,"msg":"m"})") << ""
                                          << "getUserFlowStatus" << "false|m" << "1 100 7 0 0 s";
}

void AccountTest::figures() {
  QFETCH(QString, route);
  QFETCH(QByteArray, answer);
  QFETCH(QString, tag);
  QFETCH(QString, signal);
  QFETCH(QString, expected);
  QFETCH(QString, figures);
  UserInfo* user = UserInfo::getInstance();
  user->ipNums = 1;
  user->expireUTC = 100;
  user->uid = 7;
  user->flowBalance = user->flowTotal = 0;
  user->server = "s";
  user->userName = "demo";
  fake_->push("api", "/api/" + (route == "get_ip" ? "socks/get_ip" : route), {reply(answer)});
  // The spy needs the string that the SIGNAL() macro would build, which begins with the signal
  // code. For traffic that is "2getUserFlowStatus(bool,QString)".
  const QByteArray signature =
      QByteArray::number(QSIGNAL_CODE) + signal.toLatin1() + "(bool,QString)";
  QSignalSpy reported(c_, signature.constData());
  if (route == "get_ip") c_->getUserIpNumber(tag);
  if (route == "limitInfo") c_->getUserExpTime();
  if (route == "userflow") c_->getUserFlow();
  // The answer has been handled once the pending request is gone; a silent handler leaves no
  // other trace.
  QTRY_COMPARE_WITH_TIMEOUT(fake_->records("api", "/api/" + (route == "get_ip" ? "socks/get_ip" : route)).size(), 1, 5000);
  // The fake records a request before the client has handled the answer, so the handler gets a
  // little more time. A silent row could otherwise pass merely because it was checked too early.
  QTest::qWait(300);
  if (expected.isEmpty()) {
    QCOMPARE(reported.size(), 0);
  } else {
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().at(0).toBool() ? "true|" : "false|",
             expected.section('|', 0, 0) + "|");
    QCOMPARE(reported.first().at(1).toString(), expected.section('|', 1));
  }
  // All six figures are compared as one string, so a change to a figure the route should not touch
  // fails the row as well.
  QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(user->ipNums)
               .arg(user->expireUTC)
               .arg(user->uid)
               .arg(user->flowBalance)
               .arg(user->flowTotal)
               .arg(user->server),
           figures);
}

// The first answer replaces only the S5 address. The empty ucenter_url does not erase the one
// held, and the recharge and registration addresses stay as they were although the answer names
// others. The second answer has its code as text and changes nothing.
void AccountTest::configReplacesOnlyNonEmptyAddresses() {
  const QString dc = c_->addresses.rechargeDCUrl, help = c_->addresses.helpUrl;
  fake_->push("api", "/api/socks/config",
             {reply(R"({"code":0,"ret_data":{"buy_s5_url":"https://x/s5","ucenter_url":"",
                "buy_dc_url":"https://x/dc","reg_url":"https://x/reg"}})"),
              reply(R"({"code":"0","ret_data":{"buy_s5_url":"https://y/s5"}})")});
  QSignalSpy status(c_, &Controller::getConfigStatus);
  c_->getConfig();
  QVERIFY(status.wait(5000));
  QCOMPARE(status.first().at(0).toBool(), true);
  QCOMPARE(c_->addresses.rechargeS5Url, QStringLiteral("https://x/s5"));
  QVERIFY(!c_->addresses.userCenterUrl.isEmpty());
  QCOMPARE(c_->addresses.rechargeDCUrl, dc);
  QCOMPARE(c_->addresses.helpUrl, help);
  QCOMPARE(c_->getUserRegUrl(), c_->addresses.webSite + "reg");
  QCOMPARE(c_->getHelpUrl("unlimit"), c_->addresses.webSite + "help/user_guide/#S5Unlimited");
  // Without this the second getConfig() would follow the first too closely and could be held back.
  c_->requests.lastSendTimes.clear();
  c_->getConfig();
  QVERIFY(status.wait(5000));
  QCOMPARE(status.last().at(0).toBool(), false);
  QCOMPARE(c_->addresses.rechargeS5Url, QStringLiteral("https://x/s5"));
}

void AccountTest::feedbackPartsAndFailures() {
  signInAs("demo");
  // With no address in the account, automatic reports fall back on the feedback_email setting,
  // which is checked at the end of this test.
  UserInfo::getInstance()->email = QString();
  // The content has line breaks, a control byte and a line that looks like a multipart boundary,
  // so an upload that converts text or splits at the wrong place changes the hash.
  QByteArray picture("\x89PNG\r\n\x1a\n", 8);
  picture += QByteArray(3000, '\x7f') + "\r\n--boundary-like\r\n";
  const QString path = home_ + "/shot one.png";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(picture);
  file.close();

  QSignalSpy status(c_, &Controller::getSuggestBoxStatus);
  // The same picture is given once as a file URL and once as a plain path. Both must arrive as
  // file parts named by the local path, hence the count of two below.
  c_->getSuggestionBoxReq("u@x", "3", "text", {QUrl::fromLocalFile(path).toString(), path});
  QVERIFY(status.wait(5000));
  QCOMPARE(status.takeFirst().at(0).toBool(), true);
  const QJsonObject record = fake_->records("api", "/api/suggestionBox").first().toObject();
  QStringList names;
  int files = 0;
  for (const QJsonValue& value : record.value("parts").toArray()) {
    const QJsonObject part = value.toObject();
    names << part.value("name").toString();
    if (part.value("name").toString() != "file") continue;
    ++files;
    QCOMPARE(part.value("filename").toString(), path);
    QCOMPARE(QCryptographicHash::hash(QByteArray::fromBase64(part.value("value_b64").toString().toLatin1()),
                                      QCryptographicHash::Sha256),
             QCryptographicHash::hash(picture, QCryptographicHash::Sha256));
  }
  QCOMPARE(files, 2);
  QCOMPARE(names.mid(0, 4), (QStringList{"username", "email", "suggestion_type", "suggestion_info"}));

  // An unreadable picture sends nothing; a refused, a silent and a repeated automatic report.
  fake_->clear();
  c_->getSuggestionBoxReq("u@x", "3", "text", {home_ + "/missing.png"});
  // The failure is already there when the call returns; no event loop has to run, since no request
  // is made.
  QCOMPARE(status.size(), 1);
  QCOMPARE(status.takeFirst().at(0).toBool(), false);
  fake_->push("api", "/api/suggestionBox", {scripted("silent"), reply(R"({"code":"1","msg":"m"})")});
  c_->requests.lastSendTimes.clear();
  c_->autoUploadSuggest("[autoupload:price]", "isp plan restocking region:US");
  QVERIFY(status.wait(5000));
  QCOMPARE(status.takeFirst().at(0).toBool(), false);
  c_->requests.lastSendTimes.clear();
  // This repeat of the first report is not sent, even though the send times were cleared and the
  // first got no answer. The second scripted reply is therefore still there for the "[other]"
  // report, and two requests are recorded in all.
  c_->autoUploadSuggest("[autoupload:price]", "isp plan restocking region:US");
  c_->autoUploadSuggest("[other]", "isp plan restocking region:US");
  QVERIFY(status.wait(5000));
  QCOMPARE(status.takeFirst(), (QVariantList{false, "m"}));
  const QJsonArray sent = fake_->records("api", "/api/suggestionBox");
  QCOMPARE(sent.size(), 2);
  QCOMPARE(FakeService::field(sent[0].toObject(), "email"), QStringLiteral("placeholder@orvanet.invalid"));
  QCOMPARE(FakeService::field(sent[1].toObject(), "suggestion_info"),
           QStringLiteral("[other]isp plan restocking region:US"));
}

void AccountTest::updateCheckAndCategories() {
  UpdateInfo* info = UpdateInfo::getInstance();
  QSignalSpy status(c_, &Controller::updateStatus);
  // Only the text "true" forces an update. The JSON value true does not, and neither does the text
  // "false".
  for (const auto& [force, forced] : {std::pair{"\"true\"", true}, {"true", false}, {"\"false\"", false}}) {
    QJsonObject offer = json(QByteArray(R"({"code":1,"ret_data":{"force_update":)") + force +
                             R"(,"desc":"d","version":"218","down_url":"https://x/p.deb"}})");
    c_->dealUpdateInfo(offer);
    QCOMPARE(info->forceUpdate, forced);
    QVERIFY(info->isNeedUpdate);
  }
  QJsonObject none = json(R"({"code":0})");
  c_->dealUpdateInfo(none);
  QVERIFY(!info->isNeedUpdate);
  // An answer without an offer withdraws the need to update but leaves the last download address
  // in place.
  QCOMPARE(info->downUrl, QStringLiteral("https://x/p.deb"));
  QCOMPARE(status.last(), (QVariantList{false, QString()}));
  // The check's form.
  c_->checkUpdate();
  QTRY_COMPARE_WITH_TIMEOUT(fake_->records("api", "/api/client/socks_qt_check_update").size(), 1, 5000);
  const QJsonObject sent = fake_->records("api", "/api/client/socks_qt_check_update")[0].toObject();
  QCOMPARE(FakeService::field(sent, "version"), QStringLiteral("217"));
  QCOMPARE(FakeService::field(sent, "type"), QStringLiteral("install"));

  QJsonObject categories = json(R"({"code":0,"ret_data":[
      {"id":3,"suggestion_type":"T3","suggestion_eng":"E3"},
      {"id":5,"suggestion_type":"T5","suggestion_eng":"E5"}]})");
  QSignalSpy types(c_, &Controller::getSuggestTypeStatus);
  c_->dealGetSuggestionType(categories, QString());
  // Index 0 lists the suggestion_eng texts and 1 the suggestion_type texts; another index gives an
  // empty list. The id lookup searches only the chosen language, so "E5" under index 1 finds
  // nothing and returns 0.
  QCOMPARE(c_->getSuggestTypeList(0), (QStringList{"E3", "E5"}));
  QCOMPARE(c_->getSuggestTypeList(1), (QStringList{"T3", "T5"}));
  QVERIFY(c_->getSuggestTypeList(2).isEmpty());
  QCOMPARE(c_->getSuggestTypeId(0, "E5"), 5);
  QCOMPARE(c_->getSuggestTypeId(1, "E5"), 0);
  QJsonObject refused = json(R"({"code":"0","msg":"m"})");
  c_->dealGetSuggestionType(refused, QString());
  // A refused answer keeps the categories already loaded.
  QCOMPARE(c_->getSuggestTypeList(0).size(), 2);
  QCOMPARE(types.last(), (QVariantList{false, "m"}));
}

// Follows bulletins from the answer to the encrypted per-user file and back. The tag "start:end"
// passed along with an answer is the time window that was asked for.
void AccountTest::bulletinsMergeIntoTheirFile() {
  signInAs("demo");
  const QString file = c_->files.cacheFilePath + "/demo_publshInfo.json";
  QFile::remove(file);
  releaseAll(c_->messages.publishMsgList);
  c_->messages.publishShowTips = false;
  const auto answer = [](const char* data) {
    QJsonObject a = json(QByteArray(R"({"code":1,"data":)") + data + "}");
    return a;
  };
  const auto stored = [&] {
    const QByteArray raw = readFile(file);
    return QString::fromUtf8(c_->files.payloadCipher.decrypt(raw));
  };
  QSignalSpy status(c_, &Controller::publishMsgStatus);

  QJsonObject first = answer(R"([{"id":1,"createTime":100,"title":"a","content":"x"},
                                  {"id":2,"createTime":200,"title":"b","content":"y"}])");
  c_->dealPublishMsg(first, "0:500");
  QCOMPARE(status.size(), 1);
  QVERIFY(c_->getPublishShowTips());
  // The file is sorted newest first and each entry gains a read mark, false at first. The keys are
  // in alphabetical order because QJsonObject keeps them that way.
  QCOMPARE(stored(), QStringLiteral(R"([{"content":"y","createTime":200,"id":2,"read":false,"title":"b"},)"
                                    R"({"content":"x","createTime":100,"id":1,"read":false,"title":"a"}])"));
  QVERIFY(!readFile(file).endsWith('\n'));
  c_->setPublishReaded(1);
  c_->setPublishShowTips(false);

  // The engine stops: the list is emptied; the next answer meets the file's read marks.
  c_->clearProxyState();
  // Message 1 comes back with a new title, 2 is missing and 3 is new. The file then holds just 3
  // and 1: the answer decides which messages exist, and the file adds only the read mark of
  // message 1, matched by id.
  QJsonObject again = answer(R"([{"id":1,"createTime":100,"title":"a2","content":"x"},
                                  {"id":3,"createTime":300,"title":"c","content":"z"}])");
  c_->dealPublishMsg(again, "0:600");
  QCOMPARE(status.size(), 2);
  QVERIFY(c_->getPublishShowTips());
  QCOMPARE(stored(), QStringLiteral(R"([{"content":"z","createTime":300,"id":3,"read":false,"title":"c"},)"
                                    R"({"content":"x","createTime":100,"id":1,"read":true,"title":"a2"}])"));

  // Nothing to merge, a window the wrong way round, a refusal: no save, no success.
  const QByteArray before = readFile(file);
  QJsonObject empty = answer("[]");
  c_->dealPublishMsg(empty, "0:700");
  c_->dealPublishMsg(again, "800:700");
  QJsonObject refused = json(R"({"code":"1","msg":"m"})");
  c_->dealPublishMsg(refused, "0:700");
  // The three calls above add a single signal, from 2 to 3, and it reports a failure. The empty
  // answer and the reversed window stay silent.
  QCOMPARE(status.size(), 3);
  QCOMPARE(status.last().at(0).toBool(), false);
  QCOMPARE(readFile(file), before);
  // A read mark for no message still rewrites the file.
  QFile::remove(file);
  c_->setPublishReaded(99);
  QVERIFY(QFile::exists(file));

  // The request: starting at 0, tag "0:<now>", no guard.
  QSignalSpy asked(c_, &Controller::publishMsgStatus);
  // A default answer serves repeated requests, whereas a pushed one is used up in turn. Two
  // requests are expected here.
  fake_->setDefault("api", "/api/JuheMsg", reply(R"({"code":1,"data":[{"id":5,"createTime":5}]})"));
  c_->getPublishMsgApiReq();
  c_->getPublishMsgApiReq();
  QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 5000);
  const QJsonArray records = fake_->records("api", "/api/JuheMsg");
  QCOMPARE(records.size(), 2);
  QCOMPARE(FakeService::field(records[0].toObject(), "starttime"), QStringLiteral("0"));
  QCOMPARE(FakeService::field(records[0].toObject(), "endtime"), QString::number(kNow));
  QCOMPARE(c_->requests.waitSetPortChan, 0);
}

void AccountTest::messageFilesFailSafely() {
  signInAs("demo");
  const QString file = c_->files.cacheFilePath + "/demo_systemNotifyInfo.json";
  releaseAll(c_->messages.systemNotifyList);
  for (int i = 1; i <= 2; ++i) {
    // Created without a parent. From the append on, the notice belongs to the controller's list,
    // which releaseAll() empties.
    auto* notice = new PublishMsgInfo();
    notice->setId(i);
    notice->setCreateTime(i * 10);
    // Non-Latin letters, quotes and a line break have to survive the JSON text and the encryption
    // unchanged.
    notice->setTitle(QString::fromUtf8("通知 \"%1\"\n").arg(i));
    c_->messages.systemNotifyList.append(notice);
  }
  QVERIFY(c_->saveSystemNotifyInfo(c_->messages.systemNotifyList));
  QSignalSpy read(c_, &Controller::notifyMsgStatus);
  c_->readSystemNotifyInfo();
  // The second read must replace the list and not add to it, so the size stays 2. The notice with
  // the later time, 20, comes first.
  c_->readSystemNotifyInfo();
  QCOMPARE(read.size(), 2);
  QCOMPARE(c_->messages.systemNotifyList.size(), 2);
  QCOMPARE(qobject_cast<PublishMsgInfo*>(c_->messages.systemNotifyList[0])->getTitle(),
           QString::fromUtf8("通知 \"2\"\n"));

  // A failed write keeps the old file.
  const QByteArray whole = readFile(file);
  // A full disk, as far as this process can tell: writes beyond 64 bytes fail.
  rlimit limits{};
  QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limits), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
  // limit fails with an error that the save can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = limits;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // limit again afterwards.
  small.rlim_cur = 64;
  QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // One notice fewer than the file holds, so a file left unchanged cannot be mistaken for a save
  // that happened to write the same content.
  const bool saved = c_->saveSystemNotifyInfo(c_->messages.systemNotifyList.mid(1));
  ::setrlimit(RLIMIT_FSIZE, &limits);
  std::signal(SIGXFSZ, oldHandler);
  // Checked only after the limit and the signal handler are back: a failing QVERIFY returns at
  // once and would leave them in force for the tests that follow.
  QVERIFY(!saved);
  QCOMPARE(readFile(file), whole);

  // A file cut short gives no list and no signal.
  QFile cut(file);
  QVERIFY(cut.open(QIODevice::WriteOnly));
  cut.write(whole.left(whole.size() / 2));
  cut.close();
  c_->readSystemNotifyInfo();
  QCOMPARE(read.size(), 2);
  // The notices held from the earlier reads are gone too; a damaged file does not leave the old
  // list standing.
  QVERIFY(c_->messages.systemNotifyList.isEmpty());
}

// Gives each of the four requests six outcomes, 24 rows in all. A refusal reports the request's
// failure text followed by the service's message, while a non-JSON body, a network error and
// silence share its timeout text.
void AccountTest::allowList_data() {
  QTest::addColumn<QString>("request");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("expected");  // "true", "false|<text>", or "none"
  const struct {
    const char* name;
    const char* success;
    const char* failure;
    const char* timeout;
  } requests[] = {
      {"fetch", R"({"code":1,"ret_data":{"list":[{"id":4,"mark_ip":"1.2.3.4","created_at":9,"mark":"m"}]}})",
       "get white ip list fail:", "get WhiteIPList timeout,Please try again."},
      {"save", R"({"code":1,"ret_data":12,"timestamp":77})", "save white ip list fail:",
       "save WhiteIPList timeout,Please try again."},
      {"delete", R"({"code":1})", "del white ip list fail:", "del WhiteIPList timeout,Please try again."},
      {"remark", R"({"code":1})", "remark white ip list fail:",
       "remark WhiteIPList timeout,Please try again."},
  };
  for (const auto& r : requests) {
    const QString name = QString::fromLatin1(r.name);
    QTest::newRow(qPrintable(name + " 1")) << name << QByteArray(r.success) << "true";
    QTest::newRow(qPrintable(name + " text 1"))
        << name << QByteArray(R"({"code":"1","msg":"m"})") << QString("false|") + r.failure + "m";
    QTest::newRow(qPrintable(name + " 0"))
        << name << QByteArray(R"({"code":0,"msg":"n"})") << QString("false|") + r.failure + "n";
    QTest::newRow(qPrintable(name + " not JSON"))
        << name << QByteArray("<html>") << QString("false|") + r.timeout;
    QTest::newRow(qPrintable(name + " network error"))
        << name << QByteArray("500") << QString("false|") + r.timeout;
    QTest::newRow(qPrintable(name + " silence"))
        << name << QByteArray("silent") << QString("false|") + r.timeout;
  }
}

void AccountTest::allowList() {
  QFETCH(QString, request);
  QFETCH(QByteArray, answer);
  QFETCH(QString, expected);
  releaseAll(c_->allowList.whiteIpList);
  auto* existing = new ProxyServerInfo();
  existing->setId(4);
  existing->setIp("1.2.3.4");
  // One known entry with id 4, the target of the delete and remark rows. On a failure it must
  // still be there with its remark empty.
  c_->allowList.whiteIpList.append(existing);
  const QString path = request == "fetch"    ? "/user/get_white_list"
                       : request == "save"   ? "/user/save_white_ip"
                       : request == "delete" ? "/user/del_white_ip"
                                             : "/user/update_white_mark";
  fake_->push("shop", path, {scripted(answer)});
  // A successful save fetches the list again by itself. This default answers that fetch with an
  // empty list, while the fetch rows get the pushed answer first.
  fake_->setDefault("shop", "/user/get_white_list", reply(R"({"code":1,"ret_data":{"list":[]}})"));
  // The signal depends on the row, so the old string form is used, which QSignalSpy accepts at run
  // time.
  const char* signal = request == "fetch"    ? SIGNAL(getWhiteIPListStatus(bool, QString))
                       : request == "save"   ? SIGNAL(saveWhiteIPListStatus(bool, QString))
                       : request == "delete" ? SIGNAL(delWhiteIPListStatus(bool, QString))
                                             : SIGNAL(remarkWhiteIPListStatus(bool, QString));
  QSignalSpy status(c_, signal);
  QSignalSpy fetched(c_, &Controller::getWhiteIPListStatus);
  if (request == "fetch") c_->getWhiteListReq();
  if (request == "save") c_->saveWhiteIpReq("5.6.7.8");
  if (request == "delete") c_->delWhiteIpReq(4);
  if (request == "remark") c_->remarkWhiteIpReq(4, "new mark");
  QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 6000);
  // The count must come back to zero after each outcome, timeouts and refusals included.
  QTRY_COMPARE_WITH_TIMEOUT(c_->requests.waitSetPortChan, 0, 6000);
  QCOMPARE(status.size(), 1);
  const bool ok = expected == "true";
  QCOMPARE(status.first().at(0).toBool(), ok);
  if (!ok) QCOMPARE(status.first().at(1).toString(), expected.section('|', 1));
  const auto entry = [&](int i) { return qobject_cast<ProxyServerInfo*>(c_->allowList.whiteIpList.value(i)); };
  if (!ok) {
    QCOMPARE(c_->allowList.whiteIpList.size(), 1);
    QCOMPARE(entry(0)->getRemark(), QString());
    return;
  }
  if (request == "fetch") QCOMPARE(entry(0)->getRemark(), QStringLiteral("m"));
  if (request == "delete") QVERIFY(c_->allowList.whiteIpList.isEmpty());
  if (request == "remark") QCOMPARE(entry(0)->getRemark(), QStringLiteral("new mark"));
  if (request == "save") {
    // The save's own re-fetch, counted too, has replaced the list by the service's.
    QTRY_COMPARE_WITH_TIMEOUT(fetched.size(), 1, 5000);
    // One fetch was recorded, and the fake's empty list has replaced the entry added at the start.
    QCOMPARE(fake_->records("shop", "/user/get_white_list").size(), 1);
    QVERIFY(c_->allowList.whiteIpList.isEmpty());
  }
}

void AccountTest::remarksAreStoredWhole() {
  releaseAll(c_->allowList.whiteIpList);
  auto* existing = new ProxyServerInfo();
  existing->setId(4);
  c_->allowList.whiteIpList.append(existing);
  fake_->setDefault("shop", "/user/update_white_mark", reply(R"({"code":1})"));
  // The texts contain common separator characters and the path of another request, and the last is
  // empty. A remark must reach the service and the entry unchanged, and must not be taken for a
  // sign-in answer, which the login spy checks.
  for (const QString& mark : {QStringLiteral("a:b:c"), QStringLiteral("x|y|z"),
                              QStringLiteral("/api/socks/login"), QString()}) {
    QSignalSpy status(c_, &Controller::remarkWhiteIPListStatus);
    QSignalSpy login(c_, &Controller::loginStatus);
    c_->remarkWhiteIpReq(4, mark);
    // remarkWhiteIpReq() returns only after the answer has been handled, so the signal is checked
    // without waiting.
    QCOMPARE(status.size(), 1);
    QVERIFY(status.first().at(0).toBool());
    QCOMPARE(existing->getRemark(), mark);
    QCOMPARE(login.size(), 0);
    QCOMPARE(c_->requests.waitSetPortChan, 0);
    QCOMPARE(FakeService::field(fake_->records("shop", "/user/update_white_mark").last().toObject(), "mark"),
             mark);
  }
  QVERIFY(c_->allowList.pendingRemarks.isEmpty());
}

void AccountTest::update_data() {
  QTest::addColumn<QString>("variant");
  QTest::addColumn<bool>("succeeds");
  // Only "valid" may succeed. Each other variant breaks one condition: the signing key, the
  // content, the length, the announced size, the signed version or the https address.
  for (const char* v : {"valid", "wrong key", "flipped byte", "truncated", "no length", "older",
                        "http"})
    QTest::newRow(v) << QString::fromLatin1(v) << (QByteArray(v) == "valid");
}

void AccountTest::update() {
  QFETCH(QString, variant);
  QFETCH(bool, succeeds);
  opener_->clear();
  // A package left by an earlier row would spoil the later check that a failed download leaves no
  // file.
  QFile::remove(c_->updateFilePath());
  // Begins like a Debian package, which is an ar archive, and is cut to 400 bytes so that the
  // progress figures are known.
  QByteArray package = "!<arch>\n";
  while (package.size() < 400) package += "debian-binary   0           0     0     100644  4         `\n";
  package.truncate(400);
  const SigningKey other;
  // The "older" signature is made with the right key over the right bytes but names version 216,
  // below the 217 the client reports as its own, so only the version can cause the refusal.
  const QByteArray signature = variant == "wrong key" ? other.signatureFile(217, package)
                               : variant == "older"   ? updateKey_.signatureFile(216, package)
                                                      : updateKey_.signatureFile(217, package);
  QByteArray served = package;
  // Changes one bit and keeps the length, so the signature check is what has to notice. The
  // truncated variant serves 399 of the 400 signed bytes.
  if (variant == "flipped byte") served[200] = char(served[200] ^ 0x20);
  if (variant == "truncated") served.chop(1);
  // The steps are running totals: 100 bytes, then 250, then the rest up to 400. They match the
  // progress reports accepted below.
  QJsonObject body{{"body_b64", QString::fromLatin1(served.toBase64())},
                   {"steps", QJsonArray{100, 250}}};
  if (variant == "no length") body.insert("no_length", true);
  fake_->push("api", "/pkg/client.deb", {body});
  fake_->push("api", "/pkg/client.deb.sig", {QJsonObject{{"body", QString::fromLatin1(signature)}}});
  QSignalSpy progress(c_, &Controller::sendDownloadUpdatePraProgress);
  QSignalSpy success(c_, &Controller::sendDownloadFileSuccess);
  QSignalSpy failure(c_, &Controller::sendDownloadFileFail);
  QString address = "https://" + fake_->host("api") + "/pkg/client.deb";
  if (variant == "http") address.replace("https://", "http://");
  c_->downloadUpdateFile(address);
  if (succeeds) {
    QVERIFY(success.wait(8000));
    // The body came in three steps, each report naming the whole size; a slow reader may see
    // two steps as one.
    QStringList reports;
    for (const QVariantList& report : qAsConst(progress))
      reports << QStringLiteral("%1/%2").arg(report[0].toInt()).arg(report[1].toInt());
    reports.removeDuplicates();
    QVERIFY2(reports.size() >= 2 && reports.last() == "400/400", qPrintable(reports.join(' ')));
    for (const QString& report : qAsConst(reports))
      QVERIFY2(QStringList({"100/400", "250/400", "400/400"}).contains(report), qPrintable(report));
    QCOMPARE(failure.size(), 0);
    QCOMPARE(readFile(c_->updateFilePath()), package);
    // The mask covers the group bits (0x0070) and the bits for others (0x0007) of QFile's
    // permissions, so the package is accessible to its owner alone.
    QCOMPARE(QFileInfo(c_->updateFilePath()).permissions() & 0x0077, QFile::Permissions());
    // Only the update package is ever handed on, whatever else a page names.
    QVERIFY(!c_->runProgrameByName(QStringLiteral("Orvanet_S5_Proxy_CP")));
    // This path leads to the very same file, but only the plain update file name is accepted.
    QVERIFY(!c_->runProgrameByName(c_->files.cacheFilePath + QStringLiteral("/./") + c_->getUpdateFileName()));
    QVERIFY(c_->runProgrameByName(c_->getUpdateFileName()));
    QCOMPARE(opener_->opened(1), QStringList{c_->updateFilePath()});
    // A package changed after it verified is not handed on.
    QFile changed(c_->updateFilePath());
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("x");
    changed.close();
    // The package is now 401 bytes long. That it is refused shows that the content is checked
    // again at the hand-over and not only after the download.
    QVERIFY(!c_->runProgrameByName(c_->getUpdateFileName()));
    return;
  }
  // Lets the whole exchange finish, so that a late success or a second failure signal would be
  // counted.
  QTest::qWait(1500);
  QCOMPARE(success.size(), 0);
  // The update dialog is told, so that it offers its way out.
  QCOMPARE(failure.size(), 1);
  QVERIFY(!QFile::exists(c_->updateFilePath()));
  QVERIFY(!c_->runProgrameByName(c_->getUpdateFileName()));
  QCOMPARE(opener_->opened(1, 300), QStringList());
  // No download may be left pending after a failure.
  QVERIFY(c_->update.reply == nullptr);
}

void AccountTest::pictures() {
  // The list keeps all seven entries, including three whose names are not plain file names. Those
  // are dropped only when the pictures are downloaded.
  QJsonObject list = json(R"({"code":0,"ret_data":[
      {"pic_name":"b.png","pic_link":"https://l/b","pic_type":1,"weight":5},
      {"pic_name":"a b.png","pic_link":"https://l/a","pic_type":1,"weight":1},
      {"pic_name":"side.png","pic_link":"https://l/side","pic_type":2,"weight":3},
      {"pic_name":"slow.png","pic_link":"https://l/slow","pic_type":2,"weight":1},
      {"pic_name":"../x","pic_link":"https://l/x","pic_type":1,"weight":0},
      {"pic_name":"a/b","pic_link":"https://l/y","pic_type":1,"weight":0},
      {"pic_name":".","pic_link":"https://l/z","pic_type":2,"weight":0}]})");
  c_->dealGetClientSourceImgV2(list);
  QCOMPARE(c_->pictures.clientSourceImgList.size(), 7);
  QJsonObject refused = json(R"({"code":1,"ret_data":[]})");
  c_->dealGetClientSourceImgV2(refused);
  QCOMPARE(c_->pictures.clientSourceImgList.size(), 7);

  // The space in "a b.png" has to be percent-encoded in the request, while the saved file keeps
  // the plain name.
  for (const char* name : {"b.png", "a%20b.png", "side.png"})
    fake_->push("api", QStringLiteral("/ClientSource/") + name, {QJsonObject{{"body", name}}});
  fake_->push("api", "/ClientSource/slow.png", {QJsonObject{{"delay", 5}, {"body", "late"}}});
  c_->pictures.downloadTimeoutMs = 1000;
  // On a fresh connection the pictures' host is verified against the configured trust store too.
  c_->requests.asyncNetworkManager->clearConnectionCache();
  QElapsedTimer took;
  took.start();
  c_->downloadClientSourceImgs();
  // The download call blocks until it is done. Finishing in under 4 seconds shows that the slow
  // picture was given up after its 1000 ms and not waited for.
  QVERIFY(took.elapsed() < 4000);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/Img";
  // The exact listing, hidden files included, shows that neither a partial slow.png nor a file for
  // the rejected names was left behind.
  QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
           (QStringList{"a b.png", "b.png", "side.png"}));
  QVERIFY(!QFile::exists(home_ + "/x"));
  // Pictures are ordered by weight, not by their place in the answer: "a b.png" with weight 1
  // comes before "b.png" with 5.
  QCOMPARE(c_->getclientSourceImgDownSuccList(1), (QStringList{folder + "/a b.png", folder + "/b.png"}));
  QCOMPARE(c_->getclientSourceImgDownSuccList(2), QStringList{folder + "/side.png"});
  // A click opens its own picture's link: the index among the pictures the carousel shows.
  QCOMPARE(c_->searchClientSourceImgUrl(1, 0), QStringLiteral("https://l/a"));
  QCOMPARE(c_->searchClientSourceImgUrl(1, 1), QStringLiteral("https://l/b"));
  QCOMPARE(c_->searchClientSourceImgUrl(2, 0), QStringLiteral("https://l/side"));
  // The second picture of type 2 is slow.png, which was not downloaded and so is not shown. Its
  // index gives an empty address.
  QCOMPARE(c_->searchClientSourceImgUrl(2, 1), QString());
  QCOMPARE(c_->searchClientSourceImgUrl(-1), QString());
  QCOMPARE(c_->searchClientSourceImgUrl(7), QString());
}

ORV_QTEST_MAIN(AccountTest)
#include "AccountTest.moc"
