#include "ClientFuzz.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <unistd.h>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"

namespace orv::fuzz {

namespace {

QString g_home;

void removeHome() {
  if (!g_home.isEmpty()) QDir(g_home).removeRecursively();
}

// The controller logs every step; a run of millions of inputs keeps only what stops it.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
  }
}

void prepareHome() {
  // The inputs are files written and read thousands of times a second: in memory where the
  // machine has a memory file system, as a disk file system makes each write cost milliseconds.
  char inMemory[] = "/dev/shm/orv-client-fuzz-XXXXXX";
  char onDisk[] = "/tmp/orv-client-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(inMemory);
  if (dir == nullptr) dir = ::mkdtemp(onDisk);
  if (dir == nullptr) std::abort();
  g_home = QString::fromLocal8Bit(dir);
  std::atexit(removeHome);
  QDir(g_home).mkpath(QStringLiteral("run"));
  QFile::setPermissions(g_home + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ::setenv("HOME", dir, 1);
  ::setenv("XDG_RUNTIME_DIR", qPrintable(g_home + QStringLiteral("/run")), 1);
  ::setenv("XDG_CONFIG_HOME", qPrintable(g_home + QStringLiteral("/.config")), 1);
  ::setenv("XDG_CACHE_HOME", qPrintable(g_home + QStringLiteral("/.cache")), 1);
  ::setenv("XDG_DATA_HOME", qPrintable(g_home + QStringLiteral("/.local/share")), 1);
  // No Secret Service: a stored password takes the protected file form at once.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
  // Every host a closed loopback port.
  const QJsonObject service{
      {QStringLiteral("api_host"), QStringLiteral("127.0.9.1:9")},
      {QStringLiteral("resource_host"), QStringLiteral("127.0.9.2:9")},
      {QStringLiteral("shop_host"), QStringLiteral("127.0.9.3:9")},
      {QStringLiteral("web_site"), QStringLiteral("https://127.0.9.4:9/")},
      {QStringLiteral("public_ip_url"), QStringLiteral("https://127.0.9.5:9/ip")},
      {QStringLiteral("gateway_default"), QStringLiteral("gw.orvanet.invalid")},
      {QStringLiteral("main_key"), QStringLiteral("pyjhtsswi.cde")},
      {QStringLiteral("update_key"), QString::fromLatin1(kUpdateKey)},
  };
  const QString servicePath = g_home + QStringLiteral("/service.json");
  writeInput(servicePath, QJsonDocument(service).toJson());
  ::setenv("ORV_SERVICE_CONFIG", qPrintable(servicePath), 1);
  QDir::setCurrent(g_home);
}

}  // namespace

Controller& controller() {
  static Controller* made = [] {
    prepareHome();
    qInstallMessageHandler(quietMessages);
    static int argc = 1;
    static char name[] = "client-fuzz";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanet"));
    // Both stay for the whole run, reachable, so that the leak check at exit does not count them.
    new QCoreApplication(argc, argv);
    Controller* c = Controller::getInstance();
    c->addresses.localApiBase = QStringLiteral("http://127.0.9.6:9");
    UserInfo::getInstance()->userName = QStringLiteral("fuzz");
    // The port table the start-up builds, ports 50000 to 50099.
    c->createPortInfoList();
    return c;
  }();
  return *made;
}

QString cacheFolder() { return controller().files.cacheFilePath; }

void writeInput(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
}

void pump() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool settleRequests(Controller& c) {
  // The requests go to closed loopback ports and fail at once; they are let fail rather than
  // aborted, as the client itself would see them. A failure handler may ask again.
  const auto running = [&c] {
    for (QNetworkAccessManager* manager : {c.requests.asyncNetworkManager, c.requests.syncNetworkManager})
      for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly))
        if (reply->isRunning()) return true;
    return false;
  };
  QElapsedTimer clock;
  clock.start();
  while (running()) {
    if (clock.elapsed() > 5000) return false;
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  pump();
  return true;
}

void resetLists(Controller& c) {
  settleRequests(c);
  c.clearProxyState();
  releaseAll(c.messages.systemNotifyList);
  for (LineList* list : {&c.lists.proxyChangeIpInfoList, &c.lists.proxyCheckIpInfoList,
                         &c.staticIps.proxyISPServerInfoList})
    list->clear();
  c.requests.lastSendTimes.clear();
  pump();
}

}  // namespace orv::fuzz
