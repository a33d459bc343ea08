// The controller's making: start values, identity, working folders and the report socket.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/wholefile.h"
#include "platform/Ports.h"

namespace {

// Builds the one Controller that getInstance hands out. The constructor loads the service settings
// first, because the addresses, the driver values and the payload key are derived from them, then
// creates the process, network and timer objects, works out the machine's identity and prepares
// the working folders. Last it binds the local UDP socket on which the engine's reports arrive.
// copyDir fills the working folders from those beside the program, replacing files whose content
// differs.
QString architectureText() {
  const QString arch = QSysInfo::currentCpuArchitecture();
  if (arch == QLatin1String("i386")) return QStringLiteral("X86");
  if (arch == QLatin1String("x86_64")) return QStringLiteral("AMD64");
  if (arch == QLatin1String("arm")) return QStringLiteral("ARM");
  if (arch == QLatin1String("arm64")) return QStringLiteral("ARM64");
  if (arch == QLatin1String("ia64")) return QStringLiteral("IA64");
  qDebug() << "Unknown processor architecture";
  return QStringLiteral("unknown");
}

void makePrivateFolder(const QString& path) {
  // On a folder the execute right is the right to enter it; without it the owner could not open
  // the files inside.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
}

// The Documents folder is $HOME/Documents, the rule the engine's user-info file follows too.
QString documentsFolder() { return QDir::homePath() + QStringLiteral("/Documents"); }

}  // namespace

Controller* Controller::s_instance = nullptr;

Controller* Controller::getInstance() {
  // The pointer is set only once the constructor has returned, so nothing the constructor calls
  // may call getInstance: it would still find null and build a second controller. There is no lock
  // either, so the first call belongs to one thread, the one the object then lives in.
  if (s_instance == nullptr) s_instance = new Controller(nullptr);
  return s_instance;
}

Controller::Controller(QObject* parent) : QObject(parent) {
  addresses.settings = loadServiceSettings(QCoreApplication::applicationDirPath());
  addresses.webSite = addresses.settings.webSite;
  addresses.webDomain = addresses.settings.webDomain;
  addresses.webDomain4Line = addresses.settings.webDomain4Line;
  addresses.shopDomain = addresses.settings.shopDomain;
  addresses.proxyServerAddress = addresses.settings.gatewayHost;
  // webDomain and shopDomain are joined to paths that bring their own slash, so the settings must
  // give them without a trailing one.
  addresses.ipsPackageUrl = addresses.webDomain + QStringLiteral("/api/get_ips_package");
  addresses.unlimitPackageUrl = addresses.webDomain + QStringLiteral("/api/get_unlimit_package");
  addresses.staticHouseCountryUrl =
      addresses.webDomain + QStringLiteral("/api/get_static_house_country");
  addresses.numPriceByCountryUrl =
      addresses.shopDomain + QStringLiteral("/static_house/get_num_price_by_country");
  addresses.ucloudCountryUrl = addresses.webDomain + QStringLiteral("/api/get_ucloud_country");
  addresses.ispCountryUrl = addresses.webDomain + QStringLiteral("/api/get_isp_country");
  addresses.addOrderUrl = addresses.shopDomain + QStringLiteral("/user/add_order");
  addresses.paypalPayUrl = addresses.shopDomain + QStringLiteral("/pay/paypal_pay");
  addresses.orderPayStatusUrl = addresses.shopDomain + QStringLiteral("/get_order_pay_status");
  addresses.couponCodeInfoUrl = addresses.shopDomain + QStringLiteral("/getCouponCodeInfo");
  addresses.whiteListUrl = addresses.shopDomain + QStringLiteral("/user/get_white_list");
  addresses.delWhiteIpUrl = addresses.shopDomain + QStringLiteral("/user/del_white_ip");
  addresses.saveWhiteIpUrl = addresses.shopDomain + QStringLiteral("/user/save_white_ip");
  addresses.updateWhiteMarkUrl = addresses.shopDomain + QStringLiteral("/user/update_white_mark");
  addresses.juheMsgUrl = addresses.webDomain + QStringLiteral("/api/JuheMsg");
  // Unlike the domains above, webSite has to end in a slash, since the page names are appended
  // bare.
  addresses.userCenterUrl = addresses.webSite + QStringLiteral("login");
  addresses.helpUrl = addresses.webSite + QStringLiteral("help/user_guide");
  addresses.rechargeS5Url = addresses.webSite + QStringLiteral("ips/");
  addresses.rechargeUnlimitUrl = addresses.webSite + QStringLiteral("unlimited/");
  addresses.rechargeISPUrl = addresses.webSite + QStringLiteral("isp/");
  addresses.rechargeDCUrl = addresses.webSite + QStringLiteral("datacenter/");
  addresses.paymentUrl = addresses.webSite + QStringLiteral("payment");
  addresses.countryCodeUrl = addresses.webSite + QStringLiteral("area");
  addresses.referralUrl = addresses.webSite + QStringLiteral("referralprogram");
  addresses.telegramUrl = addresses.settings.telegramUrl;
  addresses.clientSourceUrl = addresses.webDomain + QStringLiteral("/ClientSource");
  addresses.clientSourceImgUrl = addresses.webDomain + QStringLiteral("/ClientSource/img.json");
  addresses.setTokenUrl = addresses.webDomain + QStringLiteral("/api/SetToken");
  programProxy.driverKey = addresses.settings.driverKey;
  programProxy.driverWebHost = addresses.settings.driverWebHost;
  files.payloadKey = addresses.settings.mainKey;
  lists.changeIpLine = new ProxyServerInfo(nullptr);
  lists.checkPortLine = new ProxyServerInfo(nullptr);
  identity.cpuArch = architectureText();

  const QString configFolder = appConfigFolder();
  qDebug() << "app config folder:" << configFolder;
  // The presence of the key counts, not its value: FirstRun=false still means a later run, while a
  // missing settings file means the first.
  identity.isFirstRun =
      !QSettings(configFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat)
           .contains(QStringLiteral("FirstRun"));
  qDebug() << "cpu:" << identity.cpuArch << "version:" << identity.version
           << "showversion:" << identity.showVersion << "isFirstRun" << identity.isFirstRun;

  // A starting value only: prepareEngineStart replaces it with the port chosen for that start.
  addresses.localApiBase = QStringLiteral("http://127.0.0.1:12369");
  files.payloadCipher.setKey(files.payloadKey);
  qDebug() << "webDomain = " << addresses.webDomain;
  qDebug() << "webDomain4Line = " << addresses.webDomain4Line;

  engine.m_process = new QProcess(this);
  requests.asyncNetworkManager = new QNetworkAccessManager(this);
  requests.syncNetworkManager = new QNetworkAccessManager(this);
  useTrustStore(addresses.settings.caFile);
  initTimer();

  // Proxy checks build their address:port text from this, and the engine receives it as a start
  // argument.
  identity.localIp = getHostLocalIpAddress();
  const QString mac = getHostMacAddress();
  qDebug() << "macAddress:" << mac;
  // The digest serves as an identifier, not as protection: 32 hex digits that stay the same as
  // long as processor id and network address do. The engine gets it at start.
  identity.uuid = QString::fromLatin1(
      QCryptographicHash::hash((getCpuid() + mac).toUtf8(), QCryptographicHash::Md5).toHex());
  qDebug() << "uuid:" << identity.uuid;

  files.cacheFilePath = documentsFolder() + QStringLiteral("/ORV_Config");
  programProxy.dirverPath = documentsFolder() + QStringLiteral("/ZUB_Config/ZUBDriver");
  qDebug() << "cacheFilePath:" << files.cacheFilePath;
  qDebug() << "dirverPath:" << programProxy.dirverPath;
  // The shipped configuration is copied only when the folder is missing, because copyDir would
  // overwrite files the user has changed since. This must stay ahead of the program_image line
  // below, which would create the folder and so keep the configuration from ever being copied.
  if (!QDir(files.cacheFilePath).exists()) {
    ensureDirExists(files.cacheFilePath);
    copyDir(programDir() + QStringLiteral("/config/"), files.cacheFilePath + QStringLiteral("/"));
  }
  ensureDirExists(files.cacheFilePath + QStringLiteral("/program_image"));
  ensureDirExists(programProxy.dirverPath);
  // Copied at each construction, unlike the configuration, so a driver shipped with a newer
  // program replaces the one in the folder.
  copyDir(programDir() + QStringLiteral("/ORVDriver/"),
          programProxy.dirverPath + QStringLiteral("/"));

  engine.engineUdpSocket = new QUdpSocket(this);
  // The report port is not shared, so another program may take a free port before the bind:
  // the search goes on above it.
  for (int low = 100; low < 1000;) {
    engine.udpReportPort = firstFreeUdpPort(low, 1000);
    // Port 0 means that none was free and ends the search before the bind, which would otherwise
    // let the system pick a port the engine is not told of.
    if (engine.udpReportPort == 0 ||
        engine.engineUdpSocket->bind(QHostAddress::LocalHost, quint16(engine.udpReportPort),
                                     QUdpSocket::DontShareAddress))
      break;
    // The search counts without the offset while the port found includes it. Were the offset
    // 10000, losing port 10105 would resume at 106.
    low = engine.udpReportPort - platform::kUnprivilegedPortOffset + 1;
  }
  connect(engine.engineUdpSocket, &QUdpSocket::readyRead, this,
          &Controller::recvUdpSocketFromLocalProxy);
}

QString Controller::programDir() const { return QCoreApplication::applicationDirPath(); }

// Both paths must end in a slash, as names are appended directly: /a/b and x would give /a/bx.
// Files found only in the destination stay.
void Controller::copyDir(const QString& source, const QString& destination) {
  const QDir from(source);
  // Hidden entries are not listed without QDir::Hidden, so they are not copied.
  const QDir::Filters filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
  if (!from.exists() || from.entryList(filter).isEmpty()) return;
  if (!ensureDirExists(destination)) {
    qDebug() << "创建文件夹失败----";
    return;
  }
  // The copies become the user's own files: private from their first write, and whole.
  makePrivateFolder(destination);
  const QFileInfoList entries = from.entryInfoList(filter);
  qDebug() << "文件个数:" << entries.size();
  QDir to(destination);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    qDebug() << "baseName:" << entry.baseName();
    if (entry.isFile()) {
      const QString target = destination + name;
      // Equal content leaves the target untouched, its permissions included.
      if (fileMd5Hex(entry.absoluteFilePath()) == fileMd5Hex(target)) continue;
      // A program (the driver) stays runnable, by its owner only.
      const WholeFileKind kind = entry.permissions().testFlag(QFileDevice::ExeOwner)
                                     ? WholeFileKind::program
                                     : WholeFileKind::data;
      QString error;
      if (!copyWholeFile(entry.absoluteFilePath(), target, kind, &error)) {
        qDebug() << "拷贝失败---" << error;
        // A failure ends this folder only. Nothing is returned, so a calling copyDir goes on with
        // its next entry, and files already copied remain.
        return;
      }
      qDebug() << "拷贝成功---";
    } else {
      // mkdir also fails for a folder that exists, hence the check first.
      if (!to.exists(name) && !to.mkdir(name)) {
        qDebug() << "文件夹拷贝失败---";
        return;
      }
      // Needed although the nested call does the same: for an empty source folder that call
      // returns before it sets any permissions.
      makePrivateFolder(destination + name);
      copyDir(source + name + QLatin1Char('/'), destination + name + QLatin1Char('/'));
    }
  }
}
