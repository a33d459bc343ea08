#pragma once
// The client's one object behind the pages: it holds the state of every feature and carries the
// invokables, slots and signals the pages use. Reached through getInstance() and, from QML, as
// the singleton Controller of module "Qt.Controller" 1.0. Each feature's bodies live in the
// source file of that name in this folder.
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <initializer_list>

#include "DataCenterPrice.h"
#include "PayloadCipher.h"
#include "ServiceSettings.h"

class QFile;
class QHttpMultiPart;
class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;
class QUdpSocket;
class QUrlQuery;
class ProxyServerInfo;

// The plan kinds that ports, lines and list files record, compared exactly as written.
namespace PlanKind {
inline const QString socks5 = QStringLiteral("SOCKS5");
inline const QString s5Unlimited = QStringLiteral("S5Unlimited");
inline const QString s5Resid = QStringLiteral("S5Resid");
inline const QString isp = QStringLiteral("ISP");
inline const QString dc = QStringLiteral("DC");
}  // namespace PlanKind

class Controller : public QObject {
  Q_OBJECT

 public:
  static Controller* getInstance();
  // The main routine deletes the controller at shutdown; a later getInstance makes a new one.
  ~Controller() override;

  // ---- construction and working folders (construction.cpp) ----
  // Copies a folder tree, skipping files whose content already matches; both paths end in "/".
  void copyDir(const QString& source, const QString& destination);

  // ---- web requests and their replies (requests.cpp) ----
  // Appends one value part and its trace entry (the form's object name).
  bool addFormData(QHttpMultiPart* form, const QString& name, const QByteArray& value);
  void setRequestHeaders(QNetworkRequest& request) const;
  // Asynchronous form post; its reply goes to replyReadyRead, its time-out to dealReplyTimeOut.
  void httpRequestFormdate(const QString& url, QHttpMultiPart* form, const QString& tag, bool guard);
  void httpRequestFormdateWithTimeout(const QString& url, QHttpMultiPart* form, const QString& tag,
                                      bool guard, int seconds);
  void httpRequestByGet(const QString& url, const QUrlQuery& query);
  // Blocking requests: a nested event loop without user input, 15 s for a post, 5 s for a get.
  void syncHttpPost(const QString& url, QHttpMultiPart* form, const QString& tag);
  void syncHttpGet(const QString& url, const QUrlQuery& query);
  void dealReplyTimeOut(const QString& routeAndTag);

  // ---- reply dispatcher (dispatch.cpp) ----
  void dealJsonData(QNetworkReply* reply, const QByteArray& body);
  void dealResetPort(QJsonObject& answer);

  // ---- engine binding calls and their answers (binding.cpp) ----
  Q_INVOKABLE void setPortSession(const QString& sessionId, const QString& ip, int port,
                                  const QString& server, const QString& sn, int openPort,
                                  const QString& area, const QString& region, bool isNeedCharge,
                                  bool usable);
  Q_INVOKABLE void setPortSessionExt(const QString& sessionId, const QString& ip, int port,
                                     const QString& server, const QString& sn, int openPort,
                                     const QString& area, const QString& region, bool isNeedCharge,
                                     bool usable, const QString& module);
  Q_INVOKABLE void setPortSessionResid(const QString& sessionId, const QString& ip, int port,
                                       const QString& server, const QString& sn, int openPort,
                                       const QString& area, const QString& region,
                                       bool isNeedCharge, bool usable);
  Q_INVOKABLE void setPortSessionS5U(const QString& sessionId, const QString& ip, int port,
                                     const QString& server, const QString& sn, int openPort,
                                     const QString& area, const QString& region, bool isNeedCharge,
                                     bool usable);
  Q_INVOKABLE void setPortISP(const QString& sessionId, const QString& ip, int port, uint duration,
                              uint expireTime, bool usable, const QString& region,
                              const QString& type = QStringLiteral("0"));
  Q_INVOKABLE void setPortDC(const QString& sessionId, const QString& ip, int port, uint duration,
                             uint expireTime, bool usable, const QString& region,
                             const QString& type = QStringLiteral("1"));
  void dealSetPortSession(QJsonObject& answer, const QString& tag);
  void dealSetPortISP(QJsonObject& answer, const QString& tag);
  // Frees the table entry of the port the line is bound to; text is only logged.
  void SetSameIPDiffPort(ProxyServerInfo* line, const QString& text);

  // ---- port freeing, range and housekeeping (ports.cpp) ----
  Q_INVOKABLE void freeOneProxyPort(int port);
  Q_INVOKABLE void freeProxyPort();
  Q_INVOKABLE void resetPort();
  Q_INVOKABLE QString setPortNumStr(const QString& start, const QString& count);
  Q_INVOKABLE void makePortForwordList();
  Q_INVOKABLE QList<QObject*> getPortInfoList2() const { return portInfoList2; }
  void doPortStatus(QList<QObject*>& lines, const QJsonObject& status, const QString& listName);
  void doLocalEvent();
  void detectOtherProcPort();
  QStringList checkAvailableTcpPort(quint16 start, quint16 end);
  qint64 processIdByName(const QString& exeName) const;
  void dealFreeOneProxyPort(QJsonObject& answer, const QString& port);
  void dealFreeProxyPort(QJsonObject& answer);

  // ---- engine process and start-up (engine.cpp) ----
  Q_INVOKABLE void init();
  Q_INVOKABLE bool startProxy();
  Q_INVOKABLE void stopProxy();
  // Empties what belongs to a running engine: timers, lists, port bindings (teardown.cpp).
  void clearProxyState();
  // Ends a leftover of the named program beside the client; 0 when one was ended.
  Q_INVOKABLE int killProcess(const QString& exeName);
  Q_INVOKABLE void emitUiFinished();
  // The engine's status route; the start-up probe posts it every 3 s.
  Q_INVOKABLE void getServerStatus();

  // ---- settings and first-run flags (settings.cpp) ----
  Q_INVOKABLE bool readConfigFromFile();
  Q_INVOKABLE void saveConfigToFile();
  Q_INVOKABLE bool getFirstRun(const QString& pageName);
  Q_INVOKABLE void setFirstRun(const QString& pageName);
  Q_INVOKABLE bool isFirstRunVer() const { return isFirstRun; }
  Q_INVOKABLE QString getDefaultCheckUrl() const { return defaultCheckUrl; }

  // ---- the pages' small operations (pages.cpp) ----
  Q_INVOKABLE bool getIsLogin() const { return isLogin; }
  Q_INVOKABLE bool getIsStart() const { return isStart; }
  Q_INVOKABLE bool getIsDriverRun() const { return driverRunning; }
  Q_INVOKABLE QStringList getLangList() const;
  Q_INVOKABLE void setSelectLang(const QString& entry);
  Q_INVOKABLE QString getLocalIp() const { return localIp; }
  Q_INVOKABLE int getLocalPort() const { return apiPort; }
  Q_INVOKABLE QString getVersion() const { return version; }
  Q_INVOKABLE QString getShowVersion() const { return showVersion; }
  Q_INVOKABLE QString getOfficalWebSit() const { return webSite; }
  Q_INVOKABLE QString getCountryCodeUrl() const { return countryCodeUrl; }
  Q_INVOKABLE QString getTelegramUrl() const { return telegramUrl; }
  Q_INVOKABLE QString getUserCenterUrl() const { return userCenterUrl; }
  Q_INVOKABLE QString getReferralprogramUrl() const { return referralUrl; }
  Q_INVOKABLE QString getHelpUrl(const QString& planType = QString()) const;
  Q_INVOKABLE QString getUpdateFileName() const { return updateFileName; }
  Q_INVOKABLE void qmlSleep(int seconds);
  Q_INVOKABLE void setCurrentPage(const QString& pageName) { currentPage = pageName; }
  Q_INVOKABLE QString getCurrentPage() const { return currentPage; }
  Q_INVOKABLE QList<QObject*> getPortInfoList() const { return portInfoList; }
  Q_INVOKABLE QString getPortRange();
  Q_INVOKABLE void startTimer();
  Q_INVOKABLE void stopTimer();
  // Opens the page in the default browser, signed in through the account token when asked.
  Q_INVOKABLE void jumpUrl(const QString& url, bool withLogin = true);

  // ---- account token and advertisement pictures (account.cpp) ----
  // Blocking refresh of the account token through the token route.
  void getUserTokenSync();
  void dealUserToken(QJsonObject& answer);
  // Blocking fetch of the picture list; its answer goes to dealGetClientSourceImg.
  void getWebClientSourceImg();
  void dealGetClientSourceImg(QJsonObject& answer);
  // The ASN table beside the program, one "code,name" entry a line.
  bool readASNInfo();

  // ---- application proxy through the driver program (programproxy.cpp) ----
  // Starts the driver's reply loop on a pool thread with a copy of the program names.
  Q_INVOKABLE void startProgramProxyThread();
  // The driver's reply loop; runs on a pool thread until the driver answers "exitOK" or ends.
  void startProgramProxy();
  bool runProgramProxy();
  Q_INVOKABLE void stopProgramProxy();
  bool sendDriverCommand(const QString& command);
  bool saveProgramList(const QString& fileName);
  Q_INVOKABLE void delPrograme(const QString& name);
  Q_INVOKABLE QList<QObject*> getProcessInfoList() const { return processInfoList; }
  QString getCommandOutput(const QString& command);

  // ---- port-session change (change.cpp) ----
  // Fills changeIpLine with the line whose exit is to be changed; port 0 takes the bound port of
  // the today-list line with the same IP.
  Q_INVOKABLE void setChangeIpInfo(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, const QString& country,
                                   const QString& state, const QString& city, const QString& region);

  // ---- local port table (ports.cpp) ----
  // Rebuilds the table of [startPort, startPort + portNum), every port free and usable.
  Q_INVOKABLE void createPortInfoList();

  // ---- machine identity (identity.cpp) ----
  Q_INVOKABLE QString getCpuid();
  Q_INVOKABLE QString getHostLocalIpAddress();
  Q_INVOKABLE QString getHostMacAddress();

  // ---- calls of the main window frame into features still to come (frame.cpp) ----
  // The frame calls these from its start-up sequence, tabs, navigation and bottom bar. Until
  // each feature brings its own, the requests only log and the readers give the lists as held.
  Q_INVOKABLE void checkUpdate();
  Q_INVOKABLE void checkIp();
  Q_INVOKABLE void getS5PlanReq();
  Q_INVOKABLE void getConfig();
  Q_INVOKABLE bool readAreaList();
  Q_INVOKABLE QStringList searchAsn(const QString& text) const;
  Q_INVOKABLE QString searchClientSourceImgUrl(int pictureType, int index) const;
  Q_INVOKABLE void getLineList(const QString& country, const QString& state, const QString& city,
                               const QString& postal, const QString& isp, const QString& startIp,
                               const QString& endIp, int count = 20,
                               const QString& planType = QString());
  Q_INVOKABLE void getUnlimitLineList(int count = 20);
  Q_INVOKABLE QList<QObject*> getProxyServerInfo() const { return proxyServerInfoList; }
  Q_INVOKABLE QList<QObject*> getProxyServerUnlimitInfoList() const { return proxyServerUnlimitInfoList; }
  Q_INVOKABLE QList<QObject*> getTodayProxyServerInfo() const { return proxyTodayServerInfoList; }
  Q_INVOKABLE QList<QObject*> getTodayS5UnlimitProxyServerInfo() const { return proxyTodayUnlimtSerList; }
  Q_INVOKABLE QList<QObject*> getTodayS5ResidProxyServerInfo() const { return proxyTodayResidSerList; }
  Q_INVOKABLE QList<QObject*> getFavouriteInfo() const { return proxyFavouriteInfoList; }
  Q_INVOKABLE QList<QObject*> getFavouriteUnlimitInfo() const { return proxyFavouriteUnlimitInfoList; }
  Q_INVOKABLE QList<QObject*> getFavouriteResidInfo() const { return proxyFavouriteResidInfoList; }
  Q_INVOKABLE QList<QObject*> getProxyISPServerInfoList() const { return proxyISPServerInfoList; }
  Q_INVOKABLE QList<QObject*> getWhiteIpListInfo() const { return whiteIpList; }
  Q_INVOKABLE QList<QObject*> searchTodayList(const QString& country, const QString& state,
                                              const QString& city, const QString& bindType,
                                              const QString& startIp, const QString& endIp) const;
  Q_INVOKABLE void getISPUserInfo(const QString& tag = QString());
  Q_INVOKABLE void getISPPlanCountryApiReqV2(const QString& ispType = QString());
  Q_INVOKABLE void getDCPlanCountryApiReq();
  Q_INVOKABLE void getISPOrderList(const QString& type = QString());
  Q_INVOKABLE void getDCTodayList(const QString& type = QString());
  Q_INVOKABLE void getISPProxyList(const QString& region = QString(), const QString& ispType = QString());
  Q_INVOKABLE void getWhiteListReq();
  Q_INVOKABLE QList<QObject*> getTodayISPProxyServerInfo(const QString& region, const QString& ispType) const;
  Q_INVOKABLE QList<QObject*> getDCTodayProxyList(const QString& region = QString(),
                                                  const QString& duration = QString()) const;
  Q_INVOKABLE int getDCTodayProxyListNum(const QString& region = QString(),
                                         const QString& duration = QString()) const;
  Q_INVOKABLE int getISPBalance(const QString& region, const QString& duration, const QString& ispType) const;
  Q_INVOKABLE QStringList getISPRegionList() const { return {}; }
  Q_INVOKABLE QStringList getISPDurationList() const { return {}; }
  Q_INVOKABLE QStringList getISPTypeList() const { return {}; }
  Q_INVOKABLE QStringList getDCRegionList() const { return {}; }
  Q_INVOKABLE QStringList getDCDurationList() const { return {}; }
  Q_INVOKABLE void stopProxyV2();
  // Whether the driver program still runs; the exit timer polls it.
  Q_INVOKABLE bool checkDriverStatus() const;
  // Ends the driver program this client started, by its process id.
  Q_INVOKABLE void endDriver();

 signals:
  // ---- engine binding and freeing ----
  void setPortSessionStatus(bool status, const QString& message);
  void changeIpSession(bool status, const QString& message);
  void changePortSessionTimeout();
  void checkPortSessionStatus(bool status, const QString& message);
  void checkPortSessionTimeout();
  void freeOnePortStatus(bool status, const QString& message, int port);
  void freePortStatus(bool status, const QString& message);
  void freeOnePortTimeout();
  void freePortTimeout();
  // ---- engine status and reports ----
  void sendServerStatus(bool status, const QString& message);
  void s5ApiBindMsgStatus(const QString& title, const QString& message);
  // ---- allow-list requests ----
  void getWhiteIPListStatus(bool status, const QString& message);
  void delWhiteIPListStatus(bool status, const QString& message);
  void saveWhiteIPListStatus(bool status, const QString& message);
  void remarkWhiteIPListStatus(bool status, const QString& message);
  // ---- frame ----
  void uiFinished();
  void langChanged();

 private slots:
  // ---- engine process (engine.cpp) ----
  void readExeStandardOutPut();
  void readExeErrorOutPut();
  void onProcessStart();
  void onProcessFinished(int exitCode);
  // ---- engine reports (engine.cpp) ----
  void recvUdpSocketFromLocalProxy();
  // ---- replies (requests.cpp) ----
  void replyReadyRead();
  // Connected to nothing; kept for the pages' meta-object.
  void replyReadyReadV2();
  void readPendingDatagrams();

 public:
  // The engine's batch-bind report: a notice, the today list, the pages' toast.
  void dealLocalBindPort(const QJsonObject& report);

 public:
  // ---- identity and environment ----
  QString uuid;
  QString cpuArch;
  QString localIp;
  QString localOutIp;
  bool isFirstRun = true;
  const QString version = QStringLiteral("217");
  const QString showVersion = QStringLiteral("2.1.7");
  QString lang;
  QString currentPage = QStringLiteral("socks5");

  // ---- service addresses and routes ----
  ServiceSettings settings;
  QString webSite;
  QString localApiBase;
  QString webDomain;
  QString webDomain4Line;
  QString shopDomain;
  QString proxyServerAddress;
  // API host
  const QString loginRoute = QStringLiteral("/api/socks/login");
  const QString logoutRoute = QStringLiteral("/api/socks/logout");
  const QString configRoute = QStringLiteral("/api/socks/config");
  const QString checkUpdateRoute = QStringLiteral("/api/client/socks_qt_check_update");
  const QString checkIpRoute = QStringLiteral("/api/check/ip/test");
  const QString getIpRoute = QStringLiteral("/api/socks/get_ip");
  const QString limitInfoRoute = QStringLiteral("/api/limitInfo");
  const QString userFlowRoute = QStringLiteral("/api/userflow");
  const QString todayListRoute = QStringLiteral("/api/todayList/getInfo");
  const QString staticTodayListRoute = QStringLiteral("/api/get_static_todaylist");
  const QString ucloudTodayListRoute = QStringLiteral("/api/get_ucloud_todaylist");
  const QString staticRegionRoute = QStringLiteral("/api/get_static_region");
  const QString staticIpRoute = QStringLiteral("/api/get_static_ip");
  const QString staticIpInfoRoute = QStringLiteral("/api/get_static_ip_info");
  const QString bindStaticIpRoute = QStringLiteral("/api/bind_static_ip");
  const QString staticIpRenewRoute = QStringLiteral("/api/static_ip_renew");
  const QString favouriteInfoRoute = QStringLiteral("/api/todayList/getFavouriteInfo");
  const QString favouriteRemarkRoute = QStringLiteral("/api/favouriteList/remark");
  const QString favouriteTestRoute = QStringLiteral("/api/favouriteList/test");
  const QString favouriteDislikeRoute = QStringLiteral("/api/favouriteList/dislike");
  const QString errorUploadRoute = QStringLiteral("/api/errorupload");
  const QString clientLogUploadRoute = QStringLiteral("/api/client_log_upload");
  const QString exceptionRoute = QStringLiteral("/api/tarn_wick_exception");
  const QString refreshIpStatusRoute = QStringLiteral("/refreshIPStatus");
  const QString suggestionTypeRoute = QStringLiteral("/api/suggestionType");
  const QString suggestionBoxRoute = QStringLiteral("/api/suggestionBox");
  const QString fileListRoute = QStringLiteral("/api/getfilelist");
  // resource host
  const QString areaListRoute = QStringLiteral("/api/get_area_list");
  const QString lineListRoute = QStringLiteral("/api/get_line_list");
  const QString unlimitListRoute = QStringLiteral("/unlimit/get_unlimit_list");
  const QString snIsExistRoute = QStringLiteral("/api/sn_is_exist");
  // engine
  const QString setPortSessionRoute = QStringLiteral("/api/set_port_session");
  const QString changePortSessionRoute = QStringLiteral("/api/change_port_session");
  const QString checkPortSessionRoute = QStringLiteral("/api/check_port_session");
  const QString setPortIspRoute = QStringLiteral("/api/set_port_ISP");
  const QString delPortSessionRoute = QStringLiteral("/api/del_port_session");
  const QString freedProxyPortRoute = QStringLiteral("/api/freed_proxy_port");
  const QString serverStatusRoute = QStringLiteral("/api/get_server_status");
  const QString resetPortRoute = QStringLiteral("/api/reset_port");
  const QString checkApiPortRoute = QStringLiteral("/api/checkApiPort");
  const QString checkPortStatusRoute = QStringLiteral("/api/check_port_status");
  const QString engineTodayListRoute = QStringLiteral("/ip/get_todaylist");
  const QString setPortSessionTodayListRoute = QStringLiteral("/api/set_port_session_todaylist");
  const QString checkProxyRoute = QStringLiteral("/api/checkProxy");
  // full addresses, made at construction
  QString ipsPackageUrl;
  QString unlimitPackageUrl;
  QString staticHouseCountryUrl;
  QString numPriceByCountryUrl;
  QString ucloudCountryUrl;
  QString ispCountryUrl;
  QString addOrderUrl;
  QString paypalPayUrl;
  QString orderPayStatusUrl;
  QString couponCodeInfoUrl;
  QString whiteListUrl;
  QString delWhiteIpUrl;
  QString saveWhiteIpUrl;
  QString updateWhiteMarkUrl;
  QString juheMsgUrl;
  // page addresses
  QString userCenterUrl;
  QString helpUrl;
  QString rechargeS5Url;
  QString rechargeUnlimitUrl;
  QString rechargeISPUrl;
  QString rechargeDCUrl;
  QString paymentUrl;
  QString countryCodeUrl;
  QString referralUrl;
  QString telegramUrl;
  QString clientSourceUrl;
  QString clientSourceImgUrl;
  QString setTokenUrl;
  const QString autoLoginKey = QStringLiteral("autologin=");

  // ---- requests and replies ----
  QNetworkAccessManager* asyncNetworkManager = nullptr;
  QNetworkAccessManager* syncNetworkManager = nullptr;
  QMap<QString, qint64> lastSendTimes;
  const int formTimeoutMs = 10000;
  const int getTimeoutMs = 20000;
  const int syncPostTimeoutMs = 15000;
  const int syncGetTimeoutMs = 5000;
  int waitSetPortChan = 0;
  QMutex tokenMutex;

  // ---- engine process, ports and report socket ----
  QProcess* m_process = nullptr;
  const QString engineExeName = QStringLiteral("Orvanet_S5_Proxy_CP.exe");
  const QString clientExeName = QStringLiteral("Orvanet_S5_Proxy.exe");
  int apiPort = 12369;
  int programPort = 0;
  bool isStart = false;
  int startPort = 50000;
  int portNum = 100;
  const int minPort = 1000;
  const int maxPort = 65535;
  QString portRangeText;
  QList<QObject*> portInfoList;
  QList<QObject*> portInfoList2;
  QUdpSocket* engineUdpSocket = nullptr;
  int udpReportPort = 0;

  // ---- program proxy through the driver program ----
  QList<QObject*> processInfoList;
  QStringList processNameList;
  // Written by the driver's receive loop on a pool thread, read on the GUI thread.
  std::atomic<int> sendUdpPort{0};
  std::atomic<int> uiUdpPort{0};
  std::atomic<bool> driverRunning{false};
  std::atomic<bool> driverLoopStop{false};
  std::atomic<qint64> driverPid{0};
  // Taken on the GUI thread before the reply loop starts; the loop only reads them.
  QStringList driverProgramNames;
  int driverProgramPort = 0;
  QString dirverPath;
  const QString driverExeName = QStringLiteral("ORV_Driver.exe");
  QString driverKey;
  QString driverWebHost;

  // ---- account and settings ----
  bool isLogin = false;
  int checkSwitch = 0;
  QString defaultCheckUrl;

  // ---- files and cipher ----
  QString cacheFilePath;
  QString saveFilePath;
  const bool encryptListFiles = true;
  PayloadCipher payloadCipher;
  QString payloadKey;

  // ---- timers ----
  QTimer* timer4LocalEvent = nullptr;
  QTimer* timer4AreaList = nullptr;
  QTimer* timer4ServicStatue = nullptr;
  QTimer* timer4TodayList = nullptr;

  // ---- time windows, seconds ----
  const int s5KeepBindSecs = 43200;
  const int recheckWindowSecs = 300;
  const int replaceGraceSecs = 120;
  const int recheckMarginSecs = 30;
  const int unlimitKeepBindSecs = 86400;
  const int oneDaySecs = 86400;

  // ---- proxy lines, areas and checks ----
  QList<QObject*> proxyServerInfoList;
  QList<QObject*> changeIpInfoList;
  QList<QObject*> proxyCheckIpInfoList;
  QList<QObject*> proxyServerUnlimitInfoList;
  QList<QObject*> proxyResidServerInfoList;
  QList<QObject*> proxyISPServerInfoList;
  QList<QObject*> proxyTodayServerInfoList;
  QList<QObject*> proxyTodayUnlimtSerList;
  QList<QObject*> proxyTodayResidSerList;
  QList<QObject*> proxyTodayISPList;
  QList<QObject*> proxyTodayDCList;
  QList<QObject*> proxyFavouriteInfoList;
  QList<QObject*> proxyFavouriteUnlimitInfoList;
  QList<QObject*> proxyFavouriteResidInfoList;
  QList<QObject*> whiteIpList;
  QString todayISPSortKey;
  QString todayDCSortKey;
  ProxyServerInfo* changeIpLine = nullptr;
  ProxyServerInfo* checkPortLine = nullptr;
  QVariantList countryItemList;
  QStringList asnList;
  QStringList checkUrlHistory;
  const int checkUrlHistoryMax = 20;

  // ---- messages, pictures and update ----
  QList<QObject*> publishMsgList;
  QList<QObject*> systemNotifyList;
  int lastPublishTime = 0;
  bool publishShowTips = false;
  QList<QObject*> suggestionTypeList;
  QMap<QString, int> sentSuggestions;
  QVariantList clientSourceImgList;
  const QString asnFileName = QStringLiteral("asn.txt");
  QFile* updateFile = nullptr;
  const QString updateFileName = QStringLiteral("ORV_S5_Proxy_temp.exe");
  qint64 downloadTotalBytes = 0;

  // ---- static IPs and prices ----
  QList<QObject*> s5PriceList;
  QList<QObject*> unlimitPriceList;
  QList<QObject*> ispPlanCountryList;
  QList<QObject*> ispCountryPriceList;
  QList<QObject*> ispRegionList;
  QList<QObject*> ispDurationList;
  QList<QObject*> ispUserInfoList;
  QList<QObject*> ispRenewChooseList;
  QList<QObject*> oneIspRenewList;
  DataCenterPrice buyDCPlanList;
  DataCenterPrice buyISPPlanList;
  DataCenterPrice buyISPDoubleIspPlanList;
  DataCenterPrice buyISPNativeIspPlanList;
  DataCenterPrice allGeoMapList;
  int ispTotalBalance = 0;
  QList<QObject*> dcPayList;
  QList<QObject*> ispPayList;
  int ispIpNums = 0;
  int dcIpNums = 0;

 private:
  static Controller* s_instance;
  explicit Controller(QObject* parent = nullptr);
  void initTimer();
  enum class BindVariant { socks5, socks5Checked, resid, unlimited };
  struct BindRequest;
  // The one procedure of the four line binds: port choice, stamp, count, form, post.
  void bindLine(BindVariant variant, BindRequest bind);
  // Files a bound line under its port: the today list's line of that IP, else a copy of the line
  // from the first source list that holds it, else a new line; the port table refers to it.
  ProxyServerInfo* fileBoundLine(QList<QObject*>& today,
                                 std::initializer_list<const QList<QObject*>*> sources,
                                 const QString& ip, int port);
  // The common part of both form posts: appends "lang", logs the form trace after tracePrefix,
  // posts with the request headers and names the reply with the route-and-tag text. Without a
  // reply it logs "<sender> reply is null", releases the form and gives null.
  QNetworkReply* postForm(QNetworkAccessManager* manager, const QString& url, QHttpMultiPart* form,
                          const QString& tag, const char* tracePrefix, const char* sender);
  // The eight routes whose requests waitSetPortChan counts until they are answered or time out.
  bool isCountedRoute(const QString& url) const;
  // Waits for a blocking request and hands it to the dispatcher or to dealReplyTimeOut.
  void finishBlockingRequest(QNetworkReply* reply, const QString& url, int limitMs);
  // The folder of the client's executable.
  QString programDir() const;
  // Where a program the client starts lives: the driver in its folder, the rest beside the client.
  QString programPathOf(const QString& exeName) const;
};
