#pragma once
// The controller set up for binding: ten ports 50000..50009 (50000 bound, 50002 the program
// port), a signed-in account, a fake engine and a fake service on loopback addresses, list files
// in a temporary folder, and a pinned clock.
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "FakeEngine.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/listfiles.h"

namespace fixture {

constexpr qint64 now = 1700000000;

inline PortInfo* entry(int port) {
  for (QObject* object : Controller::getInstance()->ports.portInfoList)
    if (qobject_cast<PortInfo*>(object)->getPort() == port) return qobject_cast<PortInfo*>(object);
  return nullptr;
}

inline LinePtr line(const QString& ip, int port = 0, int id = 0) {
  const LinePtr made = makeLine();
  made->setIp(ip);
  made->setBindPort(port);
  made->setId(id);
  made->setCountry(QStringLiteral("US"));
  made->setSn(Controller::getInstance()->files.payloadCipher.encrypt(QStringLiteral("sn-") + ip));
  made->setSessionId(QStringLiteral("sid-") + ip);
  if (port != 0) made->setBindTime(now - 600);
  return made;
}

// Puts the line on its port as a bound line.
inline void hold(const LinePtr& bound) {
  PortInfo* held = entry(bound->getBindPort());
  held->setUsed(true);
  held->holdLine(bound);
  held->setPlanType(PlanKind::socks5);
}

struct BindSetup {
  QTemporaryDir folder;
  FakeEngine engine{QHostAddress(QStringLiteral("127.0.16.1"))};
  FakeEngine service{QHostAddress(QStringLiteral("127.0.16.2"))};
  QStringList replyNames;

  BindSetup() {
    Controller* c = Controller::getInstance();
    c->timers.clock = [] { return now; };
    // The clock is pinned: the one-second send guard would hold back a request the case before
    // sent to a fake service that got the same port.
    c->requests.lastSendTimes.clear();
    c->addresses.localApiBase = engine.base();
    c->addresses.webDomain = service.base();
    c->files.cacheFilePath = folder.path();
    c->identity.localIp = QStringLiteral("192.168.1.20");
    c->identity.localOutIp = QStringLiteral("198.51.100.200");
    c->identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    c->engine.apiPort = 1;
    c->engine.programPort = 50002;
    c->engine.isStart = true;
    // A table of the same start keeps its entries' state, so the previous case's marks would
    // stay: a count of 0 empties it first and the build starts from free entries.
    c->ports.startPort = 50000;
    c->ports.portNum = 0;
    c->createPortInfoList();
    c->ports.portNum = 10;
    c->createPortInfoList();
    // Engines of tests running beside this one may listen on these ports; the tables here are
    // about binding, not about ports of other programs.
    for (int port = 50000; port < 50010; ++port) entry(port)->setUsable(true);
    entry(50000)->setUsed(true);
    for (LineList* list : {&c->lists.proxyServerInfoList, &c->lists.proxyTodayServerInfoList,
                           &c->lists.proxyFavouriteInfoList, &c->lists.proxyCheckIpInfoList,
                           &c->lists.proxyChangeIpInfoList, &c->lists.proxyServerUnlimitInfoList,
                           &c->lists.proxyTodayUnlimtSerList, &c->lists.proxyFavouriteUnlimitInfoList,
                           &c->lists.proxyResidServerInfoList, &c->staticIps.proxyISPServerInfoList,
                           &c->staticIps.proxyTodayISPList, &c->staticIps.proxyTodayDCList})
      list->clear();
    c->binding.checkedBinds.clear();
    c->requests.waitSetPortChan = 0;
    UserInfo* user = UserInfo::getInstance();
    user->userName = QStringLiteral("alice");
    user->password = QStringLiteral("account-secret");
    user->server = QStringLiteral("unl-server");
    user->ipNums = 5;
    user->expireUTC = uint(QDateTime::currentSecsSinceEpoch() + 3600);
    // The names of the engine requests' replies, which carry their tags.
    for (QNetworkAccessManager* manager :
         {c->requests.syncNetworkManager, c->requests.asyncNetworkManager})
      QObject::connect(manager, &QNetworkAccessManager::finished, &engine,
                       [this](QNetworkReply* reply) {
                         if (reply->objectName().startsWith(engine.base()))
                           replyNames << reply->objectName();
                       });
  }

  // The list files the case's answers queued are written into this folder before it goes:
  // written after, they failed, and their reports could reach a program that had finished.
  ~BindSetup() { Controller::getInstance()->files.listWriter->waitIdle(10000); }

  // The list file of the signed-in user, deciphered; empty when it was not written. Both wait
  // for the files asked for so far.
  QJsonArray savedList(ListKind kind) const {
    Controller::getInstance()->files.listWriter->waitIdle(10000);
    QFile file(folder.path() + QLatin1Char('/') + listFileName(QStringLiteral("alice"), kind));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return listFileArray(file.readAll(), Controller::getInstance()->files.payloadCipher)
        .value_or(QJsonArray());
  }
  bool saved(ListKind kind) const {
    Controller::getInstance()->files.listWriter->waitIdle(10000);
    return QFile::exists(folder.path() + QLatin1Char('/') +
                         listFileName(QStringLiteral("alice"), kind));
  }
  // The requests the fake service got on one route.
  QList<FakeEngine::Request> uploads(const QByteArray& route) const {
    QList<FakeEngine::Request> got;
    for (const FakeEngine::Request& request : service.requests)
      if (request.path == route) got << request;
    return got;
  }
  QString deciphered(const QByteArray& text) const {
    return Controller::getInstance()->files.payloadCipher.decrypt(QString::fromLatin1(text));
  }
};

}  // namespace fixture
