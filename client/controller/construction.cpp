// The controller's making: start values, identity, working folders and the report socket.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>

#include "ProxyServerInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"

namespace {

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

// The Documents folder is $HOME/Documents, the rule the engine's user-info file follows too.
QString documentsFolder() { return QDir::homePath() + QStringLiteral("/Documents"); }

}  // namespace

Controller* Controller::s_instance = nullptr;

Controller* Controller::getInstance() {
  if (s_instance == nullptr) s_instance = new Controller(nullptr);
  return s_instance;
}

Controller::Controller(QObject* parent)
    : QObject(parent),
      settings(loadServiceSettings(QCoreApplication::applicationDirPath())),
      webSite(settings.webSite),
      webDomain(settings.webDomain),
      webDomain4Line(settings.webDomain4Line),
      shopDomain(settings.shopDomain),
      proxyServerAddress(settings.gatewayHost),
      ipsPackageUrl(webDomain + QStringLiteral("/api/get_ips_package")),
      unlimitPackageUrl(webDomain + QStringLiteral("/api/get_unlimit_package")),
      staticHouseCountryUrl(webDomain + QStringLiteral("/api/get_static_house_country")),
      numPriceByCountryUrl(shopDomain + QStringLiteral("/static_house/get_num_price_by_country")),
      ucloudCountryUrl(webDomain + QStringLiteral("/api/get_ucloud_country")),
      ispCountryUrl(webDomain + QStringLiteral("/api/get_isp_country")),
      addOrderUrl(shopDomain + QStringLiteral("/user/add_order")),
      paypalPayUrl(shopDomain + QStringLiteral("/pay/paypal_pay")),
      orderPayStatusUrl(shopDomain + QStringLiteral("/get_order_pay_status")),
      couponCodeInfoUrl(shopDomain + QStringLiteral("/getCouponCodeInfo")),
      whiteListUrl(shopDomain + QStringLiteral("/user/get_white_list")),
      delWhiteIpUrl(shopDomain + QStringLiteral("/user/del_white_ip")),
      saveWhiteIpUrl(shopDomain + QStringLiteral("/user/save_white_ip")),
      updateWhiteMarkUrl(shopDomain + QStringLiteral("/user/update_white_mark")),
      juheMsgUrl(webDomain + QStringLiteral("/api/JuheMsg")),
      userCenterUrl(webSite + QStringLiteral("login")),
      helpUrl(webSite + QStringLiteral("help/user_guide")),
      rechargeS5Url(webSite + QStringLiteral("ips/")),
      rechargeUnlimitUrl(webSite + QStringLiteral("unlimited/")),
      rechargeISPUrl(webSite + QStringLiteral("isp/")),
      rechargeDCUrl(webSite + QStringLiteral("datacenter/")),
      paymentUrl(webSite + QStringLiteral("payment")),
      countryCodeUrl(webSite + QStringLiteral("area")),
      referralUrl(webSite + QStringLiteral("referralprogram")),
      telegramUrl(settings.telegramUrl),
      clientSourceUrl(webDomain + QStringLiteral("/ClientSource")),
      clientSourceImgUrl(webDomain + QStringLiteral("/ClientSource/img.json")),
      setTokenUrl(webDomain + QStringLiteral("/api/SetToken")),
      driverKey(settings.driverKey),
      driverWebHost(settings.driverWebHost),
      payloadKey(settings.mainKey),
      changeIpLine(new ProxyServerInfo(nullptr)),
      checkPortLine(new ProxyServerInfo(nullptr)) {
  cpuArch = architectureText();

  const QString configFolder = appConfigFolder();
  qDebug() << "app config folder:" << configFolder;
  isFirstRun = !QSettings(configFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat)
                    .contains(QStringLiteral("FirstRun"));
  qDebug() << "cpu:" << cpuArch << "version:" << version << "showversion:" << showVersion
           << "isFirstRun" << isFirstRun;

  localApiBase = QStringLiteral("http://127.0.0.1:12369");
  payloadCipher.setKey(payloadKey);
  qDebug() << "webDomain = " << webDomain;
  qDebug() << "webDomain4Line = " << webDomain4Line;

  m_process = new QProcess(this);
  asyncNetworkManager = new QNetworkAccessManager(this);
  syncNetworkManager = new QNetworkAccessManager(this);
  initTimer();

  localIp = getHostLocalIpAddress();
  const QString mac = getHostMacAddress();
  qDebug() << "macAddress:" << mac;
  uuid = QString::fromLatin1(
      QCryptographicHash::hash((getCpuid() + mac).toUtf8(), QCryptographicHash::Md5).toHex());
  qDebug() << "uuid:" << uuid;

  cacheFilePath = documentsFolder() + QStringLiteral("/ORV_Config");
  dirverPath = documentsFolder() + QStringLiteral("/ZUB_Config/ZUBDriver");
  qDebug() << "cacheFilePath:" << cacheFilePath;
  qDebug() << "dirverPath:" << dirverPath;
  if (!QDir(cacheFilePath).exists()) {
    ensureDirExists(cacheFilePath);
    copyDir(programDir() + QStringLiteral("/config/"), cacheFilePath + QStringLiteral("/"));
  }
  ensureDirExists(cacheFilePath + QStringLiteral("/program_image"));
  ensureDirExists(dirverPath);
  copyDir(programDir() + QStringLiteral("/ORVDriver/"), dirverPath + QStringLiteral("/"));

  engineUdpSocket = new QUdpSocket(this);
  udpReportPort = firstFreeUdpPort(100, 1000);
  engineUdpSocket->bind(QHostAddress::LocalHost, quint16(udpReportPort), QUdpSocket::ShareAddress);
  connect(engineUdpSocket, &QUdpSocket::readyRead, this, &Controller::recvUdpSocketFromLocalProxy);
}

QString Controller::programDir() const { return QCoreApplication::applicationDirPath(); }

void Controller::initTimer() {
  timer4LocalEvent = new QTimer(this);
  timer4AreaList = new QTimer(this);
  timer4ServicStatue = new QTimer(this);
  timer4TodayList = new QTimer(this);
  connect(timer4LocalEvent, &QTimer::timeout, this, [this] {
    qDebug() << "timer4LocalEvent";
    doLocalEvent();
  });
  connect(timer4ServicStatue, &QTimer::timeout, this, [this] {
    qDebug() << "timer4ServicStatue";
    getServerStatus();
  });
}

void Controller::copyDir(const QString& source, const QString& destination) {
  const QDir from(source);
  const QDir::Filters filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
  if (!from.exists() || from.entryList(filter).isEmpty()) return;
  if (!ensureDirExists(destination)) {
    qDebug() << "创建文件夹失败----";
    return;
  }
  const QFileInfoList entries = from.entryInfoList(filter);
  qDebug() << "文件个数:" << entries.size();
  QDir to(destination);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    qDebug() << "baseName:" << entry.baseName();
    if (entry.isFile()) {
      const QString target = destination + name;
      if (fileMd5Hex(entry.absoluteFilePath()) == fileMd5Hex(target)) continue;
      if (QFile::exists(target)) QFile::remove(target);
      if (!QFile::copy(entry.absoluteFilePath(), target)) {
        qDebug() << "拷贝失败---";
        return;
      }
      qDebug() << "拷贝成功---";
    } else {
      if (!to.exists(name) && !to.mkdir(name)) {
        qDebug() << "文件夹拷贝失败---";
        return;
      }
      copyDir(source + name + QLatin1Char('/'), destination + name + QLatin1Char('/'));
    }
  }
}
