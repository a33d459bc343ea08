// The controller right after construction, its working folders, the folder copy, the settings
// file and first-run flags, and the small page operations.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "platform/Identity.h"

#include <sys/resource.h>

#include <thread>

namespace {

// CPU time of the calling thread, in milliseconds.
qint64 threadCpuMs() {
  rusage usage{};
  // RUSAGE_THREAD leaves out other threads, so the helper thread that posts the click in the sleep
  // test is not charged to the wait being measured.
  getrusage(RUSAGE_THREAD, &usage);
  // User and system microseconds are added before the division, so fractions are not lost twice:
  // 600 us plus 700 us gives 1 ms, where dividing them separately would give 0.
  return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

}  // namespace

// The slots share the Controller and UserInfo singletons, and Qt Test runs them in declaration
// order, so a slot sees what earlier ones left behind. startValues() has to stay first, because
// later slots overwrite the ports, the language and the lists it checks.
// firstRunProbeNeedsTheExactKey() replaces the controller, so each slot fetches the instance
// itself instead of keeping a pointer from an earlier one.
class ControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void startValues();
  void identityAndFolders();
  void firstRunProbeNeedsTheExactKey();
  void copyDirSkipsMatchingAndEmptyFiles();
  void copyDirWritesPrivateFiles();
  void folderAndDigestHelpers();
  void settingsRoundTripProtectsThePassword();
  void firstRunFlags();
  void languageChangesOnlyOnANewValue();
  void qmlSleepHandlesEventsAndSleepsBetweenThem();
  void portRangeAndTable();
  void changeIpLineTakesTheTodayPortForPortZero();
};

void ControllerTest::startValues() {
  Controller* c = Controller::getInstance();
  QCOMPARE(Controller::getInstance(), c);
  QCOMPARE(c->engine.apiPort, 12369);
  QVERIFY(c->addresses.localApiBase.endsWith(QLatin1String(":12369")));
  QCOMPARE(c->addresses.localApiBase, QStringLiteral("http://127.0.0.1:12369"));
  QCOMPARE(c->engine.programPort, 0);
  QCOMPARE(c->identity.currentPage, QStringLiteral("socks5"));
  QVERIFY(!c->engine.isStart && !c->account.isLogin && !c->messages.publishShowTips &&
          !c->getIsDriverRun());
  QVERIFY(c->files.encryptListFiles);
  QCOMPARE(c->ports.startPort, 50000);
  QCOMPARE(c->ports.portNum, 100);
  QCOMPARE(c->identity.version, QStringLiteral("217"));
  QCOMPARE(c->getShowVersion(), QStringLiteral("2.1.7"));
  QCOMPARE(c->engine.engineExeName, QStringLiteral("Orvanet_S5_Proxy_CP"));
  QCOMPARE(c->update.updateFileName, QStringLiteral("ORV_S5_Proxy_temp.deb"));
  QVERIFY(c->ports.portInfoList.isEmpty() && c->lists.proxyTodayServerInfoList.isEmpty() &&
          c->programProxy.processInfoList.isEmpty() && c->allowList.whiteIpList.isEmpty());
  QVERIFY(c->lists.changeIpLine != nullptr && c->lists.checkPortLine != nullptr);
  // Without a QObject parent this line is not freed through the parent-child tree, unlike the
  // timers below, which are children of the controller and are deleted with it.
  QVERIFY(c->lists.changeIpLine->parent() == nullptr);
  for (QTimer* timer : {c->timers.timer4LocalEvent, c->timers.timer4AreaList,
                        c->timers.timer4ServicStatue, c->timers.timer4TodayList}) {
    QVERIFY(timer != nullptr);
    QCOMPARE(timer->parent(), c);
    // Construction creates these timers but must not start them; a timer already running here
    // would do its work before anything asked for it.
    QVERIFY(!timer->isActive());
  }
  // Both limits are in seconds: 43200 is 12 hours and 86400 is 24 hours.
  QCOMPARE(c->lists.s5KeepBindSecs, 43200);
  QCOMPARE(c->lists.unlimitKeepBindSecs, 86400);

  // Addresses: settings plus fixed paths; the plan kinds are not the page names.
  QCOMPARE(c->addresses.webDomain, QStringLiteral("https://api.orvanet.invalid"));
  QCOMPARE(c->addresses.rechargeDCUrl, QStringLiteral("https://www.orvanet.invalid/datacenter/"));
  QCOMPARE(c->addresses.userCenterUrl, QStringLiteral("https://www.orvanet.invalid/login"));
  QCOMPARE(c->addresses.whiteListUrl,
           QStringLiteral("https://shop.orvanet.invalid/user/get_white_list"));
  QCOMPARE(c->addresses.clientSourceImgUrl,
           QStringLiteral("https://api.orvanet.invalid/ClientSource/img.json"));
  QCOMPARE((QStringList{PlanKind::socks5, PlanKind::s5Unlimited, PlanKind::s5Resid, PlanKind::isp,
                        PlanKind::dc}),
           (QStringList{"SOCKS5", "S5Unlimited", "S5Resid", "ISP", "DC"}));
  // QString compares case-sensitively, so the page name "socks5" and the plan kind "SOCKS5"
  // differ, and passing one where the other is expected matches nothing.
  QVERIFY(c->identity.currentPage != PlanKind::socks5);

  // The unlimited plan's guide stays fixed when the general help page is replaced.
  c->addresses.helpUrl = QStringLiteral("https://help.invalid/");
  QCOMPARE(c->getHelpUrl(), QStringLiteral("https://help.invalid/"));
  QCOMPARE(c->getHelpUrl(QStringLiteral("unlimit")),
           QStringLiteral("https://www.orvanet.invalid/help/user_guide/#S5Unlimited"));
}

void ControllerTest::identityAndFolders() {
  Controller* c = Controller::getInstance();
  QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(c->identity.uuid).hasMatch());
  // The id is rebuilt from the hardware id followed by the MAC address, with no separator;
  // swapping the two would change the digest. An MD5 digest is 16 bytes, which gives the 32
  // lowercase hex digits matched above, without the dashes of a usual UUID.
  const QByteArray identity = (platform::hardwareUuid() + platform::macAddress()).toUtf8();
  QCOMPARE(
      c->identity.uuid,
      QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Md5).toHex()));
  QVERIFY(!c->identity.cpuArch.isEmpty());

  const QString documents = QDir::homePath() + QStringLiteral("/Documents");
  QCOMPARE(c->files.cacheFilePath, documents + QStringLiteral("/ORV_Config"));
  QCOMPARE(c->programProxy.dirverPath, documents + QStringLiteral("/ZUB_Config/ZUBDriver"));
  QVERIFY(QDir(c->files.cacheFilePath + QStringLiteral("/program_image")).exists());
  QVERIFY(QDir(c->programProxy.dirverPath).exists());

  // The report socket listens on the loopback address at a port above the privileged range.
  QVERIFY(c->engine.udpReportPort >= 10100 && c->engine.udpReportPort < 11000);
  QCOMPARE(c->engine.engineUdpSocket->state(), QAbstractSocket::BoundState);
  QCOMPARE(c->engine.engineUdpSocket->localAddress(), QHostAddress(QHostAddress::LocalHost));
  // QCOMPARE needs the same type on both sides, and localPort() returns a quint16, hence the cast.
  // The stored number has to be the port really bound, since it is the one the controller knows
  // the socket by.
  QCOMPARE(int(c->engine.engineUdpSocket->localPort()), c->engine.udpReportPort);
}

// A key that merely starts with "FirstRun" must not end the first run; the controller reports
// false once "FirstRun" itself is stored as false. It is rebuilt after each write, so that both
// answers come from an instance created with the file already in place.
void ControllerTest::firstRunProbeNeedsTheExactKey() {
  const QString ini = appConfigFolder() + QStringLiteral("/settings.ini");
  {
    // The inner block matters: the QSettings destructor writes pending changes to disk, so the
    // file is complete before the next controller is created.
    QSettings flags(ini, QSettings::IniFormat);
    flags.setValue(QStringLiteral("FirstRun_s5"), false);
  }
  // Pointers to the old controller are dangling from here on, and getInstance() on the next line
  // has to build a new one.
  delete Controller::getInstance();
  QVERIFY(Controller::getInstance()->isFirstRunVer());
  {
    QSettings flags(ini, QSettings::IniFormat);
    flags.setValue(QStringLiteral("FirstRun"), false);
  }
  delete Controller::getInstance();
  QVERIFY(!Controller::getInstance()->isFirstRunVer());
  // Leaves no flag file behind for the slots that follow.
  QFile::remove(ini);
}

// copyDir merges instead of mirroring: a differing file is replaced, an identical one is left
// alone, an empty source file is skipped, subfolders are created as needed, and files found only
// in the destination survive.
void ControllerTest::copyDirSkipsMatchingAndEmptyFiles() {
  const QString src = QDir::homePath() + QStringLiteral("/copy-src/");
  const QString dst = QDir::homePath() + QStringLiteral("/copy-dst/");
  writeFile(src + "a.txt", "new a");
  writeFile(src + "same.txt", "same");
  writeFile(src + "empty.txt", "");
  writeFile(src + "sub/deep/b.txt", "b");
  writeFile(dst + "a.txt", "old a");
  writeFile(dst + "same.txt", "same");
  writeFile(dst + "only-here.txt", "mine");
  QFile::setPermissions(dst + "same.txt", QFileDevice::ReadOwner);  // a rewrite would fail

  Controller::getInstance()->copyDir(src, dst);

  QCOMPARE(readFile(dst + "a.txt"), QByteArray("new a"));
  QCOMPARE(readFile(dst + "same.txt"), QByteArray("same"));
  // QFile::permissions also reports the User flags for the current user, so the comparison below
  // is limited to the owner's bits.
  const auto ownerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // The content alone could not tell a skipped file from a rewritten one. A file replaced by a
  // fresh copy would have the owner's write bit, as the next slot shows, so the surviving
  // read-only mode proves that it was not touched.
  QCOMPARE(QFile::permissions(dst + "same.txt") & ownerBits, QFileDevice::ReadOwner);
  QVERIFY(!QFile::exists(dst + "empty.txt"));
  QCOMPARE(readFile(dst + "sub/deep/b.txt"), QByteArray("b"));
  QCOMPARE(readFile(dst + "only-here.txt"), QByteArray("mine"));

  // A missing source copies nothing and creates nothing.
  Controller::getInstance()->copyDir(src + "absent/", dst + "never/");
  QVERIFY(!QDir(dst + "never").exists());
}

// Sources and existing targets start out readable by everyone, and the copies must still end up
// closed to group and others: 0644 becomes 0600, and 0755 becomes 0700.
void ControllerTest::copyDirWritesPrivateFiles() {
  const QString src = QDir::homePath() + QStringLiteral("/private-src/");
  const QString dst = QDir::homePath() + QStringLiteral("/private-dst/");
  using P = QFileDevice;
  // This is mode 0644; adding the three execute flags below makes it 0755.
  const auto open = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
  writeFile(src + "settings.json", "{}");
  writeFile(src + "driver", "#!/bin/sh\n");
  writeFile(src + "sub/list.json", "[]");
  writeFile(dst + "settings.json", "old");
  QVERIFY(QFile::setPermissions(src + "settings.json", open));
  QVERIFY(QFile::setPermissions(src + "sub/list.json", open));
  QVERIFY(QFile::setPermissions(src + "driver", open | P::ExeOwner | P::ExeGroup | P::ExeOther));
  // The old copy and the destination folder are opened wide on purpose, so the test also covers
  // tightening what already exists, not just creating new entries with narrow modes.
  QVERIFY(QFile::setPermissions(dst + "settings.json", open));
  QVERIFY(QFile::setPermissions(dst, open | P::ExeOwner | P::ExeGroup | P::ExeOther));

  Controller::getInstance()->copyDir(src, dst);

  const auto all = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::WriteGroup |
                   P::ExeGroup | P::ReadOther | P::WriteOther | P::ExeOther;
  // Keeps the nine owner, group and other bits and drops the User flags that Qt adds, which would
  // otherwise break the exact comparisons.
  const auto mode = [all](const QString& path) { return QFile::permissions(path) & all; };
  const auto file = P::ReadOwner | P::WriteOwner;
  QCOMPARE(readFile(dst + "settings.json"), QByteArray("{}"));
  QCOMPARE(mode(dst + "settings.json"), file);
  QCOMPARE(mode(dst + "sub/list.json"), file);
  // A program keeps its owner's right to run it, and no more.
  QCOMPARE(mode(dst + "driver"), file | P::ExeOwner);
  // On a folder the execute bit is the right to enter it, so a private folder needs 0700 where a
  // plain file gets 0600.
  QCOMPARE(mode(dst), file | P::ExeOwner);
  QCOMPARE(mode(dst + "sub"), file | P::ExeOwner);
  // Written whole: no temporary file is left beside the copies.
  QCOMPARE(QDir(dst).entryList(QDir::Files | QDir::Hidden), (QStringList{"driver", "settings.json"}));
}

void ControllerTest::folderAndDigestHelpers() {
  const QString root = QDir::homePath() + QStringLiteral("/helpers");
  QVERIFY(ensureDirExists(root + "/a/b/c"));
  // The second call finds the whole path in place and must still report success, so callers can
  // use it without checking first.
  QVERIFY(ensureDirExists(root + "/a/b/c"));
  writeFile(root + "/a/b/c/file.txt", "abc");
  // A default QDir listing leaves out dot files, so a removal that did not ask for hidden entries
  // would leave this one behind and the folder could not be deleted.
  writeFile(root + "/a/.hidden", "h");
  writeFile(root + "/empty", "");
  // This is the published MD5 test value for the three bytes "abc".
  QCOMPARE(fileMd5Hex(root + "/a/b/c/file.txt"),
           QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  // An empty file gives an empty string rather than the MD5 of zero bytes, so a caller cannot tell
  // it from a missing file by this result.
  QVERIFY(fileMd5Hex(root + "/empty").isEmpty());
  QVERIFY(fileMd5Hex(root + "/missing").isEmpty());

  // A link inside is removed as a link; what it points to stays.
  writeFile(QDir::homePath() + "/outside/keep.txt", "keep");
  QVERIFY(QFile::link(QDir::homePath() + "/outside", root + "/a/link"));
  removeDirRecursively(root);
  QVERIFY(!QDir(root).exists());
  QCOMPARE(readFile(QDir::homePath() + "/outside/keep.txt"), QByteArray("keep"));
  removeDirRecursively(root);  // nothing there: nothing happens
}

// Saves known values, looks at the stored file, resets part of the state in memory and reads it
// back. It then alters the file to see which values are refused while the read as a whole still
// succeeds.
void ControllerTest::settingsRoundTripProtectsThePassword() {
  Controller* c = Controller::getInstance();
  UserInfo* user = UserInfo::getInstance();
  user->userName = QStringLiteral("alice");
  user->password = QStringLiteral("s3cret-pass");
  user->email = QStringLiteral("a@example.invalid");
  user->uid = 42;
  c->ports.startPort = 40000;
  c->ports.portNum = 25;
  c->account.checkSwitch = 1;
  c->account.defaultCheckUrl = QStringLiteral("https://check.invalid/");
  c->saveConfigToFile();

  const QByteArray stored = readFile(c->files.cacheFilePath + QStringLiteral("/proxy.json"));
  QVERIFY(!stored.contains("s3cret-pass"));
  QVERIFY(
      QJsonDocument::fromJson(stored).object().value("password").toString().startsWith("orv1:"));
  const QString keyFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          "/Orvanet/secret.key";
  // The mask picks the read bits of group and others, and the default Permissions value is the
  // empty set, so neither may be able to read the key.
  QCOMPARE(QFile::permissions(keyFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
           QFileDevice::Permissions());

  // Resetting these fields first proves that the values compared below came from the file and not
  // from what was still in memory.
  user->userName.clear();
  user->password.clear();
  user->uid = 0;
  c->ports.startPort = 50000;
  c->ports.portNum = 100;
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(user->userName, QStringLiteral("alice"));
  QCOMPARE(user->password, QStringLiteral("s3cret-pass"));
  QCOMPARE(user->email, QStringLiteral("a@example.invalid"));
  QCOMPARE(user->uid, 42);
  QCOMPARE(c->ports.startPort, 40000);
  QCOMPARE(c->ports.portNum, 25);
  QCOMPARE(c->account.checkSwitch, 1);
  QCOMPARE(c->getDefaultCheckUrl(), QStringLiteral("https://check.invalid/"));

  // A range outside 1000..65535 in the file is not taken over; an altered password reads empty.
  QJsonObject json = QJsonDocument::fromJson(stored).object();
  QString sealed = json.value("password").toString();
  // Swaps one character near the end for a different one: an 'A' becomes 'B' and anything else
  // becomes 'A', so the text is certain to change while its length and its "orv1:" prefix stay.
  sealed[sealed.size() - 3] = sealed[sealed.size() - 3] == QLatin1Char('A') ? 'B' : 'A';
  json[QStringLiteral("password")] = sealed;
  // The start port is valid by itself, but 65500 + 100 - 1 = 65599 lies past 65535. The pair is
  // refused together, so 40000 and 25 from the earlier read stay.
  json[QStringLiteral("startPort")] = 65500;
  json[QStringLiteral("portNum")] = 100;
  writeFile(c->files.cacheFilePath + QStringLiteral("/proxy.json"), QJsonDocument(json).toJson());
  // Neither the refused range nor the altered password makes the read fail, so a true result does
  // not mean that every value was taken over.
  QVERIFY(c->readConfigFromFile());
  QCOMPARE(c->ports.startPort, 40000);
  QCOMPARE(c->ports.portNum, 25);
  QVERIFY(user->password.isEmpty());
}

// A name not seen before counts as a first run. Despite its name, setFirstRun marks that run as
// done, so getFirstRun turns false for "isp" while "dc" keeps its own answer.
void ControllerTest::firstRunFlags() {
  Controller* c = Controller::getInstance();
  QVERIFY(c->getFirstRun(QStringLiteral("isp")));
  c->setFirstRun(QStringLiteral("isp"));
  QVERIFY(!c->getFirstRun(QStringLiteral("isp")));
  QVERIFY(c->getFirstRun(QStringLiteral("dc")));
}

void ControllerTest::languageChangesOnlyOnANewValue() {
  Controller* c = Controller::getInstance();
  QCOMPARE(c->getLangList(), (QStringList{"English", "繁體中文"}));
  QSignalSpy spy(c, &Controller::langChanged);
  c->setSelectLang(QStringLiteral("繁體中文"));
  QCOMPARE(c->identity.lang, QStringLiteral("traditional"));
  c->setSelectLang(QStringLiteral("繁體中文"));
  // A name outside getLangList() is ignored: the language stays as it was and no signal is sent.
  c->setSelectLang(QStringLiteral("Deutsch"));
  QCOMPARE(c->identity.lang, QStringLiteral("traditional"));
  c->setSelectLang(QStringLiteral("English"));
  QCOMPARE(c->identity.lang, QStringLiteral("en"));
  // Four calls give two signals: the switch to traditional and the switch back to English count,
  // while the repeated and the unknown name do not.
  QCOMPARE(spy.count(), 2);
}

// The wait runs on the GUI thread. A timer starts a web request after 300 ms and a second thread
// posts a click after 700 ms; both must be handled before the two seconds are over, and with
// little processor time used.
void ControllerTest::qmlSleepHandlesEventsAndSleepsBetweenThem() {
  Controller* c = Controller::getInstance();
  QElapsedTimer clock;
  // Zero and negative waits have to return; if either waited for ever, the test would hang here.
  c->qmlSleep(0);
  c->qmlSleep(-1);

  // A loopback web server that answers every request at once.
  QTcpServer server;
  // No port is given, so the system picks a free one, which serverPort() supplies for the request
  // below.
  QVERIFY(server.listen(QHostAddress::LocalHost));
  connect(&server, &QTcpServer::newConnection, &server, [&server] {
    QTcpSocket* peer = server.nextPendingConnection();
    connect(peer, &QTcpSocket::readyRead, peer, [peer] {
      peer->readAll();
      peer->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
      peer->disconnectFromHost();
    });
  });
  QNetworkAccessManager network;
  qint64 answeredAt = -1;
  // This timer needs a running event loop, and none runs before qmlSleep(2), so the request starts
  // inside the wait being tested.
  QTimer::singleShot(300, &network, [&] {
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))));
    connect(reply, &QNetworkReply::finished, reply, [&answeredAt, &clock, reply] {
      // With any other body, such as the empty one of a failed request, the time stays at -1 and
      // the check after the wait fails.
      if (reply->readAll() == "ok") answeredAt = clock.elapsed();
      reply->deleteLater();
    });
  });
  // A click from outside the GUI thread, as input arrives while the wait sleeps.
  QPushButton button;
  button.resize(60, 20);
  qint64 clickedAt = -1;
  connect(&button, &QPushButton::clicked, &button, [&] { clickedAt = clock.elapsed(); });
  std::thread user([&button] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const QPointF at(5, 5);
    // postEvent may be called from any thread and takes ownership of the event, so nothing is
    // deleted here. The button emits clicked on the release, and the point (5, 5) lies inside its
    // 60 by 20 area.
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
  });

  const qint64 cpuBefore = threadCpuMs();
  clock.start();
  c->qmlSleep(2);
  const qint64 waited = clock.elapsed();
  const qint64 cpu = threadCpuMs() - cpuBefore;
  // Joining comes before the checks because a failing QVERIFY2 returns from the slot, and
  // destroying a std::thread that is still joinable terminates the program.
  user.join();
  // Allows the wait to end up to 50 ms short of its two seconds.
  QVERIFY2(waited >= 1950, qPrintable(QString::number(waited)));
  QVERIFY2(answeredAt > 0 && answeredAt < waited, qPrintable(QString::number(answeredAt)));
  QVERIFY2(clickedAt > 0 && clickedAt < waited, qPrintable(QString::number(clickedAt)));
  // Asleep between events: a small share of the wait is spent on the processor.
  qInfo("qmlSleep(2): %lld ms of CPU in %lld ms", cpu, waited);
  // The limit is one fifth of the wait: for 2000 ms the thread must use less than 400 ms, which a
  // loop polling without sleep would far exceed.
  QVERIFY2(cpu * 5 < waited, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(waited)));
}

void ControllerTest::portRangeAndTable() {
  Controller* c = Controller::getInstance();
  c->ports.startPort = 65530;
  // Six ports from 65530 end at 65530 + 6 - 1 = 65535, the highest port there is.
  c->ports.portNum = 6;
  QCOMPARE(c->getPortRange(), QStringLiteral("65530-65535"));
  c->ports.portNum = 7;  // would end past 65535: the last good text stays
  QCOMPARE(c->getPortRange(), QStringLiteral("65530-65535"));

  c->ports.startPort = 30000;
  c->ports.portNum = 5;
  // Both ports are placed inside the range 30000 to 30004, so the table has to mark them as not
  // usable while still listing them.
  c->engine.apiPort = 30001;
  c->engine.programPort = 30003;
  c->createPortInfoList();
  QCOMPARE(c->getPortInfoList().size(), 5);
  QStringList table;
  for (QObject* entry : c->getPortInfoList()) {
    auto* port = qobject_cast<PortInfo*>(entry);
    // Each entry reads port, colon, used flag, usable flag, with the flags as 0 or 1: "30001:00"
    // is unused but not usable, because the API port occupies it.
    table << QStringLiteral("%1:%2%3")
                 .arg(port->getPort())
                 .arg(port->getUsed())
                 .arg(port->getUsable());
  }
  QCOMPARE(table, (QStringList{"30000:01", "30001:00", "30002:01", "30003:00", "30004:01"}));
}

// Port 0 asks setChangeIpInfo to look up the port by IP in today's list; any other port is taken
// as given.
void ControllerTest::changeIpLineTakesTheTodayPortForPortZero() {
  Controller* c = Controller::getInstance();
  const LinePtr other = makeLine();
  other->setIp(QStringLiteral("203.0.113.9"));
  // This line goes into the list first with a different IP, so code that took the first entry
  // without comparing addresses would return 50009 and fail.
  other->setBindPort(50009);
  const LinePtr today = makeLine();
  today->setIp(QStringLiteral("203.0.113.7"));
  today->setBindPort(50007);
  c->lists.proxyTodayServerInfoList.append(other);
  c->lists.proxyTodayServerInfoList.append(today);

  c->setChangeIpInfo("sid", "203.0.113.7", 0, "srv", "sn", "US", "CA", "LA", "us-west");
  // The controller fills this one object in place, so the pointer taken here also shows the
  // results of the two later calls.
  ProxyServerInfo* line = c->lists.changeIpLine;
  QCOMPARE(line->getBindPort(), 50007);
  QCOMPARE((QStringList{line->getSessionId(), line->getIp(), line->getProxyIp(), line->getSn(),
                        line->getCountry(), line->getState(), line->getCity(),
                        line->getProxyServerRegion()}),
           (QStringList{"sid", "203.0.113.7", "srv", "sn", "US", "CA", "LA", "us-west"}));

  // The list still holds 50007 for this IP, but an explicit port wins over it.
  c->setChangeIpInfo("sid", "203.0.113.7", 50100, "srv", "sn", "US", "CA", "LA", "us-west");
  QCOMPARE(line->getBindPort(), 50100);
  // No line in the list has this IP, so the port becomes 0; the 50100 from the previous call must
  // not linger.
  c->setChangeIpInfo("sid", "198.51.100.1", 0, "srv", "sn", "US", "CA", "LA", "us-west");
  QCOMPARE(line->getBindPort(), 0);
}

ORV_QTEST_MAIN(ControllerTest)
#include "ControllerTest.moc"
