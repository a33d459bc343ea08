#pragma once
// The client's one object behind the pages: it holds the state of every feature and carries the
// invokables, slots and signals the pages use. Reached through getInstance() and, from QML, as
// the singleton Controller of module "Qt.Controller" 1.0. One block per feature: its invokables,
// its signals and its one state member (a plain struct under state/); the feature's bodies live
// in the source file of that name in this folder.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

#include "controller/state/AccountSettings.h"
#include "controller/state/AllowList.h"
#include "controller/state/EngineState.h"
#include "controller/state/Feedback.h"
#include "controller/state/FileStore.h"
#include "controller/state/Identity.h"
#include "controller/state/LineLists.h"
#include "controller/state/Messages.h"
#include "controller/state/Pictures.h"
#include "controller/state/PortTable.h"
#include "controller/state/Pricing.h"
#include "controller/state/ProgramProxy.h"
#include "controller/state/Requests.h"
#include "controller/state/ServiceAddresses.h"
#include "controller/state/StaticIps.h"
#include "controller/state/Timers.h"
#include "controller/state/UpdateDownload.h"

class QFile;
class QHttpMultiPart;
class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;
class QUdpSocket;
class QUrl;
class QUrlQuery;
class ProxyServerInfo;
class PortInfo;
enum class ListKind;

// The plan kinds that ports, lines and list files record, compared exactly as written.
namespace PlanKind {
inline const QString socks5 = QStringLiteral("SOCKS5");
inline const QString s5Unlimited = QStringLiteral("S5Unlimited");
inline const QString s5Resid = QStringLiteral("S5Resid");
inline const QString isp = QStringLiteral("ISP");
inline const QString dc = QStringLiteral("DC");
}  // namespace PlanKind

struct Route;

class Controller : public QObject {
  Q_OBJECT

 public:
  static Controller* getInstance();
  // The main routine deletes the controller at shutdown; a later getInstance makes a new one.
  ~Controller() override;

  // ---- construction, identity and working folders (construction.cpp, identity.cpp) ----
  // Copies a folder tree, skipping files whose content already matches; both paths end in "/".
  void copyDir(const QString& source, const QString& destination);
  Q_INVOKABLE QString getCpuid();
  Q_INVOKABLE QString getHostLocalIpAddress();
  Q_INVOKABLE QString getHostMacAddress();
  Identity identity;

  // ---- service and page addresses, the pages' small operations (pages.cpp) ----
  Q_INVOKABLE bool getIsLogin() const { return account.isLogin; }
  Q_INVOKABLE bool getIsStart() const { return engine.isStart; }
  Q_INVOKABLE bool getIsDriverRun() const { return programProxy.driverRunning; }
  Q_INVOKABLE QStringList getLangList() const;
  Q_INVOKABLE void setSelectLang(const QString& entry);
  Q_INVOKABLE QString getLocalIp() const { return identity.localIp; }
  Q_INVOKABLE int getLocalPort() const { return engine.apiPort; }
  Q_INVOKABLE QString getVersion() const { return identity.version; }
  Q_INVOKABLE QString getShowVersion() const { return identity.showVersion; }
  Q_INVOKABLE QString getOfficalWebSit() const { return addresses.webSite; }
  Q_INVOKABLE QString getCountryCodeUrl() const { return addresses.countryCodeUrl; }
  Q_INVOKABLE QString getTelegramUrl() const { return addresses.telegramUrl; }
  Q_INVOKABLE QString getUserCenterUrl() const { return addresses.userCenterUrl; }
  Q_INVOKABLE QString getReferralprogramUrl() const { return addresses.referralUrl; }
  Q_INVOKABLE QString getHelpUrl(const QString& planType = QString()) const;
  Q_INVOKABLE QString getUpdateFileName() const { return update.updateFileName; }
  Q_INVOKABLE void qmlSleep(int seconds);
  Q_INVOKABLE void setCurrentPage(const QString& pageName) { identity.currentPage = pageName; }
  Q_INVOKABLE QString getCurrentPage() const { return identity.currentPage; }
  // Opens the page in the default browser, signed in through the account token when asked.
  Q_INVOKABLE void jumpUrl(const QString& url, bool isLoginPage = true);
  Q_INVOKABLE QString getUserRegUrl() const { return addresses.webSite + QStringLiteral("reg"); }
  Q_INVOKABLE QString getHelpCheckProxyUrl() const {
    return addresses.webSite + QStringLiteral("blog/use-new-feature-for-manager.html");
  }
  Q_INVOKABLE int getStringLength(const QString& msg) const { return msg.size(); }
  // Removes a folder and what it holds, hidden and system entries left in place (the folder
  // then stays, with false); a symbolic link is removed, never entered.
  Q_INVOKABLE bool removeDirRecursively(const QString& path);
 signals:
  void langChanged();

 public:
  ServiceAddresses addresses;

  // ---- web requests, their replies and failures (requests.cpp, dispatch.cpp, routes.cpp) ----
  // Appends one value part and its trace entry (the form's object name).
  bool addFormData(QHttpMultiPart* form, const QString& name, const QByteArray& value);
  // Appends one file part streamed from the file; a file that cannot be opened is left out
  // (logged, false).
  bool addFormFile(QHttpMultiPart* form, const QString& name, const QString& path);
  // The common request headers of the form posts; the engine gets none of the account's secrets.
  void setRequestHeaders(QNetworkRequest& request) const;
  // Asynchronous form posts; the reply goes to replyReadyRead, its time-out to dealReplyTimeOut.
  // True only when posted (not refused by the duplicate guard, a reply was made).
  bool httpRequestFormdate(const QString& url, QHttpMultiPart* form, const QString& tag,
                           bool guard);
  bool httpRequestFormdateWithTimeout(const QString& url, QHttpMultiPart* form, const QString& tag,
                                      bool guard, int seconds);
  void httpRequestByGet(const QString& url, const QUrlQuery& query);
  // Blocking requests: a nested event loop without user input, 15 s for a post, 5 s for a get.
  // The post gives false when it could not be sent; its answer has been handled otherwise.
  bool syncHttpPost(const QString& url, QHttpMultiPart* form, const QString& tag);
  void syncHttpGet(const QString& url, const QUrlQuery& query);
  // Blocking GET of the public-IP echo; its body as received, empty on a failure. Never
  // dispatched.
  QString getPublicIPv4By3RdApi(const QString& url);
  // The failure path of a request: its route's failure row, then the count of a counted route.
  void dealReplyTimeOut(const QString& routeAndTag);
  // The one reply dispatcher: deciphers, parses and hands the answer to its route's row.
  void dealJsonData(QNetworkReply* reply, const QByteArray& body);
  // Every route the client knows, in the order the dispatcher and the failure path test them.
  static const std::vector<Route>& routeTable();
  // The first row whose text occurs in the URL part; with failureOnly, among the rows that have
  // a failure path. Null when none does.
  const Route* routeFor(const QString& url, bool failureOnly = false) const;
  // The text a row is tested by: a bare route path or a full address on its host.
  const QString& routeText(const Route& route) const;
 private slots:
  void replyReadyRead();
  // Connected to nothing; kept for the pages' meta-object.
  void replyReadyReadV2();
  void readPendingDatagrams();

 public:
  Requests requests;

  // ---- engine process, start-up probe and reports (engine.cpp) ----
  Q_INVOKABLE void init();
  Q_INVOKABLE bool startProxy();
  Q_INVOKABLE void stopProxy();
  Q_INVOKABLE void setIsStart(bool value) { engine.isStart = value; }
  // Empties what belongs to a running engine: timers, lists, port bindings (teardown.cpp).
  void clearProxyState();
  // Releases the twelve lists a running engine fills (the line, today and favourite lists of
  // the plans and the bulletins).
  void clearEngineLists();
  // The account's list files, read at each engine start.
  void loadUserListFiles();
  // Today and favourite lists of the former layout, without the account in their file names.
  void takeOverFormerListFiles();
  // The status route's failure path: the probe goes on while the engine may still be starting.
  void dealServerStatusFailure();
  // Ends a leftover of the named program beside the client; 0 when one was ended.
  Q_INVOKABLE int killProcess(const QString& exeName);
  Q_INVOKABLE void emitUiFinished();
  // The engine's status route; the start-up probe posts it every 3 s.
  Q_INVOKABLE void getServerStatus();
  // The status route's answer: ends the probe and, on success, starts what needs the engine.
  void dealGetServerStatus(QJsonObject& answer);
  // The engine's batch-bind report: a notice, the today list, the pages' toast.
  void dealLocalBindPort(const QJsonObject& report);
 signals:
  void sendServerStatus(bool status, const QString& message);
  void sendLocalPort(const QString& port);
  void proxyClientMessage(bool status, const QString& msg);
  void s5ApiBindMsgStatus(const QString& title, const QString& message);
  void uiFinished();
 private slots:
  void readExeStandardOutPut();
  void readExeErrorOutPut();
  void onProcessStart();
  void onProcessFinished(int exitCode);
  void recvUdpSocketFromLocalProxy();

 public:
  EngineState engine;

  // ---- controller timers (construction.cpp, pages.cpp) ----
  Q_INVOKABLE void startTimer();
  Q_INVOKABLE void stopTimer();
  // The turns of the list timer and of the area timer.
  void doTodayListTurn();
  void doAreaListTurn();
  // Seconds since 1970 as the turns and the housekeeping see them.
  qint64 nowSecs() const;
  Timers timers;

  // ---- engine binding calls and their answers (binding.cpp, change.cpp) ----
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
  // Fills changeIpLine with the line whose exit is to be changed; port 0 takes the bound port of
  // the today-list line with the same IP.
  Q_INVOKABLE void setChangeIpInfo(const QString& sessionId, const QString& ip, int port,
                                   const QString& server, const QString& sn, const QString& country,
                                   const QString& state, const QString& city,
                                   const QString& region);
  // The failure rows of the single and the static-IP bind.
  void dealBindTimeOut(const QString& tag, bool staticIp);
  void dealCheckPortSession(QJsonObject& answer, const QString& tag);
  void dealCheckPortStatus(QJsonObject& answer, const QString& tag);
 signals:
  // Declared for the pages; nothing emits it.
  void setPortSessionTimeout(const QString& message);
  void setPortSessionStatus(bool status, const QString& message);
  void changeIpSession(bool status, const QString& message);
  void changePortSessionTimeout();
  void checkPortSessionStatus(bool status, const QString& message);
  void checkPortSessionTimeout();

 public:
  // ---- local port table, freeing, range and housekeeping (ports.cpp) ----
  Q_INVOKABLE void freeOneProxyPort(int port);
  Q_INVOKABLE void freeProxyPort();
  Q_INVOKABLE void resetPort(const QString& startPort, const QString& portNum);
  Q_INVOKABLE QString setPortNumStr(const QString& start, const QString& count);
  Q_INVOKABLE QList<QObject*> makePortForwordList();
  Q_INVOKABLE QList<QObject*> getPortInfoList() const { return ports.portInfoList; }
  Q_INVOKABLE QList<QObject*> getPortInfoList2() const { return ports.portInfoList2; }
  Q_INVOKABLE QList<QObject*> getPortForwordListV2() const { return ports.portInfoList2; }
  Q_INVOKABLE QString getPortForwordList() const;
  Q_INVOKABLE int getPortNum() const { return ports.portNum; }
  Q_INVOKABLE int getStartPort() const { return ports.startPort; }
  Q_INVOKABLE void setPortNum(int value) { ports.portNum = value; }
  Q_INVOKABLE QString getPortRange();
  // Rebuilds the table of [startPort, startPort + portNum), every port free and usable.
  Q_INVOKABLE void createPortInfoList();
  void doPortStatus(QList<QObject*>& lines, const QJsonObject& status, const QString& listName);
  void doLocalEvent();
  void detectOtherProcPort();
  QStringList checkAvailableTcpPort(quint16 start, quint16 end);
  qint64 processIdByName(const QString& exeName) const;
  void dealFreeOneProxyPort(QJsonObject& answer, const QString& port);
  void dealFreeProxyPort(QJsonObject& answer);
  void dealResetPort(QJsonObject& answer);
  // Writes one of the account's list files.
  void saveLineListFile(ListKind kind, const QList<QObject*>& lines);
 signals:
  void freeOnePortStatus(bool status, const QString& message, int port);
  void freePortStatus(bool status, const QString& message);
  void freeOnePortTimeout();
  void freePortTimeout();

 public:
  PortTable ports;

  // ---- settings file and first-run flags (settings.cpp) ----
  Q_INVOKABLE bool readConfigFromFile();
  Q_INVOKABLE void saveConfigToFile();
  Q_INVOKABLE bool getFirstRun(const QString& pageName);
  Q_INVOKABLE void setFirstRun(const QString& pageName);
  Q_INVOKABLE bool isFirstRunVer() const { return identity.isFirstRun; }
  Q_INVOKABLE bool isGuideDone();
  Q_INVOKABLE int getCheckSwitch() const { return account.checkSwitch; }
  Q_INVOKABLE void setCheckSwitch(int value) { account.checkSwitch = value; }
  Q_INVOKABLE QString getDefaultCheckUrl() const { return account.defaultCheckUrl; }
  Q_INVOKABLE void setDefaultCheckUrl(const QString& value) { account.defaultCheckUrl = value; }
  // The saving forms of the two check settings (the check-address bar of the line page).
  Q_INVOKABLE void checkSwitchChange(bool status);
  Q_INVOKABLE void checkUrlChange(const QString& url);
  // Size in bytes of a file named by a path or a file URL; 0 when there is no such file.
  Q_INVOKABLE int getFileSize(const QString& path);
  QString settingsFilePath() const;
  AccountSettings account;

  // ---- sign-in, sign-out, account figures and token (account.cpp) ----
  Q_INVOKABLE void login(const QString& username, const QString& passwd);
  Q_INVOKABLE void loginOut();
  Q_INVOKABLE void setIsLogin(bool value) { account.isLogin = value; }
  void dealLoginInfo(QJsonObject& answer);
  void dealLogoutInfo(QJsonObject& answer);
  Q_INVOKABLE void getUserIpNumber(const QString& isReport = QStringLiteral("1"));
  Q_INVOKABLE void getUserExpTime();
  Q_INVOKABLE void getUserFlow();
  Q_INVOKABLE void getUserISPIpNumber();
  // A full sign-in with the stored account; its answer goes through dealLoginInfo.
  Q_INVOKABLE void getUserToken();
  // Blocking refresh of the account token through the token route.
  Q_INVOKABLE void getUserTokenSync();
  // Whether the token rule asks for a new token now.
  bool tokenNeedsRenewal() const;
  void dealUserIpNumInfo(QJsonObject& answer, const QString& tag);
  void dealUserExpTime(QJsonObject& answer);
  void dealUserFlow(QJsonObject& answer);
  void dealUserToken(QJsonObject& answer);
  // The service's replacements of the page addresses.
  Q_INVOKABLE void getConfig();
  void dealConfigInfo(QJsonObject& answer);
  // The strings of the JSON array stored in the file; empty when there is none.
  QStringList loadQStringListFromJson(const QString& path);
 signals:
  void loginStatus(bool status, const QString& message);
  void loginOutStatus(bool status, const QString& message);
  void loginTimeout();
  void loginOutTimeout();
  void getUserIpNumsStatus(bool status, const QString& message);
  void getUserExpTimeStatus(bool status, const QString& message);
  void getUserFlowStatus(bool status, const QString& message);
  void getUserISPIpNumsStatus(int ispNum);
  void getUserIpNumsStatusTimeout();
  void getUserExpTimeout();
  void getUserFlowTimeout();
  void getTokenTimeout();
  void getConfigStatus(bool status, const QString& message);
  void getConfigTimeout();

 public:
  // ---- log and error uploads (uploads.cpp) ----
  Q_INVOKABLE void uploadClientLog(const QString& level, const QString& desc);
  Q_INVOKABLE void uploadTarnwickException(const QString& ip);
  Q_INVOKABLE void uploadErrorLog(const QString& ip, const QString& authsession, int bindport,
                                  const QString& message, const QString& sessionid, int returncode,
                                  int authdate, int bindtype, const QString& checkip);

 public:
  // ---- advertisement pictures (pictures.cpp) ----
  // Blocking fetch of the picture list; its answer goes to dealGetClientSourceImgV2.
  Q_INVOKABLE void getWebClientSourceImgV2();
  // Blocking fetch of the picture-list file; its answer goes to dealGetClientSourceImg.
  Q_INVOKABLE void getWebClientSourceImg();
  void dealGetClientSourceImgV2(QJsonObject& answer);
  void dealGetClientSourceImg(QJsonObject& answer);
  // Downloads every listed picture from the API host's "/ClientSource/<name>", one after another.
  void downloadClientSourceImgs();
  // Downloads one picture into the picture folder, bounded in time and size.
  void downURL2Picture(const QString& url, const QString& name);
  Q_INVOKABLE QStringList getclientSourceImgDownSuccList(int typeImg);
  Q_INVOKABLE QString searchClientSourceImgUrl(int index) const;
  // The link of the index-th downloaded picture of that kind, in weight order.
  Q_INVOKABLE QString searchClientSourceImgUrl(int typeImg, int index) const;
  Pictures pictures;

  // ---- IP allow-list (allowlist.cpp) ----
  Q_INVOKABLE void getWhiteListReq();
  Q_INVOKABLE void saveWhiteIpReq(const QString& ip);
  Q_INVOKABLE void delWhiteIpReq(int id);
  Q_INVOKABLE void remarkWhiteIpReq(int id, const QString& mark);
  Q_INVOKABLE QList<QObject*> getWhiteIpListInfo() const { return allowList.whiteIpList; }
  void dealGetWhiteList(QJsonObject& answer);
  void dealSaveWhiteIp(QJsonObject& answer, const QString& tag);
  void dealDelWhiteIp(QJsonObject& answer, const QString& tag);
  void dealRemarkWhiteIp(QJsonObject& answer, const QString& tag);
 signals:
  // Declared for the pages; nothing emits it.
  void getWhiteIpListTimeout();
  void getWhiteIPListStatus(bool status, const QString& message);
  void delWhiteIPListStatus(bool status, const QString& message);
  void saveWhiteIPListStatus(bool status, const QString& message);
  void remarkWhiteIPListStatus(bool status, const QString& message);

 public:
  AllowList allowList;

  // ---- bulletins, system notices and their files (messages.cpp) ----
  Q_INVOKABLE void getPublishMsgApiReq();
  void dealPublishMsg(QJsonObject& answer, const QString& tag);
  Q_INVOKABLE QList<QObject*> getPublishMsgInfo() const { return messages.publishMsgList; }
  Q_INVOKABLE QList<QObject*> getSystemNotifyInfo() const { return messages.systemNotifyList; }
  Q_INVOKABLE bool getPublishShowTips() const { return messages.publishShowTips; }
  Q_INVOKABLE void setPublishShowTips(bool show) { messages.publishShowTips = show; }
  Q_INVOKABLE void setPublishReaded(int id);
  Q_INVOKABLE void setPublishReadedAll();
  Q_INVOKABLE void setSystemNotifyReaded(int id);
  Q_INVOKABLE void setSystemNotifyReadedAll();
  bool savePublishInfoBase(const QString& path, const QList<QObject*>& list);
  bool savePublishInfo(const QList<QObject*>& list);
  bool saveSystemNotifyInfo(const QList<QObject*>& list);
  void readPublishInfo();
  void readSystemNotifyInfo();
 signals:
  void publishMsgStatus(bool status, const QString& message);
  void notifyMsgStatus(bool status, const QString& message);

 public:
  Messages messages;

  // ---- feedback (feedback.cpp) ----
  Q_INVOKABLE void getSuggestionTypeReq();
  Q_INVOKABLE QStringList getSuggestTypeList(int langIndex) const;
  Q_INVOKABLE int getSuggestTypeId(int langIndex, const QString& text) const;
  Q_INVOKABLE void getSuggestionBoxReq(const QString& email, const QString& sugType,
                                       const QString& sugInfo, const QStringList& files);
  Q_INVOKABLE void autoUploadSuggest(const QString& title, const QString& context);
  void dealGetSuggestionType(QJsonObject& answer, const QString& tag);
  void dealGetSuggestionBox(QJsonObject& answer, const QString& tag);
 signals:
  void getSuggestTypeStatus(bool status, const QString& message);
  void getSuggestBoxStatus(bool status, const QString& message);

 public:
  Feedback feedback;

  // ---- update check and download (update.cpp) ----
  Q_INVOKABLE void checkUpdate();
  void dealUpdateInfo(QJsonObject& answer);
  // Downloads the package from an https address, then its signature "<address>.sig".
  Q_INVOKABLE void downloadUpdateFile(const QString& interfaceStr);
  // Hands the verified package to the desktop's installer; false when it does not verify.
  Q_INVOKABLE bool runProgrameByName(const QString& path);
  // The package's folder path, and whether the saved package verifies there.
  QString updateFilePath() const;
  bool updateFileVerifies() const;
 signals:
  void updateStatus(bool status, const QString& message);
  void updateTimeout();
  void sendDownloadUpdatePraProgress(int currentValue, int maxValue);
  void sendDownloadFileSuccess();
 public slots:
  void onDownloadProgress(qlonglong currentValue, qlonglong maxValue);
  void onFinished();

 public:
  UpdateDownload update;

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
  Q_INVOKABLE QList<QObject*> getProcessInfoList() const { return programProxy.processInfoList; }
  QString getCommandOutput(const QString& command);
  ProgramProxy programProxy;

  // ---- proxy lines, areas and checks (answers.cpp) ----
  // The ASN table beside the program, one "code,name" entry a line (account.cpp).
  bool readASNInfo();
  Q_INVOKABLE void getTodayList(const QString& type);
  void dealProxyServerInfo(QJsonObject& answer, const QString& tag);
  void dealProxyServerUnlimitInfo(QJsonObject& answer);
  void dealAreaList(QJsonObject& answer);
  void dealCheckIp(QJsonObject& answer);
  void dealCheckProxyStatus(QJsonObject& answer, const QString& tag);
  void dealGetTodayList(QJsonObject& answer, const QString& tag);
  void dealGetTodayListV2(QJsonObject& answer);
  void dealCheckSnIsExist(QJsonObject& answer, const QString& tag);
  void dealFavouriteInfo(QJsonObject& answer, const QString& tag);
  void dealFavouriteRemarkInfo(QJsonObject& answer, const QString& tag);
  void dealGetFavouriteList(QJsonObject& answer, const QString& tag);
  void dealDislikeIP(QJsonObject& answer);
  void dealGetIPStatus(QJsonObject& answer);
  // The bookkeeping after a bind of a SOCKS5 line; any return code but 1 unbinds the line.
  void dealAllAndTodayProxyList(const QString& ip, int port, bool isNeedCharge, int returnCode);
  // Writes the lines' properties as one enciphered JSON array to the per-user folder.
  bool saveJsonFile(const QList<QObject*>& list, const QString& fileName, bool checkUnlimit,
                    bool isHistory);
  bool saveTodayList();
  bool saveFavouriteList();
  bool saveTodayUnlimitList();
  bool saveFavouriteUnlimitList();
 signals:
  void getLineListStatus(bool status, const QString& message);
  void getResidLineListStatus(bool status, const QString& message);
  void getChangeIpStatus(bool status, const QString& message);
  void getUnlimitLineListStatus(bool status, const QString& message);
  void getAreaListStatus(bool status, const QString& message);
  void checkIpStatus(bool status, const QString& ip, const QString& message, int code);
  void getTodayListStatus(bool status, const QString& message);
  void getFavouriteListStatus(bool status, const QString& message);
  void setFavouriteStatus(bool status, const QString& message);
  void setFavouriteRemarkStatus(bool status, const QString& message);
  void setDislikeStatus(bool status, const QString& message);
  void getLineOnLineStatus(bool status);
  void checkIpStatusTimeout();
  void getLineListTimeout();
  void getChangeIpListTimeout();
  void getUnlimitLineListTimeout();
  void getAreaListTimeout();
  // Declared for the pages; nothing emits them.
  void getResidLineListTimeout();
  void getResidTodaylistTimeout();

 public:
  LineLists lists;

  // ---- static IPs (answers.cpp) ----
  void dealGetISPOrderList(QJsonObject& answer, const QString& tag);
  void dealGetDCTodayList(QJsonObject& answer, const QString& tag);
  void dealGetISPRegion(QJsonObject& answer, const QString& tag);
  void dealGetISPUserInfo(QJsonObject& answer, const QString& tag);
  void dealGetISPProxyList(QJsonObject& answer, const QString& tag);
  void dealBindISPOneIp(QJsonObject& answer, const QString& tag);
  void dealRenewISPIps(QJsonObject& answer, const QString& tag);
  bool saveTodayISPList();
  bool saveTodayDCList();
 signals:
  void getTodayISPListStatus(bool status, const QString& message);
  void getTodayDCListStatus(bool status, const QString& message);
  void getISPRegionStatus(bool status, const QString& message);
  void getISPUserStatus(bool status, const QString& message);
  void getISPProxyListStatus(bool status, const QString& message);
  void renewISPStatus(bool status, const QString& message);
  void getIspTodaylistTimeout();
  void getIspProxylistTimeout();
  void getDcTodaylistTimeout();
  void getDCPlanTimeout();

 public:
  StaticIps staticIps;

  // ---- plans, prices and purchases (answers.cpp) ----
  void dealGetS5Plan(QJsonObject& answer, const QString& tag);
  void dealGetUnlimitPlan(QJsonObject& answer, const QString& tag);
  void dealGetISPPlanCountry(QJsonObject& answer, const QString& tag);
  void dealGetDCPlanPrice(QJsonObject& answer, const QString& tag);
  void dealGetISPPlanPriceV2(QJsonObject& answer, const QString& tag);
  void dealAddOrder(QJsonObject& answer, const QString& tag);
  void dealPayOrder(QJsonObject& answer, const QString& tag);
  void dealResultOrder(QJsonObject& answer, const QString& tag);
  void dealGetCouponCode(QJsonObject& answer, const QString& tag);
 signals:
  void pricingRespStatus(const QString& type, bool status, const QString& message);

 public:
  Pricing pricing;

  // ---- list files and the text cipher ----
  FileStore files;

 private:
  static Controller* s_instance;
  explicit Controller(QObject* parent = nullptr);
  void initTimer();
  void connectEngineProcess();
  PortInfo* newPortEntry(int port);
  // Drops the table's entries from position from on, and the view's references to them.
  void dropPortEntries(int from);
  // Empties the view, releasing the records it made and never the table's.
  void releaseViewRecords();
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
  // Waits for a blocking request and hands it to the dispatcher or to dealReplyTimeOut.
  void finishBlockingRequest(QNetworkReply* reply, int limitMs, bool logStatus);
  // A request for the URL with the client's trust store.
  QNetworkRequest newRequest(const QUrl& url) const;
  // The trust store of every request: the certificates of caFile, or the system's when empty.
  void useTrustStore(const QString& caFile);
  // An answer's least handling: a log line, then the status signal with whether `code` is the
  // route's success and `msg`; a null signal only logs.
  void reportAnswer(const char* handler, const QJsonObject& answer, int successCode,
                    void (Controller::*signal)(bool, const QString&));
  void reportPrice(const QString& kind, const QJsonObject& answer);
  // Saves a list under the signed-in user's name and the suffix; refused for a name that could
  // leave the per-user folder.
  bool saveUserList(const QList<QObject*>& list, const QString& suffix);
  // The folder of the client's executable.
  QString programDir() const;
  // Where a program the client starts lives: the driver in its folder, the rest beside the client.
  QString programPathOf(const QString& exeName) const;
};
