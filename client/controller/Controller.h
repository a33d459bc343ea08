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
#include <memory>
#include <vector>

#include "controller/logic/listfiles.h"
#include "controller/state/AccountSettings.h"
#include "controller/state/AllowList.h"
#include "controller/state/AnswerQueue.h"
#include "controller/state/Binding.h"
#include "controller/state/EngineState.h"
#include "controller/state/Favourites.h"
#include "controller/state/Feedback.h"
#include "controller/state/FileStore.h"
#include "controller/state/FtpTransfers.h"
#include "controller/state/Identity.h"
#include "controller/state/LineLists.h"
#include "controller/state/Messages.h"
#include "controller/state/Pictures.h"
#include "controller/state/PortTable.h"
#include "controller/state/Pricing.h"
#include "controller/state/ProgramProxy.h"
#include "controller/state/Requests.h"
#include "controller/state/ServiceAddresses.h"
#include "controller/state/ServiceLines.h"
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
struct AnswerContext;
struct FoldedAnswer;
struct PreparedAnswer;
struct LineObjects;
enum class PreparedLines;
class ftpMan;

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
  Q_INVOKABLE bool getIsDriverRun() const { return programProxy.isDriverRun; }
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
  Q_INVOKABLE void jumpUrl(const QString& url, bool withLogin = true);
  // The hosts of service.json on which the browser may open a plain-http page.
  QStringList browserHttpHosts() const;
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
  // No browser or handler took the page that jumpUrl opened (the address as the page gave it).
  void browserOpenFailed(const QString& address);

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
  // The same for a route counted in waitSetPortChan: the count is held while the request is
  // out and its answer handled, and never left raised by a request that was not sent.
  bool countedSyncPost(const QString& url, QHttpMultiPart* form, const QString& tag);
  void syncHttpGet(const QString& url, const QUrlQuery& query);
  // Blocking GET of the public-IP echo; its body as received, empty on a failure. Never
  // dispatched.
  QString getPublicIPv4By3RdApi(const QString& url);
  // The failure path of a request: its route's failure row, then the count of a counted route.
  void dealReplyTimeOut(const QString& routeAndTag);
  // The one reply dispatcher: deciphers, parses and hands the answer to its route's row, in
  // the order the answers arrived (a long answer is parsed on the answer worker meanwhile).
  void dealJsonData(QNetworkReply* reply, const QByteArray& body);
  // The dispatcher's queue (answerqueue.cpp). An answer or a failure is handled at once when
  // nothing waits before it (null), else it waits its turn (the entry, for awaitTurn).
  std::shared_ptr<QueuedAnswer> queueAnswer(QNetworkReply* reply, const QByteArray& body);
  // The same with the body in the pieces it came in (replybody.h).
  std::shared_ptr<QueuedAnswer> queueAnswerParts(QNetworkReply* reply, QByteArrayList parts);
  std::shared_ptr<QueuedAnswer> queueFailure(QNetworkReply* reply, const QString& routeAndTag);
  // Handles the answers ready before the entry, then runs the event loop, without user input,
  // until the entry has been handled: at most answers.turnWaitMs, then it is handled out of turn.
  void awaitTurn(const std::shared_ptr<QueuedAnswer>& entry);
  // No answer waits for its turn.
  bool answersIdle() const;
  // For a handler: the lines the worker made of its answer, taken once, when they are of that
  // kind and count (the today and favourite fold also when made with the context, time aside,
  // whose time then becomes the answer's arrival). Null: the handler makes them.
  PreparedAnswer* takePreparedLines(PreparedLines lines, int entries);
  FoldedAnswer* takePreparedFold(PreparedLines lines, int entries, AnswerContext& context);
  AnswerQueue answers;
  // Every route the client knows, in the order the dispatcher and the failure path test them.
  static const std::vector<Route>& routeTable();
  // The first row whose text occurs in the URL part; with failureOnly, among the rows that have
  // a failure path. Null when none does.
  const Route* routeFor(const QString& url, bool failureOnly = false) const;
  // The text a row is tested by: a bare route path or a full address on its host.
  const QString& routeText(const Route& route) const;
  // Whether the answer being handled was asked for while another engine run (or no run) was
  // current, the start that followed a request sent with no engine aside: the lists it would
  // merge into were emptied and read again since.
  bool answerOfAnotherEngineRun() const;
 private:
  PreparedLines preparedLinesFor(const Route* route, const QString& tag) const;
  std::shared_ptr<QueuedAnswer> admitAnswer(QObject& reply, std::shared_ptr<QueuedAnswer> entry);
  void prepareOnWorker(const std::shared_ptr<QueuedAnswer>& entry);
  // What the worker needs to make the new lines' objects of a today answer.
  LineObjects lineObjectsFor(PreparedLines lines) const;
  // A new view of the list's lines as they are now, for the pages.
  QObject* handView(const LineList& list, HandedViews& views);
  void drainAnswers();
  void finishAnswer(QueuedAnswer& entry);
  void handleAnswer(QObject* marks, QueuedAnswer& entry);
 private slots:
  void replyReadyRead();
  // Connected to nothing; kept for the pages' meta-object.
  void replyReadyReadV2();
  void readPendingDatagrams();

 public:
  Requests requests;

  // ---- engine process, start-up probe and reports (engine.cpp, userfiles.cpp) ----
  Q_INVOKABLE void init();
  Q_INVOKABLE bool startProxy();
  Q_INVOKABLE void stopProxy();
  // The start without a channel to the engine, and its stop by the pid file.
  Q_INVOKABLE bool startProxyV2();
  Q_INVOKABLE void stopProxyV2();
  Q_INVOKABLE void setIsStart(bool value) { engine.isStart = value; }
  // Once an engine process exists: its lists, the start-up probe, the timers.
  void engineStarted();
  // Empties what belongs to a running engine: timers, lists, port bindings (teardown.cpp).
  void clearProxyState();
  // Lets go of the line lists that an engine start reloads and an engine stop empties.
  void emptyEngineLists();
  // Every port free, referring to no line.
  void resetPortTable();
  // The status route's failure path: the probe goes on while the engine may still be starting.
  void dealServerStatusFailure();
  // Ends a leftover of the named program beside the client; 0 when one was ended.
  Q_INVOKABLE int killProcess(const QString& exeName);
  Q_INVOKABLE void emitUiFinished();
  // The engine's status route; the start-up probe posts it every 3 s.
  Q_INVOKABLE void getServerStatus();
  // The status route's answer: ends the probe and, on success, starts what needs the engine.
  void dealGetServerStatus(QJsonObject& answer);
 signals:
  void sendServerStatus(bool status, const QString& message);
  void sendLocalPort(const QString& port);
  void proxyClientMessage(bool status, const QString& msg);
  void uiFinished();
 private slots:
  void readExeStandardOutPut();
  void readExeErrorOutPut();
  void onProcessStart();
  void onProcessFinished(int exitCode);

 public:
  void logEngineOutput(const QByteArray& output);
  EngineState engine;

  // ---- controller timers and their turns (timers.cpp, pages.cpp) ----
  Q_INVOKABLE void startTimer();
  Q_INVOKABLE void stopTimer();
  // The turns of the list timer and of the area timer.
  void doTodayListTurn();
  void doAreaListTurn();
  // Seconds since 1970 from the one clock every feature reads (`timers.clock`; tests set it).
  qint64 nowSecs() const;
  Timers timers;

  // ---- engine binding calls, their answers and the bookkeeping (binding.cpp, change.cpp,
  //      bindanswers.cpp, rebind.cpp) ----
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
  Q_INVOKABLE void changePortSession(const QString& sessionId, const QString& ip,
                                     const QString& server, const QString& sn,
                                     const QString& area, const QString& region);
  Q_INVOKABLE void checkPortSession(const QString& sessionId, const QString& ip, int port,
                                    const QString& server, const QString& sn, const QString& area,
                                    const QString& region, bool useable, const QString& url);
  Q_INVOKABLE void checkPortStatus(int port);
  // Puts a random line of the SOCKS5 line list on the port under check.
  Q_INVOKABLE void retrievePortSession();
  void dealCheckPortSession(QJsonObject& answer, const QString& tag);
  void dealCheckPortStatus(QJsonObject& answer, const QString& tag);
  // The failure rows of the check and the change.
  void dealCheckTimeOut(const QString& tag);
  void dealChangeTimeOut(const QString& tag);
  // The today lists' picture after a bind of a SOCKS5 or an unlimited line.
  void dealAllAndTodayProxyList(const QString& ip, int port, bool isNeedCharge, int returnCode);
  void dealAllAndTodayUnlimitProxyList(const QString& ip, int port, bool isNeedCharge,
                                       int returnCode);
  // Binds the lines of a today list again on the ports they hold.
  Q_INVOKABLE void setAllTodayPortSession();
  Q_INVOKABLE void setAllTodayUnlimitPortSession();
  Q_INVOKABLE void setAllTodayISPPortSession();
  Q_INVOKABLE void setAllTodayDCPortSession();
 signals:
  // Declared for the pages; nothing emits it.
  void setPortSessionTimeout(const QString& message);
  void setPortSessionStatus(bool status, const QString& message);
  void changeIpSession(bool status, const QString& message);
  void changePortSessionTimeout();
  void checkPortSessionStatus(bool status, const QString& message);
  void checkPortSessionTimeout();
  void userNoIpNums(const QString& planType);
  void userNoValidTime();
  void bindPortForProgramProxyStatus(bool status, const QString& message);

 public:
  Binding binding;

  // ---- proxy checks and check-address history (checks.cpp) ----
  Q_INVOKABLE void checkProxy(const QString& ip, const QString& oper);
  // checkProxy of a line whose port is known (the today list's first line of the IP holds it).
  void checkProxyOnPort(const QString& ip, int port, const QString& oper);
  Q_INVOKABLE void checkProxyUrl(const QString& ip, const QString& oper, const QString& url,
                                 const QString& port);
  void dealCheckProxyStatus(QJsonObject& answer, const QString& tag);
  // A check without an answer within its 60 s.
  void dealCheckProxyTimeOut(const QString& tag);
  Q_INVOKABLE QList<QObject*> getCheckIpInfo() const;
  Q_INVOKABLE QList<QObject*> getCheckIpInfoFirst() const;
  Q_INVOKABLE QStringList getCheckUrlHistoryList() const;
  Q_INVOKABLE void prependCheckUrlHistoryList(const QString& url);
  Q_INVOKABLE void emptyCheckUrlHistoryList();
  QStringList loadQStringListFromJson(const QString& path);
  bool saveQStringListToJson(const QStringList& list, const QString& path);
  // <cacheFilePath>/<user>_checkUrls.json; empty when the user name may not enter a file name.
  QString checkUrlHistoryPath() const;
  static constexpr int checkTimeoutSecs = 60;
 signals:
  void checkProxyIpStatus(bool status, const QString& message);

 public:
  // ---- engine bind reports over UDP (reports.cpp) ----
  // The engine's batch-bind report: the today list, port marks, a notice, the pages' toast.
  void dealLocalBindPort(QJsonObject& report);
 signals:
  void s5ApiBindMsgStatus(const QString& title, const QString& message);
  void getTodayListStatus(bool status, const QString& message);
 private slots:
  void recvUdpSocketFromLocalProxy();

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
  void doPortStatus(LineList& lines, const QJsonObject& status, const QString& listName);
  void doLocalEvent();
  void detectOtherProcPort();
  // The same, with the look through /proc (every process's sockets) on a pool thread: the
  // housekeeping's turn, which would otherwise hold the GUI thread for as long as the machine has
  // processes to read. The marking follows on the GUI thread, unless a look begun later has
  // marked the table already.
  void detectOtherProcPortOffThread();
  void markOtherProcPorts(quint64 look, qint64 enginePid, const QList<quint16>& held);
  QStringList checkAvailableTcpPort(quint16 start, quint16 end);
  qint64 processIdByName(const QString& exeName) const;
  void dealFreeOneProxyPort(QJsonObject& answer, const QString& port);
  void dealFreeProxyPort(QJsonObject& answer);
  void dealResetPort(QJsonObject& answer);
 signals:
  void freeOnePortStatus(bool status, const QString& message, int port);
  void freePortStatus(bool status, const QString& message);
  void freeOnePortTimeout();
  void freePortTimeout();

 public:
  PortTable ports;

  // ---- settings file, password store and first-run flags (settings.cpp) ----
  Q_INVOKABLE bool readConfigFromFile();
  Q_INVOKABLE void saveConfigToFile();
  Q_INVOKABLE bool getFirstRun(const QString& pageName);
  Q_INVOKABLE void setFirstRun(const QString& pageName);
  Q_INVOKABLE bool isFirstRunVer() const { return identity.isFirstRun; }
  // Writes that the first run's start-up has been done; isFirstRunVer keeps its answer until
  // the next start.
  void recordFirstRun();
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
  // The support address of service.json, shown and copied by the feedback dialog.
  Q_INVOKABLE QString getSupportEmail() const { return addresses.settings.supportEmail; }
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
  // The download or its verification failed; the message says which, for the update dialog.
  void sendDownloadFileFail(const QString& message);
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
  Q_INVOKABLE int getPortForProgrameProxy() const { return engine.programPort; }
  // Whether the driver program still runs; the exit timer polls it.
  Q_INVOKABLE bool checkDriverStatus() const;
  // Ends the driver program this client started, by its process id.
  Q_INVOKABLE void endDriver();
  // Adds the program of a file address: an executable, or the program of a desktop entry
  // (programlist.cpp).
  Q_INVOKABLE void addPrograme(const QString& name);
  // Starts a program of the client's folder by its plain file name.
  Q_INVOKABLE bool runProgrameAsUAC(const QString& name);
  // Removes the cache folders of the chosen browsers whose program is in the program list, and
  // first ends those browsers' running processes of this user (browsercache.cpp).
  Q_INVOKABLE bool clearBrowserCache(bool chrome, bool firefox, bool ie, bool edge);
 signals:
  void programProxyStatus(const QString& message);
 public:
  ProgramProxy programProxy;

  // ---- the FTP helper and its test transfers (ftp.cpp) ----
  // Uploads the pictures of the configured folder to "/picture/" and their names.
  Q_INVOKABLE void ftpUploadFiles();
  // Downloads "/picture/DSCF21061.jpg" into the working folder.
  Q_INVOKABLE void ftpDownloadFiles();
 public slots:
  void ftpUploadProgress(qint64 bytesSent, qint64 bytesTotal);
  void ftpDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
 public:
  // The helper with the FTP account applied, made on first use; the controller owns it. Null,
  // with a logged line, while no server is configured.
  ftpMan* ftpClient();
  ftpMan* ftp = nullptr;
  FtpTransfers ftpTransfers;

  // ---- proxy lines, areas and checks ----
  // The per-user list files (userfiles.cpp). The savers write at once, after the files queued
  // for the list-file writer's thread, and give the outcome.
  Q_INVOKABLE bool saveJsonFile(QList<QObject*> fname, QString savefname, bool checkUnlimit = false,
                                bool isHistory = false);
  Q_INVOKABLE bool saveTodayList();
  Q_INVOKABLE bool saveTodayUnlimitList();
  Q_INVOKABLE bool saveTodayResidList();
  Q_INVOKABLE bool saveFavouriteList();
  Q_INVOKABLE bool saveFavouriteUnlimitList();
  Q_INVOKABLE bool saveFavouriteResidList();
  Q_INVOKABLE bool saveCheckProxyList();
  // The static-IP today lists' files, which their handlers write.
  bool saveTodayISPList();
  bool saveTodayDCList();
  // Readers of one file each inside cacheFilePath; true when the file could be opened.
  Q_INVOKABLE bool readTodayListInfo(const QString& fileName);
  Q_INVOKABLE bool readTodayUnlimitListInfo(const QString& fileName);
  Q_INVOKABLE bool readTodayResidListInfo(const QString& fileName);
  Q_INVOKABLE bool readFavouriteListInfo(const QString& fileName);
  Q_INVOKABLE bool readFavouriteUnlimitListInfo(const QString& fileName);
  Q_INVOKABLE bool readFavouriteResidListInfo(const QString& fileName);
  Q_INVOKABLE bool readCheckProxyListInfo(const QString& fileName);
  Q_INVOKABLE bool readISPListInfo(const QString& fileName);
  Q_INVOKABLE bool readDCListInfo(const QString& fileName);
  // Empties the lists and reads the signed-in user's files back, marking their ports.
  Q_INVOKABLE void loadUserListFiles();
  // A list, message or settings file could not be written (a full disk, a size limit); the
  // former file is kept as it was. The message names the file and the reason.
 signals:
  void saveFileFailed(const QString& message);

 public:
  void reportSaveFailure(const QString& path, const QString& reason);
  // The list files of the former layout, named without a user name (init).
  void takeOverLegacyListFiles();
  // The sorters (sorting.cpp): each sorts its list in place and gives a copy of it.
  Q_INVOKABLE QList<QObject*> todaySortById();
  Q_INVOKABLE QList<QObject*> todaySortByBindTime();
  Q_INVOKABLE QList<QObject*> todaySortByBindTimeAndReplace();
  Q_INVOKABLE QList<QObject*> todayUnlimitSortById();
  Q_INVOKABLE QList<QObject*> todayUnlimitSortByBindTime();
  Q_INVOKABLE QList<QObject*> todayResidSortById();
  Q_INVOKABLE QList<QObject*> todayResidSortByBindTime();
  Q_INVOKABLE QList<QObject*> favouriteSortById();
  Q_INVOKABLE QList<QObject*> favouriteUnlimitSortById();
  Q_INVOKABLE QList<QObject*> favouriteResidSortById();
  Q_INVOKABLE QList<QObject*> favouriteSortByBindTime();
  // Whether an IP range may be searched; a refusal is also signalled.
  bool checkSearchIp(const QString& startIp, const QString& endIp);
  // The area list and the ASN table (areas.cpp).
  Q_INVOKABLE void getAreaList();
  void dealAreaList(const QJsonObject& answer, bool fromFile);
  Q_INVOKABLE bool readAreaList();
  bool saveAreaList(const QJsonObject& answer);
  // The ASN table beside the program; a second read appends.
  bool readASNInfo();
  Q_INVOKABLE QStringList getCountryNameList();
  Q_INVOKABLE QStringList searchCountryNameList(const QString& cName);
  Q_INVOKABLE QStringList getStateNameList(const QString& cName);
  Q_INVOKABLE QStringList searchStateNameList(const QString& cName, const QString& sName);
  Q_INVOKABLE QStringList getCityNameList(const QString& cName, const QString& sName);
  Q_INVOKABLE QStringList searchCityNameList(const QString& coName, const QString& sName,
                                             const QString& cName);
  Q_INVOKABLE QStringList searchAsn(const QString& asn);
 signals:
  void getAreaListStatus(bool status, const QString& message);
  void getAreaListTimeout();
  void checkSearchIp(bool status, const QString& message);

 public:
  // ---- line lists of the service: SOCKS5 lines (linelist.cpp), environment check
  //      (envcheck.cpp), unlimited lines (unlimited.cpp), change-IP candidates (changeip.cpp),
  //      batch-bind link texts and the port copy text (apilinks.cpp) ----
  Q_INVOKABLE void getLineList(const QString& country, const QString& state, const QString& city,
                               const QString& postal, const QString& isp, const QString& startIp,
                               const QString& endIp, int count = 20,
                               const QString& planType = QString());
  void dealProxyServerInfo(QJsonObject& answer, const QString& tag);
  // The line lists reach the pages as LineViews, owned by the controller (see HandedViews): a
  // list of 50,000 lines handed over as an array was wrapped line by line each time.
  Q_INVOKABLE QObject* getProxyServerInfo() {
    return handView(lists.proxyServerInfoList, lists.lineListViews);
  }
  Q_INVOKABLE QList<QObject*> getProxyResidServerInfoList() const {
    return lists.proxyResidServerInfoList.view();
  }
  Q_INVOKABLE QObject* sortByIp();
  Q_INVOKABLE void testListViewRefresh();
  Q_INVOKABLE QString ipSetHideIp(const QString& ip) const;
  Q_INVOKABLE void getIPStatusReq();
  void dealGetIPStatus(QJsonObject& answer);
  Q_INVOKABLE void checkSnIsExist(const QString& sn, const QString& serverIp,
                                  const QString& username, const QString& sessionId);
  void dealCheckSnIsExist(QJsonObject& answer, const QString& tag);
  Q_INVOKABLE void checkIp();
  void dealCheckIp(QJsonObject& answer);
  // A check without an answer: reported unless a newer check's outcome stands.
  void dealCheckIpTimeout();
  Q_INVOKABLE void getUnlimitLineList(int count = 20);
  void dealProxyServerUnlimitInfo(QJsonObject& answer);
  Q_INVOKABLE QObject* getProxyServerUnlimitInfoList() {
    return handView(lists.proxyServerUnlimitInfoList, lists.unlimitLineListViews);
  }
  Q_INVOKABLE QObject* sortUnlimitByIp();
  Q_INVOKABLE void getChangeIpList(const QString& countryName = QString(),
                                   const QString& stateName = QString(),
                                   const QString& cityName = QString(), int num = 5);
  Q_INVOKABLE QList<QObject*> getChangeIpInfo() const {
    return lists.proxyChangeIpInfoList.view();
  }
  Q_INVOKABLE QString createApiLink(const QString& country, const QString& state,
                                    const QString& city, const QString& zip, const QString& isp,
                                    const QString& num, const QString& startPort,
                                    const QString& dataType, const QString& startIp,
                                    const QString& endIp);
  Q_INVOKABLE QString createApiLinkUnlimit(const QString& num, const QString& startPort,
                                           const QString& dataType);
  Q_INVOKABLE QString getCopyAllInfo() const;
  Q_INVOKABLE QString getProxyServerAddress() const { return addresses.proxyServerAddress; }
  Q_INVOKABLE void exportToFile(const QString& path);
 signals:
  void getLineListStatus(bool status, const QString& message);
  void getLineOnLineStatus(bool status);
  void getLineListTimeout();
  void checkIpStatus(bool status, const QString& ip, const QString& message, int code);
  void checkIpStatusTimeout();
  void getUnlimitLineListStatus(bool status, const QString& message);
  void getUnlimitLineListTimeout();
  void getChangeIpStatus(bool status, const QString& message);
  void getChangeIpListTimeout();
  // Declared for the pages; nothing emits them.
  void getResidLineListStatus(bool status, const QString& message);
  void getResidLineListTimeout();

 public:
  ServiceLines serviceLines;

  // ---- line lists, today lists and favourites from the service (answers.cpp) ----
  Q_INVOKABLE void getTodayList(const QString& type);
  Q_INVOKABLE void getUnlimitTodayList(const QString& type);
  Q_INVOKABLE void getFavouriteList();
  Q_INVOKABLE void getFavouriteUnlimitList();
  void dealGetTodayList(QJsonObject& answer, const QString& tag);
  void dealGetTodayListV2(QJsonObject& answer);
  void dealFavouriteInfo(QJsonObject& answer, const QString& tag);
  void dealFavouriteRemarkInfo(QJsonObject& answer, const QString& tag);
  void dealGetFavouriteList(QJsonObject& answer, const QString& tag);
  void dealDislikeIP(QJsonObject& answer);
 signals:
  void getFavouriteListStatus(bool status, const QString& message);
  void setFavouriteStatus(bool status, const QString& message);
  void setFavouriteRemarkStatus(bool status, const QString& message);
  void setDislikeStatus(bool status, const QString& message);
  // Declared for the pages; nothing emits them.
  void getResidTodaylistTimeout();

 public:
  LineLists lists;

  // ---- today lists from the service and the engine (todaylists.cpp), favourites and dislikes
  //      (favourites.cpp), today-list searches (todaysearch.cpp) ----
  Q_INVOKABLE void getTodayListV2();
  void dealGetTodayUnlimitList(QJsonObject& answer);
  Q_INVOKABLE void setFavourite(const QString& username, const QString& ip, const QString& area,
                                const QString& sn, const QString& server, const QString& sessionId);
  Q_INVOKABLE void setFavouriteUnlimit(const QString& username, const QString& ip,
                                       const QString& area, const QString& sn,
                                       const QString& server, const QString& sessionId);
  Q_INVOKABLE void setFavouriteResid(const QString& username, const QString& ip, const QString& area,
                                     const QString& sn, const QString& server,
                                     const QString& sessionId);
  Q_INVOKABLE void setFavouriteRemark(const QString& ip, const QString& planType,
                                      const QString& remarks);
  Q_INVOKABLE void setDislikeIP(const QString& username, const QString& ip, const QString& sn,
                                const QString& server, const QString& sessionId);
  Q_INVOKABLE void setDislikeIPUnlimit(const QString& username, const QString& ip,
                                       const QString& sn, const QString& server,
                                       const QString& sessionId);
  Q_INVOKABLE void setDislikeIPResid(const QString& username, const QString& ip, const QString& sn,
                                     const QString& server, const QString& sessionId);
  void dealGetFavouriteUnlimitList(QJsonObject& answer);
  Q_INVOKABLE QList<QObject*> searchTodayResidList(const QString& country, const QString& state,
                                                   const QString& city, const QString& bindType,
                                                   const QString& startIp,
                                                   const QString& endIp) const;
  Q_INVOKABLE QStringList getBindTypeList() const;
 signals:
  void getTodayUnlimitListStatus(bool status, const QString& message);
  void getFavouriteUnlimitListStatus(bool status, const QString& message);
  // Declared for the pages; nothing emits it.
  void getFavouriteResidListStatus(bool status, const QString& message);

 public:
  Favourites favourites;

  // ---- static-IP inventory, holdings and balances (inventory.cpp) ----
  Q_INVOKABLE void getISPRegion(const QString& type = QString());
  Q_INVOKABLE void getISPProxyList(const QString& region = QString(), const QString& ispType = QString());
  Q_INVOKABLE void getISPUserInfo(const QString& type = QString());
  Q_INVOKABLE QList<QObject*> getProxyISPServerInfoList();
  Q_INVOKABLE QList<QObject*> getISPuserInfoList();
  Q_INVOKABLE int getISPBalance(const QString& region, const QString& duration, const QString& ispType);
  Q_INVOKABLE int getISPBalanceWithAll(const QString& region, const QString& duration, const QString& ispType);
  Q_INVOKABLE int getIspTotalBalance();
  // At sign-out: the next account never sees the last one's holdings and balances.
  void clearStaticInventory();

  // ---- static-IP bind and renewal (staticbind.cpp) ----
  Q_INVOKABLE void bindISPOneIp(const QString& region, const QString& pool_tag, const QString& ip,
                                const QString& daytype, const QString& country, const QString& state,
                                const QString& city, int port, const QString& ispType = QString());
  Q_INVOKABLE void renewISPIps(bool oneIp, const QString& duration, const QString& ispType = QString());
  Q_INVOKABLE void addISPRenewChoose(const QString& ip);
  Q_INVOKABLE void delISPRenewChoose(const QString& ip);
  Q_INVOKABLE void oneISPRenew(const QString& ip);
  Q_INVOKABLE QList<QObject*> getChooseISPRenew();
  Q_INVOKABLE QList<QObject*> getOneISPRenew();
  // The failure rows: a bind that may have spent a balance unit is reported and the balances
  // asked for again.
  void dealBindISPOneIpTimeout(const QString& tag);
  void dealRenewISPIpsTimeout(const QString& tag);

  // ---- static-IP today lists (statictoday.cpp) ----
  Q_INVOKABLE void getISPOrderList(const QString& type = QString());
  Q_INVOKABLE void getDCTodayList(const QString& type = QString());
  void dealGetISPOrderList(QJsonObject& answer, const QString& tag);
  void dealGetDCTodayList(QJsonObject& answer, const QString& tag);
  // The views re-apply the column sort chosen last, then filter.
  Q_INVOKABLE QList<QObject*> getTodayISPProxyServerInfo(const QString& region = QString(),
                                                         const QString& ipType = QString());
  Q_INVOKABLE QList<QObject*> rangeTodayISPProxyServerInfo(const QString& region = QString(),
                                                           const QString& ipType = QString());
  Q_INVOKABLE QList<QObject*> getDCTodayProxyList(const QString& region = QString(),
                                                  const QString& duration = QString());
  Q_INVOKABLE int getDCTodayProxyListNum(const QString& region = QString(),
                                         const QString& duration = QString());
  Q_INVOKABLE QList<QObject*> sortTodayDCProxyServerInfo();
  Q_INVOKABLE QList<QObject*> sortTodayISPProxyServerInfoByCountry(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayISPProxyServerInfoByState(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayISPProxyServerInfoByCity(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayISPProxyServerInfoByExpiretime(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayDCProxyServerInfoByCountry(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayDCProxyServerInfoByState(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayDCProxyServerInfoByCity(bool sortSmall);
  Q_INVOKABLE QList<QObject*> sortTodayDCProxyServerInfoByExpiretime(bool sortSmall);
 signals:
  void getUserDCIpNumsStatus(int dcNum);

 public:
  // ---- static IPs (answers.cpp) ----
  void dealGetISPRegion(QJsonObject& answer, const QString& tag);
  void dealGetISPUserInfo(QJsonObject& answer, const QString& tag);
  void dealGetISPProxyList(QJsonObject& answer, const QString& tag);
  void dealBindISPOneIp(QJsonObject& answer, const QString& tag);
  void dealRenewISPIps(QJsonObject& answer, const QString& tag);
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

  // ---- static-IP tables of ISP types, durations and regions (statictables.cpp) ----
  Q_INVOKABLE QStringList getISPTypeList();
  Q_INVOKABLE int getISPDuration(const QString& dayType);
  Q_INVOKABLE QString getISPDurationKey(const QString& title);
  Q_INVOKABLE QStringList getISPDurationList();
  Q_INVOKABLE QStringList getISPDurationString();
  Q_INVOKABLE QStringList getDCDurationList();
  Q_INVOKABLE int getDaysByTimeType(const QString& tt);
  Q_INVOKABLE QStringList getDCRegionList();
  Q_INVOKABLE QString getDCRegionCodeByName(const QString& name);
  Q_INVOKABLE QString getDCRegionName(const QString& code);
  Q_INVOKABLE QStringList getISPRegionList();
  Q_INVOKABLE QString getISPRegionCodeByName(const QString& name);
  Q_INVOKABLE QString getISPRegionNameV2(const QString& code);
  Q_INVOKABLE QStringList getISPRegionString();
  Q_INVOKABLE QString getISPRegionCode(const QString& rn);
  Q_INVOKABLE QString getISPRegionName(const QString& rc);
  Q_INVOKABLE double getDCRegionDanJia(const QString& keyName, const QString& regionCode);
  Q_INVOKABLE QStringList searchDCRegionList(const QString& ser);
  Q_INVOKABLE QStringList searchISPRegionList(const QString& ser);
  Q_INVOKABLE QStringList searchISPDurationList(const QString& ser);
  Q_INVOKABLE QStringList searchDCDurationList(const QString& ser);
  // Display name of an ISP type key in the current language.
  QString ispTypeName(const QString& key) const;

  // ---- plans and prices (pricing.cpp) ----
  Q_INVOKABLE void getS5PlanReq();
  Q_INVOKABLE void getUnlimitPlanReq();
  Q_INVOKABLE void getDCPlanCountryApiReq();
  Q_INVOKABLE void getISPPlanCountryApiReqV2(const QString& ispType = QString());
  Q_INVOKABLE void getISPPlanCountryApiReq();
  Q_INVOKABLE void getISPPlanPriceApiReq(const QString& country_code, const QString& pack_type);
  Q_INVOKABLE QList<QObject*> getPricingListInfo(const QString& planType);
  Q_INVOKABLE QList<QObject*> getS5Pricing(const QString& planType);
  Q_INVOKABLE QStringList getDCPricingAreaList(const QString& search = QString());
  Q_INVOKABLE QStringList getISPPricingAreaList(const QString& search = QString(),
                                                const QString& ispType = QStringLiteral("isp"));
  Q_INVOKABLE QList<QObject*> getDCPlanInfoByArea(const QString& area, const QString& duration,
                                                  const QString& search = QString());
  Q_INVOKABLE QList<QObject*> getISPPlanInfoByArea(const QString& area, const QString& duration,
                                                   const QString& search = QString(),
                                                   const QString& ispType = QString());
  Q_INVOKABLE double geISPRegionDanJia(const QString& keyName, const QString& regionName,
                                       const QString& ispType = QStringLiteral("isp"));
  Q_INVOKABLE QString getRegionCode(const QString& countryName);
  Q_INVOKABLE double getRegionDanJia(const QString& keyName, const QString& countryName);
  Q_INVOKABLE QStringList getRegionListV2(const QString& keyName);
  Q_INVOKABLE QList<QObject*> getPricingRegionListInfo(const QString& keyName);
  Q_INVOKABLE int getRegionCount(int i);
  Q_INVOKABLE QStringList getRegionList(int i);
  // The price holder of an ISP type key; null for any other text.
  DataCenterPrice* ispHolder(const QString& ispType);
  // The refusal or time-out text of a price answer: the translated prefix, then the text.
  void reportPriceRefusal(const QString& type, const char* prefix, const QString& text);

  // ---- purchase baskets and payment pages (purchases.cpp) ----
  Q_INVOKABLE void addDCPayList(const QString& countryCode, double price, int num);
  Q_INVOKABLE void addISPPayList(const QString& countryCode, double price, int num);
  Q_INVOKABLE void clearDCPayList();
  Q_INVOKABLE void clearISPPayList();
  // The basket's price in whole thousandths: each unit price rounded to thousandths, times its count.
  Q_INVOKABLE qint64 getDCPayTotal() const;
  Q_INVOKABLE qint64 getISPPayTotal() const;
  Q_INVOKABLE void daterCenterPay(int time, int total, double totalPrice);
  Q_INVOKABLE void ispPay(int time, int total, double totalPrice, const QString& ispType = QString());
  Q_INVOKABLE void paymentToExplorerByPC(const QString& base64str);
  Q_INVOKABLE QString getRechargeUrl(const QString& planType);
  Q_INVOKABLE QString getRenewUrl();

  // ---- in-app orders and coupons (orders.cpp): blocking posts to the shop ----
  Q_INVOKABLE void addOrderApiReq(int package_id, const QString& pay_type, const QString& type, int client_type,
                                  const QString& coupon_code = QString());
  Q_INVOKABLE void addOrderISPApiReq(const QString& package_type, const QString& pay_type, const QString& type,
                                     int num, const QString& region, int client_type, const QString& coupon_code);
  Q_INVOKABLE void payOrderApiReq(const QString& order_id);
  Q_INVOKABLE void resultOrderApiReq(int order_id);
  Q_INVOKABLE void getCouponCodeApiReq(const QString& code, int package_id, const QString& package_type,
                                       const QString& buy_type);

  // ---- price answers and orders (pricing.cpp, orders.cpp) ----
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

  // ---- the list readers of the frame's tabs and pages ----
  // A LineView, as getProxyServerInfo's: the today list may hold 20,000 lines.
  Q_INVOKABLE QObject* getTodayProxyServerInfo() {
    return handView(lists.proxyTodayServerInfoList, lists.todayListViews);
  }
  Q_INVOKABLE QList<QObject*> getTodayS5UnlimitProxyServerInfo() const { return lists.proxyTodayUnlimtSerList.view(); }
  Q_INVOKABLE QList<QObject*> getTodayS5ResidProxyServerInfo() const { return lists.proxyTodayResidSerList.view(); }
  Q_INVOKABLE QList<QObject*> getFavouriteInfo() const { return lists.proxyFavouriteInfoList.view(); }
  Q_INVOKABLE QList<QObject*> getFavouriteUnlimitInfo() const { return lists.proxyFavouriteUnlimitInfoList.view(); }
  Q_INVOKABLE QList<QObject*> getFavouriteResidInfo() const { return lists.proxyFavouriteResidInfoList.view(); }
  // A LineView of the lines found, owned by the controller and valid until the next search but
  // one: the page sets its view to it at once.
  Q_INVOKABLE QObject* searchTodayList(const QString& country, const QString& state,
                                       const QString& city, const QString& bindType,
                                       const QString& startIp, const QString& endIp);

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
  // Port 0 becomes the first free usable port; false, with the failure reported on the check
  // or the bind status signal, when there is none.
  bool takeBindPort(int& port, bool checkSignal);
  // The port's entry gets the current time as its operate time.
  void stampPort(int port);
  // The placeholder the static-IP route's password field carries.
  static const QString staticBindPassword;
  void recordLineBind(bool unlimited, const QString& ip, int port, bool isNeedCharge,
                      int returnCode, bool engineUnchanged = false);
  // The form the change, the check and the retrieval share, in the engine's field order.
  QHttpMultiPart* lineForm(const QString& sessionId, const QString& ip, int port,
                           const QString& server, const QString& sn, const QString& area,
                           const QString& region);
  // The percent-encoded check address, or empty when it is no http(s) address.
  static QString checkAddress(const QString& url);
  // The newest check entry of the IP gets the status.
  void markNewestCheck(const QString& ip, int status);
  // A check or change that failed without the engine's word: the engine may still hold the
  // line on the port, so it is asked to free it while it runs.
  void freeEnginePortAfterFailure(int port);
  void sendProxyCheck(const QString& port, const QString& url, const QString& tag);
  enum class RebindKind { socks5, unlimited, isp, dc };
  void rebindToday(LineList& list, RebindKind kind);
  LinePtr reportedLine(const QJsonObject& info, qint64 now, class PingDraw& ping);
  void markReportedPort(const LinePtr& line);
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
  void reportPrice(const QString& kind, const QJsonObject& answer);
  // A form whose first field is the signed-in user name, enciphered or as it is.
  QHttpMultiPart* userNameForm(bool enciphered);
  // A form whose one field is the account's uid in decimal.
  QHttpMultiPart* uidForm();
  // The line-list requests' area fields, in their order: `country` (one per area-list country of
  // exactly that name, an empty one for "random" or empty), `city` and `state`.
  void addAreaFields(QHttpMultiPart* form, const QString& country, const QString& state,
                     const QString& city);
  // The lines of a line-list answer's data into the emptied list: one per element in array
  // order, one ping drawn for each, those whose IP a line of skip holds left out (logged with
  // skipLog); unlimited lines also take their plan keys.
  void fillServiceLines(LineList& into, const QJsonArray& data, const LineList& skip,
                        const char* skipLog, bool unlimited);
  // The answer of a change-IP candidate request (the line-list route with tag "changeIP").
  void dealChangeIpCandidates(const QJsonObject& answer);
  // Whether an outcome of the environment check with that order may be reported; it then
  // stands.
  bool takeCheckIpOutcome(quint64 order);
  // The last form post's reply gets the next order number of counter.
  void stampLastPost(quint64& counter);
  // The order number of the reply being answered; 0 for an answer that came without one.
  quint64 answerOrder() const;
  // The folder of the client's executable.
  QString programDir() const;
  // One list file: the signed-in user's file of the list, and one reader over the lists.
  bool saveListOf(ListKind kind);
  // The same file left to the list-file writer's thread (the large answers' lists).
  void queueListFile(ListKind kind);
  bool readListOf(ListKind kind, const QString& fileName);
  LineList& lineListOf(ListKind kind);
  // The service's today-list answer merged into the plan's list, saved and reported.
  void mergeServiceToday(bool unlimited, const QJsonObject& answer);
  // What building lines from an answer needs: the clock, the uuid, the expiry, the cipher.
  AnswerContext answerContext() const;
  // The favourite refresh of one plan, its save and its signal.
  void mergeFavourites(bool unlimited, const QJsonObject& answer);
  void sendFavouriteAdd(const QString& planType, const QString& username, const QString& ip,
                        const QString& area, const QString& sn, const QString& server,
                        const QString& sessionId);
  // The line's fields of the add and the dislike forms, in their order, then the plan type.
  void addFavouriteLineFields(QHttpMultiPart* form, const QString& planType, const QString& username,
                              const QString& ip, const QString& sn, const QString& server,
                              const QString& sessionId);
  void sendDislike(const QString& planType, const QString& username, const QString& ip,
                   const QString& sn, const QString& server, const QString& sessionId);
  // Where a program the client starts lives: the driver in its folder, the rest beside the client.
  QString programPathOf(const QString& exeName) const;
};
