// The reply dispatcher over its route table, the failure path over its rows and the engine's
// status answer. Answers are handed to the dispatcher under the reply names the senders give;
// every service host of this test's service.json is a closed loopback port, and the uploads that
// must be seen go to a fake on a loopback address.
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "FakeEngine.h"
#include "NamedReply.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

// Every signal the controller emits while it lives, by name, with its arguments.
class SignalLog {
 public:
  // The walk starts at methodOffset(), so it covers the signals the object's own class declares
  // and leaves out inherited ones such as QObject's destroyed. A test that expects an empty list
  // therefore says nothing about the inherited signals.
  explicit SignalLog(QObject* object) {
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
      const QMetaMethod method = meta->method(i);
      // Slots and invokable methods share this table with the signals, and QSignalSpy can watch a
      // signal only.
      if (method.methodType() != QMetaMethod::Signal) continue;
      // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds
      // pointers and can still grow.
      spies_.emplace_back(QString::fromLatin1(method.name()),
                          std::make_unique<QSignalSpy>(object, method));
    }
  }
  // "name(arg, ...)" per emission, in no particular order across signals.
  QStringList emitted() const {
    // The result is grouped by signal in the order of the method table, and by time only within
    // one signal. A row that expects two signals has to list them in table order, because the
    // lists are compared element by element.
    QStringList out;
    for (const auto& [name, spy] : spies_)
      for (const QList<QVariant>& arguments : *spy) {
        QStringList texts;
        // An argument is shown through QVariant's own conversion: a bool becomes true or false,
        // and an empty string leaves nothing. A success with an empty message therefore reads
        // "updateStatus(true, )".
        for (const QVariant& argument : arguments) texts << argument.toString();
        out << name + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
      }
    return out;
  }

 private:
  std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies_;
};

// The log lines written while it lives.
class LogCapture {
 public:
  // Takes over the process-wide message handler and keeps the one it replaces, which the
  // destructor puts back even when a failed check leaves the test early. Captures that overlap
  // have to end in reverse order, or an outdated handler would be restored.
  LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  // Static because the handler is a plain function with no object to write to. The lines therefore
  // outlast a capture, and a test clears the list before it starts to look.
  static QStringList lines;

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    // The message is kept here and not passed on to the previous handler, so it does not show in
    // the test's output while a capture lives.
    lines << message;
  }
  QtMessageHandler previous_;
};
QStringList LogCapture::lines;

QString expanded(const Controller& c, const QString& text) {
  if (text.startsWith("api:")) return c.addresses.webDomain + text.mid(4);
  if (text.startsWith("res:")) return c.addresses.webDomain4Line + text.mid(4);
  if (text.startsWith("shop:")) return c.addresses.shopDomain + text.mid(5);
  if (text.startsWith("engine:")) return c.addresses.localApiBase + text.mid(7);
  return text;
}

// Plays one answered request. The reply lives on the stack and ends with this call, so a test can
// check the handler's signals and state right after it without running the event loop.
void dispatch(Controller* c, const QString& name, const QByteArray& body) {
  NamedReply reply(expanded(*c, name));
  c->dealJsonData(&reply, body);
}

}  // namespace

// The tests share the one Controller and the one UserInfo, so whatever a test changes there and
// init() does not set again has to be put back at its end. A slot whose name ends in _data fills
// the table for the test of the same name, which then runs once per row.
class DispatchTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void rowsReachTheirHandlers_data();
  void rowsReachTheirHandlers();
  void countedRowsReleaseOnceAfterTheHandler_data();
  void countedRowsReleaseOnceAfterTheHandler();
  void failureRows_data();
  void failureRows();
  void bindTimeOutReportsTheLine();
  void statusAnswers_data();
  void statusAnswers();
  void twoStatusAnswersRunTwice();
  void statusOfAnEndedEngineRunChangesNothing();
  void secretsStayOutOfTheLog();
  void listTurnRequestsPostTheirFields();
  void portStatusAnswerReconcilesBoundLines_data();
  void portStatusAnswerReconcilesBoundLines();
};

// Qt Test runs this before each test function and again before each row. It brings the counter of
// pending bind requests back to 0, so one row's leftover cannot hide or fake a release in the
// next.
void DispatchTest::init() {
  Controller* c = Controller::getInstance();
  c->requests.waitSetPortChan = 0;
  c->addresses.localApiBase = QStringLiteral("http://127.0.9.6:9");
  UserInfo::getInstance()->userName = QStringLiteral("alice");
}

void DispatchTest::rowsReachTheirHandlers_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("logged");  // a text one log line holds, or empty
  // A name is the address, a bar and then the tag in which the sender keeps what the handler needs
  // later. The emitted list is the whole expectation: {} means that the controller may emit no
  // signal at all, and such a row names a log text where there is one to prove that the handler
  // ran.
  const auto row = [](const char* label, const char* name, const char* body, QStringList emitted,
                      const char* logged = "") {
    QTest::newRow(label) << QString::fromUtf8(name) << QByteArray(body) << emitted
                         << QString::fromUtf8(logged);
  };
  // The success code differs by route, so the bodies cannot be swapped: the update check succeeds
  // with 1, while the config row below succeeds with 0. On success the message "m" is not passed
  // on.
  row("update", "api:/api/client/socks_qt_check_update|", R"({"code":1,"msg":"m"})",
      {"updateStatus(true, )"});
  row("update refused", "api:/api/client/socks_qt_check_update|", R"({"code":0,"msg":"m"})",
      {"updateStatus(false, )"});
  row("config", "api:/api/socks/config|", R"({"code":0,"msg":"m"})", {"getConfigStatus(true, )"});
  // Code 0 is not enough for a login. The answer must also hold ret_data, which may be empty;
  // without it the next row gets a refusal that carries the service's message.
  row("login", "api:/api/socks/login|", R"({"code":0,"msg":"m","ret_data":{}})",
      {"loginStatus(true, )"});
  row("login without its account", "api:/api/socks/login|", R"({"code":0,"msg":"m"})",
      {"loginStatus(false, m)"});
  row("login refused", "api:/api/socks/login|", R"({"code":1,"msg":"no"})",
      {"loginStatus(false, no)"});
  row("logout", "api:/api/socks/logout|", R"({"code":1,"msg":"m"})", {"loginOutStatus(true, )"});
  // The tag decides whether the page is told: 1 gives the signal, and 0 handles the same answer
  // silently.
  row("ip count asked", "api:/api/socks/get_ip|1", R"({"code":0,"msg":"m"})",
      {"getUserIpNumsStatus(true, )"});
  row("ip count quiet", "api:/api/socks/get_ip|0", R"({"code":0,"msg":"m"})", {});
  row("expiry", "api:/api/limitInfo|", R"({"code":0,"msg":"m","ret_data":{"expire_time":1}})",
      {"getUserExpTimeStatus(true, )"});
  row("flow", "api:/api/userflow|", R"({"code":1,"msg":"m","data":{"expire_time":1}})",
      {"getUserFlowStatus(true, )"});
  // The same route serves two callers, and the tag changeIP sends the outcome to the change page's
  // signal in place of the list's.
  row("line list", "res:/api/get_line_list|", R"({"code":0,"msg":"m"})",
      {"getLineListStatus(true, Get proxy list success!)"});
  row("change-IP list", "res:/api/get_line_list|changeIP", R"({"code":0,"msg":"m"})",
      {"getChangeIpStatus(true, )"});
  row("unlimited list", "res:/unlimit/get_unlimit_list|", R"({"code":0,"msg":"m"})",
      {"getUnlimitLineListStatus(true, )"});
  // A refused area list says nothing of the service's message.
  row("area list", "res:/api/get_area_list|", R"({"code":3,"msg":"m"})",
      {"getAreaListStatus(false, )"});
  row("check ip", "api:/api/check/ip/test|", R"({"code":0,"msg":"m","ret_data":{"ip":"1.2.3.4"}})",
      {"checkIpStatus(true, 1.2.3.4, The current environment can use ORV Proxy Manager normally., 0)"});
  // The tag ends at "^" with no page named after it, and the code is a failure. No signal follows,
  // so the log line is what shows that the row was reached.
  row("proxy check", "engine:/api/checkProxy|1.2.3.4^", R"({"code":-2,"msg":"m"})", {},
      "dealCheckProxyStatus");
  row("today list", "api:/api/todayList/getInfo|0", R"({"code":0,"msg":"m"})",
      {"getTodayListStatus(true, Refresh todaylist success)"});
  // The engine's route succeeds with 1 only.
  row("engine today list", "engine:/ip/get_todaylist", R"({"code":0,"msg":"m"})",
      {"getTodayListStatus(false, m)"});
  row("picture list", "api:/api/getfilelist|", R"({"code":5})", {}, "dealGetClientSourceImg err");
  row("ISP today list", "api:/api/get_static_todaylist|", R"({"code":0,"msg":"m"})",
      {"getUserISPIpNumsStatus(0)", "getTodayISPListStatus(true, Refresh ISP list success)"});
  row("DC today list", "api:/api/get_ucloud_todaylist|", R"({"code":0,"msg":"m"})",
      {"getUserDCIpNumsStatus(0)", "getTodayDCListStatus(true, Refresh DC list success)"});
  row("ISP regions", "api:/api/get_static_region|", R"({"code":0,"msg":"m"})",
      {"getISPRegionStatus(true, Get ISP region success!)"});
  // "/api/get_static_ip" is also the beginning of "/api/get_static_ip_info". This row and the next
  // prove that the shorter route does not catch the longer one's answer, whatever the order of the
  // table.
  row("static-IP info before static IP", "api:/api/get_static_ip_info|", R"({"code":0,"msg":"m"})",
      {"getISPUserStatus(true, Get ISP user success!)"});
  row("static IPs", "api:/api/get_static_ip|", R"({"code":0,"msg":"m"})",
      {"getISPProxyListStatus(true, Get ISP proxy list success!)"});
  // The refusal goes out on the signal that ordinary binds use too, with the service's message,
  // and is also written to the log.
  row("static-IP bind refused", "api:/api/bind_static_ip|1:2", R"({"code":4,"msg":"gone"})",
      {"setPortSessionStatus(false, gone)"}, "dealBindISPOneIp fail:");
  row("renewal", "api:/api/static_ip_renew|30", R"({"code":1,"msg":"m"})",
      {"renewISPStatus(true, )"});
  row("sn check", "res:/api/sn_is_exist|x", R"({"code":1})", {}, "dealCheckSnIsExist");
  row("port status", "engine:/api/check_port_status|x", R"({"code":0})", {}, "dealCheckPortStatus");
  // Both 1 and 0 count as success here, and the text tells them apart: "success" for a new
  // favourite, "exist" for one that was there already.
  row("favourite added", "api:/api/favouriteList/test|a;b", R"({"code":1})",
      {"setFavouriteStatus(true, success)"});
  row("favourite exists", "api:/api/favouriteList/test|a;b", R"({"code":0})",
      {"setFavouriteStatus(true, exist)"});
  row("remark", "api:/api/favouriteList/remark|s5:1.2.3.4:a|b", R"({"code":1})",
      {"setFavouriteRemarkStatus(true, success)"});
  row("favourites", "api:/api/todayList/getFavouriteInfo|", R"({"code":0,"msg":"m"})",
      {"getFavouriteListStatus(true, Refresh favouritelist success)"});
  row("error upload", "api:/api/errorupload|", R"({"code":0})", {}, "return=");
  row("client log upload", "api:/api/client_log_upload|", R"({"code":0})", {}, "return=");
  row("exception upload", "api:/api/tarn_wick_exception|", R"({"code":0})", {}, "return=");
  row("dislike", "api:/api/favouriteList/dislike|", R"({"code":0})",
      {"setDislikeStatus(false, error)"});
  row("line states", "api:/refreshIPStatus|", R"({"code":1})", {"getLineOnLineStatus(true)"});
  row("bulletins", "api:/api/JuheMsg|1:2", R"({"code":1,"msg":"m","data":[{"id":1,"createTime":1}]})",
      {"publishMsgStatus(true, )"});
  row("S5 prices", "api:/api/get_ips_package|", R"({"code":1,"msg":"m"})",
      {"pricingRespStatus(S5Plan, true, )"});
  row("unlimited prices", "api:/api/get_unlimit_package|", R"({"code":0,"msg":"m"})",
      {"pricingRespStatus(UnlimitPlan, false, GetUnlimitPlan fail:m)"});
  row("ISP countries", "api:/api/get_static_house_country|", R"({"code":1,"msg":"m"})",
      {"pricingRespStatus(ISPPlanCountry, true, )"});
  // An answer that is handled without effect: code 1 would be a success for the price routes
  // around it, yet no signal may follow.
  row("price by country is dropped", "shop:/static_house/get_num_price_by_country|",
      R"({"code":1,"msg":"m"})", {});
  row("DC prices", "api:/api/get_ucloud_country|", R"({"code":1,"msg":"m"})",
      {"pricingRespStatus(DCPlanCountry, true, )"});
  // The ISP prices and the ISP countries report under the same word, ISPPlanCountry, so a slot
  // cannot tell from the signal which of the two requests was answered.
  row("ISP prices", "api:/api/get_isp_country|", R"({"code":1,"msg":"m"})",
      {"pricingRespStatus(ISPPlanCountry, true, )"});
  row("order refused", "shop:/user/add_order|", R"({"code":0})", {}, "dealAddOrder err!");
  row("payment", "shop:/pay/paypal_pay|", R"({"code":1,"msg":"m"})",
      {"pricingRespStatus(PayOrder, true, )"});
  // The order result and the coupon both go out on the signal that the allow-list remark uses, so
  // a slot connected to it hears all three.
  row("order result", "shop:/get_order_pay_status|", R"({"code":2,"msg":"m"})",
      {"remarkWhiteIPListStatus(false, m)"});
  row("coupon", "shop:/getCouponCodeInfo|", R"({"code":1,"msg":"m"})",
      {"remarkWhiteIPListStatus(true, )"});
  row("feedback types", "api:/api/suggestionType|", R"({"code":0,"msg":"m"})",
      {"getSuggestTypeStatus(true, )"});
  row("feedback sent", "api:/api/suggestionBox|", R"({"code":1,"msg":"m"})",
      {"getSuggestBoxStatus(true, )"});
  row("reset port", "engine:/api/reset_port|", R"({"code":0})", {}, "ResetPort succ");
  // An address that matches no row emits nothing and leaves one recognisable log line. The two
  // rows after it must end the same way.
  row("unknown route", "api:/api/never_heard_of|", R"({"code":0})", {}, "接口无效");
  // The path is that of the allow-list, but the allow-list belongs to the shop's host. The host is
  // part of the match, so the same path under the web domain is not accepted.
  row("full address on another host", "api:/user/get_white_list|", R"({"code":1})", {}, "接口无效");
  // The tag holds the login route in full. If the search ran past the bar, this answer would be
  // taken for a login.
  row("a route in the tag does not steer", "api:/api/never_heard_of|/api/socks/login",
      R"({"code":0})", {}, "接口无效");
}

void DispatchTest::rowsReachTheirHandlers() {
  QFETCH(QString, name);
  QFETCH(QByteArray, body);
  QFETCH(QStringList, expected);
  QFETCH(QString, logged);
  Controller* c = Controller::getInstance();
  // The spies have to be in place before the dispatch, because the signals go out while
  // dealJsonData runs.
  SignalLog log(c);
  LogCapture capture;
  LogCapture::lines.clear();
  dispatch(c, name, body);
  // The whole list is compared, so a handler that emits one signal too many fails as surely as one
  // that emits none.
  QCOMPARE(log.emitted(), expected);
  if (!logged.isEmpty())
    QVERIFY2(!LogCapture::lines.filter(logged).isEmpty(), qPrintable(LogCapture::lines.join('\n')));
  // None of these rows stands for a counted request, so the counter must still hold the 0 that
  // init() gave it.
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

// The requests in this table are counted in waitSetPortChan while they are under way. Each answer,
// good, refused or unusable, has to give its place back exactly once.
void DispatchTest::countedRowsReleaseOnceAfterTheHandler_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("signal");
  QTest::addColumn<QString>("emitted");
  QTest::newRow("allow-list") << "shop:/user/get_white_list|"
                              << QByteArray(R"({"code":1,"msg":"m"})") << "getWhiteIPListStatus"
                              << "getWhiteIPListStatus(true, )";
  QTest::newRow("allow-list delete refused")
      << "shop:/user/del_white_ip|7" << QByteArray(R"({"code":0,"msg":"m"})")
      << "delWhiteIPListStatus"
      << "delWhiteIPListStatus(false, del white ip list fail:m)";
  // A successful save fetches the list again, a counted request of its own.
  QTest::newRow("allow-list save refused")
      << "shop:/user/save_white_ip|" << QByteArray(R"({"code":0,"msg":"m"})")
      << "saveWhiteIPListStatus"
      << "saveWhiteIPListStatus(false, save white ip list fail:m)";
  QTest::newRow("allow-list remark")
      << "shop:/user/update_white_mark|7:a" << QByteArray(R"({"code":1,"msg":"m"})")
      << "remarkWhiteIPListStatus"
      << "remarkWhiteIPListStatus(true, )";
  QTest::newRow("port check") << "engine:/api/check_port_session|50000"
                              << QByteArray(R"({"code":-101,"msg":"m"})")
                              << "checkPortSessionStatus"
                              << "checkPortSessionStatus(false, m)";
  // Unusable answers take the failure path: the page is told, the count drops once.
  QTest::newRow("allow-list empty object")
      << "shop:/user/get_white_list|" << QByteArray("{}") << "getWhiteIPListStatus"
      << "getWhiteIPListStatus(false, get WhiteIPList timeout,Please try again.)";
  QTest::newRow("allow-list array")
      << "shop:/user/get_white_list|" << QByteArray("[1]") << "getWhiteIPListStatus"
      << "getWhiteIPListStatus(false, get WhiteIPList timeout,Please try again.)";
  QTest::newRow("bind empty object")
      << "engine:/api/set_port_session|50000:1:1.2.3.4" << QByteArray("{}")
      << "setPortSessionStatus"
      << "setPortSessionStatus(false, Binding 1.2.3.4:50000 timeout, please try again.)";
  // An array is valid JSON but not the object that a handler reads, so it counts as unusable, even
  // with an object inside it.
  QTest::newRow("change array") << "engine:/api/change_port_session|50000:0:1.2.3.4"
                                << QByteArray("[{}]") << "changeIpSession"
                                << "changeIpSession(false, )";
  // The static bind's tag has another layout, with the IP as the second field and not the third,
  // yet the message must come out the same as for the ordinary bind.
  QTest::newRow("static bind not JSON")
      << "engine:/api/set_port_ISP|50000:1.2.3.4:us:0" << QByteArray("%%%")
      << "setPortSessionStatus"
      << "setPortSessionStatus(false, Binding 1.2.3.4:50000 timeout, please try again.)";
}

// Starts with one request under way and expects the named signal once and the counter at 0. A
// missing release would leave it at 1.
void DispatchTest::countedRowsReleaseOnceAfterTheHandler() {
  QFETCH(QString, name);
  QFETCH(QByteArray, body);
  QFETCH(QString, signal);
  QFETCH(QString, emitted);
  Controller* c = Controller::getInstance();
  c->requests.waitSetPortChan = 1;
  // The count is still held while the page is told.
  int countWhenTold = -1;
  // The row gives the signal's name as text, so it is looked up by its full signature. With a
  // wrong name or other parameters indexOfMethod gives -1, and the method is then invalid, which
  // the next check reports.
  const QMetaMethod method =
      c->metaObject()->method(c->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
          qPrintable(signal + (signal == "pricingRespStatus" ? "(QString,bool,QString)"
                                                             : "(bool,QString)")))));
  QVERIFY(method.isValid());
  QSignalSpy spy(c, method);
  SignalLog log(c);
  // The lambda runs inside the emission, so it reads the counter as it stands at the moment the
  // page is told. It listens to the allow-list signal only; for other rows countWhenTold stays -1.
  auto connection = connect(c, &Controller::getWhiteIPListStatus, this,
                            [&] { countWhenTold = c->requests.waitSetPortChan; });
  dispatch(c, name, body);
  // The controller outlives this function, and the lambda refers to local variables. Left
  // connected, it would write to a dead stack frame at the next allow-list answer.
  disconnect(connection);
  // Other signals may accompany this one and are filtered out. The comparison with a list of one
  // still fails if the named signal comes twice.
  QCOMPARE(log.emitted().filter(signal), QStringList{emitted});
  QCOMPARE(c->requests.waitSetPortChan, 0);
  if (signal == "getWhiteIPListStatus") QCOMPARE(countWhenTold, 1);
}

void DispatchTest::failureRows_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("emitted");  // empty: nothing; "; " between signals
  QTest::addColumn<int>("countDrop");
  // The number is how much the counter has to fall. It defaults to 0 because most of these
  // requests are not counted; a row for one that is gives 1.
  const auto row = [](const char* label, const char* name, const char* emitted, int drop = 0) {
    QTest::newRow(label) << QString::fromUtf8(name) << QString::fromUtf8(emitted) << drop;
  };
  row("update", "api:/api/client/socks_qt_check_update|", "updateTimeout()");
  row("ip count", "api:/api/socks/get_ip|1", "getUserIpNumsStatusTimeout()");
  row("check ip", "api:/api/check/ip/test|", "checkIpStatusTimeout()");
  row("token", "api:/api/SetToken|", "getTokenTimeout()");
  row("config", "api:/api/socks/config|", "getConfigTimeout()");
  row("login", "api:/api/socks/login|", "loginTimeout()");
  row("logout", "api:/api/socks/logout|", "loginOutTimeout()");
  row("expiry", "api:/api/limitInfo|", "getUserExpTimeout()");
  row("flow", "api:/api/userflow|", "getUserFlowTimeout()");
  row("free all", "engine:/api/freed_proxy_port|", "freePortTimeout()");
  row("change", "engine:/api/change_port_session|50000:0:1.2.3.4", "changePortSessionTimeout()", 1);
  row("port check", "engine:/api/check_port_session|50000", "checkPortSessionTimeout()", 1);
  // The word after "^" is the page that asked. A check begun with checkIp is reported on the port
  // check's signal, and the next row, begun with changeIp, stays silent. Neither touches the
  // counter, unlike the port check itself.
  row("proxy check after a line check", "engine:/api/checkProxy|1.2.3.4^checkIp",
      "checkPortSessionTimeout()");
  row("proxy check from the change page", "engine:/api/checkProxy|1.2.3.4^changeIp", "");
  // The checked address contains the login route inside the tag. A match on the full text could
  // answer with loginTimeout() here.
  row("a check URL holding a route lands on the proxy check",
      "engine:/api/checkProxy|http://x/api/socks/login^checkIp", "checkPortSessionTimeout()");
  row("free one", "engine:/api/del_port_session|50000", "freeOnePortTimeout()");
  row("line list", "res:/api/get_line_list|", "getLineListTimeout()");
  row("change-IP list", "res:/api/get_line_list|changeIP", "getChangeIpListTimeout()");
  row("unlimited list", "res:/unlimit/get_unlimit_list|", "getUnlimitLineListTimeout()");
  row("ISP today list", "api:/api/get_static_todaylist|", "getIspTodaylistTimeout()");
  // The same pair of overlapping routes as in the answer table, now for the failure table: the
  // longer name must give its own signal and not the static-IP list's time-out.
  row("static-IP info before static IP", "api:/api/get_static_ip_info|",
      "getISPUserStatus(false, get isp user info timeout.)");
  row("static IPs", "api:/api/get_static_ip|", "getIspProxylistTimeout()");
  row("static-IP renewal", "api:/api/static_ip_renew|Week",
      "renewISPStatus(false, Renew timeout, please try again.)");
  row("area list", "res:/api/get_area_list|", "getAreaListTimeout()");
  // A price time-out is not shown: the page that asked may no longer be open.
  row("DC prices", "api:/api/get_ucloud_country|", "getDCPlanTimeout()");
  row("S5 prices", "api:/api/get_ips_package|", "");
  row("unlimited prices", "api:/api/get_unlimit_package|", "");
  row("ISP countries", "api:/api/get_static_house_country|", "");
  row("ISP prices", "api:/api/get_isp_country|", "");
  row("DC today list", "api:/api/get_ucloud_todaylist|", "getDcTodaylistTimeout()");
  row("allow-list", "shop:/user/get_white_list|",
      "getWhiteIPListStatus(false, get WhiteIPList timeout,Please try again.)", 1);
  row("allow-list delete", "shop:/user/del_white_ip|7",
      "delWhiteIPListStatus(false, del WhiteIPList timeout,Please try again.)", 1);
  row("allow-list save", "shop:/user/save_white_ip|",
      "saveWhiteIPListStatus(false, save WhiteIPList timeout,Please try again.)", 1);
  row("allow-list remark", "shop:/user/update_white_mark|7:a",
      "remarkWhiteIPListStatus(false, remark WhiteIPList timeout,Please try again.)", 1);
  // A request without a failure row ends quietly: no signal and no release. The next row adds a
  // known route in the tag and must change nothing.
  row("no failure row", "api:/api/JuheMsg|1:2", "");
  row("a route in the tag does not steer", "api:/api/JuheMsg|/api/socks/login", "");
}

void DispatchTest::failureRows() {
  QFETCH(QString, name);
  QFETCH(QString, emitted);
  QFETCH(int, countDrop);
  Controller* c = Controller::getInstance();
  // The counter starts at 1 so that both mistakes show: a row with drop 0 must leave it at 1, and
  // a row with drop 1 must bring it to 0.
  c->requests.waitSetPortChan = 1;
  SignalLog log(c);
  // The failure path works from the name alone and needs no reply object, so the expanded text is
  // handed over directly.
  c->dealReplyTimeOut(expanded(*c, name));
  QCOMPARE(log.emitted(), emitted.isEmpty() ? QStringList() : emitted.split(QStringLiteral("; ")));
  QCOMPARE(c->requests.waitSetPortChan, 1 - countDrop);
}

// A bind that times out has several effects at once: the page is told, the counter drops, the line
// loses its port, an entry under check is marked and an error report is uploaded. Three binds with
// different tags show which of these depend on the kind of bind.
void DispatchTest::bindTimeOutReportsTheLine() {
  Controller* c = Controller::getInstance();
  FakeEngine service(QHostAddress(QStringLiteral("127.0.9.7")));
  QVERIFY(service.listening());
  // Kept to be put back at the end, since the controller is shared. The error report goes to the
  // web domain, which has to point at the fake to be seen.
  const QString webDomain = c->addresses.webDomain;
  c->addresses.webDomain = service.base();
  service.answer("/api/errorupload", R"({"code":0})");
  c->identity.localOutIp = QStringLiteral("198.51.100.9");
  // Two separate lines carry the same IP, one in the main list with port 50000 and one in the
  // check list. This lets the test tell the effect on the bound line from the effect on the
  // checked one.
  const LinePtr listed = makeLine();
  listed->setIp(QStringLiteral("203.0.113.5"));
  listed->setBindPort(50000);
  c->lists.proxyServerInfoList.append(listed);
  const LinePtr checked = makeLine();
  checked->setIp(QStringLiteral("203.0.113.5"));
  c->lists.proxyCheckIpInfoList.append(checked);
  c->requests.waitSetPortChan = 1;
  SignalLog log(c);

  // The last field, checkIp, says that the bind was started for a line check. That is why the
  // entry in the check list is marked below as well.
  c->dealReplyTimeOut(c->addresses.localApiBase +
                      "/api/set_port_session|50000:1:203.0.113.5:checkIp");
  QCOMPARE(
      log.emitted(),
      QStringList{
          "setPortSessionStatus(false, Binding 203.0.113.5:50000 timeout, please try again.)"});
  QCOMPARE(c->requests.waitSetPortChan, 0);
  // The listed line goes from port 50000 back to 0, so it no longer counts as bound, and the
  // checked line's status becomes -1.
  QCOMPARE(listed->getBindPort(), 0);
  QCOMPARE(checked->getProxyStatus(), -1);
  // The upload travels through the event loop, so it has to be waited for. What was checked above
  // has already happened inside the call.
  QTRY_COMPARE(service.requests.size(), 1);
  const FakeEngine::Request& upload = service.requests.first();
  QCOMPARE(upload.path, QByteArray("/api/errorupload"));
  // The ip, authsession and username fields are sent enciphered and are compared after decryption.
  // The other fields checked here travel as plain text.
  const auto decipher = [c](const QByteArray& text) {
    return c->files.payloadCipher.decrypt(QString::fromLatin1(text));
  };
  QCOMPARE(decipher(FakeEngine::field(upload, "ip")), QStringLiteral("203.0.113.5"));
  QCOMPARE(decipher(FakeEngine::field(upload, "authsession")), QString());
  QCOMPARE(decipher(FakeEngine::field(upload, "username")), QStringLiteral("alice"));
  QCOMPARE(FakeEngine::field(upload, "message"), QByteArray("bind time out with planType:S5"));
  QCOMPARE(FakeEngine::field(upload, "returncode"), QByteArray("99"));
  QCOMPARE(FakeEngine::field(upload, "sessionid"), c->identity.uuid.toUtf8());
  QCOMPARE(FakeEngine::field(upload, "checkip"), QByteArray("198.51.100.9"));
  // Compares positions in the raw body, so the language field has to come after the last of the
  // report's own fields.
  QVERIFY(upload.body.lastIndexOf("name=\"lang\"") > upload.body.lastIndexOf("name=\"checkip\""));

  // A static-IP bind reports its own untranslated word; an unlimited one leaves the check list.
  checked->setProxyStatus(0);
  // The counter is set to 1 again before each further time-out, because the one before has used it
  // up. The checked line's status went back to 0 for the same reason: a new mark would show.
  c->requests.waitSetPortChan = 1;
  QTest::qWait(1100);  // the uploads' one-second guard
  c->dealReplyTimeOut(c->addresses.localApiBase + "/api/set_port_ISP|50001:203.0.113.8:us:0");
  QTRY_COMPARE(service.requests.size(), 2);
  QCOMPARE(FakeEngine::field(service.requests.at(1), "message"),
           QByteArray("bind time out with planType:ISP"));
  QCOMPARE(c->requests.waitSetPortChan, 0);
  c->requests.waitSetPortChan = 1;
  QTest::qWait(1100);
  // This IP is the one in the check list, but the tag ends in isUnlimit and not in checkIp. The
  // report names the plan S5Unlimit, and the status must still be 0 afterwards.
  c->dealReplyTimeOut(c->addresses.localApiBase +
                      "/api/set_port_session|50002:0:203.0.113.5:isUnlimit");
  QTRY_COMPARE(service.requests.size(), 3);
  QCOMPARE(FakeEngine::field(service.requests.at(2), "message"),
           QByteArray("bind time out with planType:S5Unlimit"));
  QCOMPARE(checked->getProxyStatus(), 0);

  c->lists.proxyServerInfoList.clear();
  c->lists.proxyTodayServerInfoList.clear();
  c->lists.proxyCheckIpInfoList.clear();
  c->addresses.webDomain = webDomain;
}

// The probing column says whether the status timer should still run after the answer, and gateway
// is the address expected then. The test sets "old" beforehand, so "old" in a row means that the
// answer must not touch the address.
void DispatchTest::statusAnswers_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<bool>("probing");
  QTest::addColumn<QStringList>("emitted");
  QTest::addColumn<bool>("started");
  QTest::addColumn<QString>("gateway");
  QTest::newRow("success") << QByteArray(R"({"code":0,"msg":"","data":"gw.example"})") << false
                           << QStringList{"sendServerStatus(true, gw.example)"} << true
                           << "gw.example";
  QTest::newRow("success without data") << QByteArray(R"({"code":0,"msg":""})") << false
                                        << QStringList{"sendServerStatus(true, )"} << true << "";
  // A missing code is read as 0, so an object with any content and no code still starts the
  // service. The empty object further down does not get this reading.
  QTest::newRow("no code is success") << QByteArray(R"({"msg":"x","data":"g2"})") << false
                                      << QStringList{"sendServerStatus(true, g2)"} << true << "g2";
  // The signal carries an empty text in place of the service's "gateway" message, and the earlier
  // address survives.
  QTest::newRow("failure keeps isStart")
      << QByteArray(R"({"code":-1,"msg":"gateway"})") << false
      << QStringList{"sendServerStatus(false, )"} << false << "old";
  // An unusable answer takes the probe's failure path: with no engine process left, the probe
  // ends.
  QTest::newRow("empty object is a failed probe")
      << QByteArray("{}") << false << QStringList{"sendServerStatus(false, )"} << false << "old";
  QTest::newRow("not JSON is a failed probe")
      << QByteArray("<html>") << false << QStringList{"sendServerStatus(false, )"} << false << "old";
}

void DispatchTest::statusAnswers() {
  QFETCH(QByteArray, body);
  QFETCH(bool, probing);
  QFETCH(QStringList, emitted);
  QFETCH(bool, started);
  QFETCH(QString, gateway);
  Controller* c = Controller::getInstance();
  // Each starting value differs from what a success leaves behind: not started, an old address and
  // a running timer. A change that fails to happen is therefore visible. The timer has to be
  // running for its stop to prove anything.
  c->engine.isStart = false;
  c->addresses.proxyServerAddress = QStringLiteral("old");
  c->timers.timer4ServicStatue->start(3000);
  SignalLog log(c);
  // This reply has no engineRun property, and its answer is still accepted. The comparison of
  // engine runs is the subject of the next test.
  dispatch(c, "engine:/api/get_server_status|", body);
  QCOMPARE(c->timers.timer4ServicStatue->isActive(), probing);
  QCOMPARE(log.emitted().filter("sendServerStatus"), emitted);
  QCOMPARE(c->engine.isStart, started);
  QCOMPARE(c->addresses.proxyServerAddress, gateway);
  c->timers.timer4ServicStatue->stop();
}

// A probe sent to an engine that has been stopped or restarted since: neither its answer nor
// its failure speaks for the engine that runs now.
void DispatchTest::statusOfAnEndedEngineRunChangesNothing() {
  Controller* c = Controller::getInstance();
  c->engine.isStart = true;
  // The start time identifies the engine's run. The probe below carries 1000 and the engine 2000,
  // so the probe belongs to an earlier run.
  c->engine.startedAtMs = 2000;
  c->engine.awaitingFirstStatus = true;
  c->addresses.proxyServerAddress = QStringLiteral("old");
  c->timers.timer4ServicStatue->start(3000);
  SignalLog log(c);
  NamedReply reply(expanded(*c, "engine:/api/get_server_status|"));
  reply.setProperty("engineRun", qint64(1000));
  // The stale reply is used twice, first as a successful answer and then as a failure, because the
  // two take different paths and both have to look at the run.
  c->dealJsonData(&reply, R"({"code":0,"data":"gw.example"})");
  c->queueFailure(&reply, reply.objectName());
  QCOMPARE(log.emitted().filter("sendServerStatus"), QStringList());
  QVERIFY(c->timers.timer4ServicStatue->isActive());
  QVERIFY(c->engine.awaitingFirstStatus);
  QCOMPARE(c->addresses.proxyServerAddress, QStringLiteral("old"));

  // A probe of the run that is current: a failure of a gone engine ends the probe.
  reply.setProperty("engineRun", qint64(2000));
  // Now the property equals the start time, so the same failure is believed and the timer stops.
  // The effect is checked without running the event loop, so it has to take place within the call.
  c->queueFailure(&reply, reply.objectName());
  // The log has been running since the start of the test, so a single entry also confirms that the
  // two stale calls emitted nothing.
  QCOMPARE(log.emitted().filter("sendServerStatus"), QStringList{"sendServerStatus(false, )"});
  QVERIFY(!c->timers.timer4ServicStatue->isActive());
  // These flags are not reset by init(), so they are cleared here for the tests that follow.
  c->engine.isStart = false;
  c->engine.awaitingFirstStatus = false;
}

// A later status answer must not be swallowed because an earlier one succeeded: it is announced
// again and starts the follow-up requests again.
void DispatchTest::twoStatusAnswersRunTwice() {
  Controller* c = Controller::getInstance();
  FakeEngine service(QHostAddress(QStringLiteral("127.0.9.8")));
  QVERIFY(service.listening());
  const QString webDomain = c->addresses.webDomain;
  const QString bulletins = c->addresses.juheMsgUrl;
  c->addresses.webDomain = service.base();
  // The bulletins have a full address of their own, so moving the web domain alone would leave
  // their requests going elsewhere.
  c->addresses.juheMsgUrl = service.base() + "/api/JuheMsg";
  SignalLog log(c);
  dispatch(c, "engine:/api/get_server_status|", R"({"code":0,"data":"g"})");
  QTest::qWait(1100);  // the today list's one-second guard
  dispatch(c, "engine:/api/get_server_status|", R"({"code":0,"data":"g"})");
  QCOMPARE(log.emitted().filter("sendServerStatus").size(), 2);
  // Each answer asks for the bulletins and the today list.
  QTRY_COMPARE(service.requests.size(), 4);
  // Two answers with two follow-ups each make four requests. They may reach the fake in any order,
  // so the paths are sorted before they are compared.
  QStringList paths;
  for (const FakeEngine::Request& request : service.requests) paths << request.path;
  paths.sort();
  QCOMPARE(paths, (QStringList{"/api/JuheMsg", "/api/JuheMsg", "/api/todayList/getInfo",
                               "/api/todayList/getInfo"}));
  c->addresses.webDomain = webDomain;
  c->addresses.juheMsgUrl = bulletins;
}

// All the planted values end in the same marker, so one search at the end covers every secret on
// every path. A secret added to this test needs that ending too, or it would go unnoticed.
void DispatchTest::secretsStayOutOfTheLog() {
  Controller* c = Controller::getInstance();
  UserInfo* user = UserInfo::getInstance();
  user->password = QStringLiteral("pw-7Secret");
  user->token = QStringLiteral("tok-7Secret");
  user->sessionId = QStringLiteral("sid-7Secret");
  LogCapture capture;
  LogCapture::lines.clear();
  // A form with every secret field, posted to a closed port.
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  c->addFormData(form, "username", "alice");
  c->addFormData(form, "password", user->password.toUtf8());
  c->addFormData(form, "token", user->token.toUtf8());
  c->addFormData(form, "session_id", user->sessionId.toUtf8());
  c->addFormData(form, "user_session", "us-7Secret");
  c->addFormData(form, "plan_type_key", "key-7Secret");
  // The port is closed, so the request is first sent and then fails. Both moments may write to the
  // log, and the wait further down gives the failure time to arrive.
  c->httpRequestFormdate(c->addresses.localApiBase + "/api/reset_port", form, QString(), false);
  // Answers that carry them, parsed and not.
  dispatch(
      c, "api:/api/socks/login|",
      R"({"code":0,"ret_data":{"session_id":"sid-7Secret","info":{"token":"tok-7Secret","pwd":"pw-7Secret"}}})");
  // The closing brace is missing, so this body cannot be parsed. It covers the case where the log
  // deals with the raw text and cannot pick out fields by name. The next answer is not JSON at
  // all.
  dispatch(c, "api:/api/socks/login|", R"({"code":0,"ret_data":"tok-7Secret")");
  dispatch(c, "api:/api/SetToken|", R"(tok-7Secret)");
  dispatch(
      c, "engine:/api/set_port_session|1:0:1.2.3.4",
      R"({"code":0,"data":{"sessionid":"sid-7Secret","authsession":"as-7Secret","return_code":9}})");
  QTest::qWait(200);
  // Without this check the search below would also pass if nothing had been logged.
  QVERIFY(!LogCapture::lines.isEmpty());
  QCOMPARE(LogCapture::lines.filter("7Secret"), QStringList());
  // The user object is shared as well, so the planted values are removed before the next test.
  user->password.clear();
  user->token.clear();
  user->sessionId.clear();
}

// Sends a series of requests and checks each one's path and exact set of fields, as the fake
// received them.
void DispatchTest::listTurnRequestsPostTheirFields() {
  Controller* c = Controller::getInstance();
  FakeEngine service(QHostAddress(QStringLiteral("127.0.9.9")));
  QVERIFY(service.listening());
  const QString webDomain = c->addresses.webDomain;
  c->addresses.webDomain = service.base();
  UserInfo::getInstance()->uid = 42;
  // The line-state request takes its serial numbers from the main list, so the list needs a line
  // for "iplist=sn-1" to appear.
  const LinePtr line = makeLine();
  line->setSn(QStringLiteral("sn-1"));
  c->lists.proxyServerInfoList.append(line);
  // One request: the call that sends it, the path it must reach and the fields it must carry. An
  // enciphered name cannot be written into the table as fixed text, so "~" asks for decryption
  // first.
  struct Case {
    std::function<void()> send;
    QByteArray path;
    QList<QByteArray> fields;  // name=value, "~" for an enciphered user name
  };
  const QList<Case> cases{
      {[c] { c->getTodayList("0"); }, "/api/todayList/getInfo", {"username=~", "type=0"}},
      {[c] { c->getUnlimitTodayList("0"); },
       "/api/todayList/getInfo",
       {"username=~", "plantype=unlimit", "type=0"}},
      {[c] { c->getFavouriteList(); }, "/api/todayList/getFavouriteInfo", {"username=~"}},
      {[c] { c->getFavouriteUnlimitList(); },
       "/api/todayList/getFavouriteInfo",
       {"username=~", "plantype=unlimit"}},
      {[c] { c->getIPStatusReq(); }, "/refreshIPStatus", {"iplist=sn-1", "plantype=s5"}},
      {[c] { c->getUserExpTime(); }, "/api/limitInfo", {"username=alice"}},
      {[c] { c->getISPUserInfo(); }, "/api/get_static_ip_info", {"uid=42"}},
      {[c] { c->getISPOrderList(); }, "/api/get_static_todaylist", {"uid=42"}},
      {[c] { c->getDCTodayList(); }, "/api/get_ucloud_todaylist", {"uid=42"}},
  };
  // Answered, so that the network manager's six connections per host do not hold the rest back.
  for (const Case& each : cases) service.answer(each.path, R"({"code":9})");
  for (const Case& each : cases) each.send();
  QTRY_COMPARE(service.requests.size(), cases.size());
  // The requests may arrive in any order, and some cases share a path, so each case looks through
  // all of them and is content with one that fits entirely.
  for (const Case& each : cases) {
    bool found = false;
    for (const FakeEngine::Request& request : service.requests) {
      if (request.path != each.path) continue;
      bool all = true;
      for (const QByteArray& field : each.fields) {
        // The split is at the first "=", so a value may contain further ones: "username=~" gives
        // the name "username" and the value "~".
        const QByteArray name = field.left(field.indexOf('='));
        const QByteArray value = field.mid(field.indexOf('=') + 1);
        const QByteArray sent = FakeEngine::field(request, name);
        all = all && (value == "~" ? c->files.payloadCipher.decrypt(QString::fromLatin1(sent)) ==
                                         QStringLiteral("alice")
                                   : sent == value);
      }
      // No field beyond the case's and "lang".
      all = all && request.body.count("form-data; name=") == each.fields.size() + 1;
      found = found || all;
    }
    QVERIFY2(found, each.path.constData());
  }
  c->lists.proxyServerInfoList.clear();
  c->addresses.webDomain = webDomain;
}

void DispatchTest::portStatusAnswerReconcilesBoundLines_data() {
  QTest::addColumn<QString>("ip");
  QTest::addColumn<int>("returnCode");
  QTest::addColumn<int>("bindType");
  QTest::addColumn<bool>("newBind");
  QTest::addColumn<bool>("released");
  const QString own = QStringLiteral("203.0.113.20");
  const QString other = QStringLiteral("203.0.113.21");
  QTest::newRow("auth not finished") << own << 100 << 0 << true << false;
  QTest::newRow("bound") << own << 1 << 0 << true << false;
  QTest::newRow("refused, a new bind") << own << 5 << 0 << true << true;
  QTest::newRow("refused, an earlier bind") << own << 5 << 0 << false << true;
  // With bind type 1 another IP on the port releases the line even though the return code is 1.
  // The next row has another IP too, but bind type 0, and there the line keeps its port.
  QTest::newRow("bound by the user's own program") << other << 1 << 1 << false << true;
  QTest::newRow("another IP on the port") << other << 5 << 0 << true << false;
  // The IP and code are those of the refused rows, yet bind type 2 keeps the line from being
  // released.
  QTest::newRow("a static IP on the port") << own << 5 << 2 << true << false;
}

// The engine's port-status answer walks all four lists; the line sits in the last of them.
void DispatchTest::portStatusAnswerReconcilesBoundLines() {
  QFETCH(QString, ip);
  QFETCH(int, returnCode);
  QFETCH(int, bindType);
  QFETCH(bool, newBind);
  QFETCH(bool, released);
  Controller* c = Controller::getInstance();
  // The port range is shared state, so both numbers are saved and put back at the end.
  const int startPort = c->ports.startPort;
  const int portNum = c->ports.portNum;
  // Three ports from 50000 make the entries 50000, 50001 and 50002, so index 1 is the entry for
  // the line's port.
  c->ports.startPort = 50000;
  c->ports.portNum = 3;
  c->createPortInfoList();
  PortInfo* entry = qobject_cast<PortInfo*>(c->ports.portInfoList.at(1));
  const LinePtr line = makeLine();
  line->setIp(QStringLiteral("203.0.113.20"));
  line->setBindPort(50001);
  line->setBindTime(1000);
  line->isNewBind = newBind;
  c->lists.proxyFavouriteUnlimitInfoList.append(line);
  // A binding is recorded on both sides: the line knows its port, and the port entry is marked as
  // used and holds the line. A release has to undo all of it, which is why the checks look at
  // both.
  entry->setUsed(true);
  entry->holdLine(line);

  const QJsonObject item{{"ip", ip}, {"port", 50001}, {"returncode", returnCode},
                         {"bindtype", bindType}};
  dispatch(c, "engine:/api/checkApiPort|",
           QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonArray{item}}}).toJson());
  QCOMPARE(line->getBindPort(), released ? 0 : 50001);
  QCOMPARE(entry->getUsed(), !released);
  // The cast gives both branches of the conditional one pointer type, and the comparison is by
  // identity: the entry must hold this very line.
  QCOMPARE(entry->getLineInfo(), released ? nullptr : static_cast<QObject*>(line.data()));
  // The bind time is cleared only when a new bind is released. A refused new bind goes from 1000
  // to 0, while a refused earlier bind loses its port but keeps 1000.
  QCOMPARE(line->getBindTime(), released && newBind ? 0 : 1000);
  QCOMPARE(c->requests.waitSetPortChan, 0);

  c->lists.proxyFavouriteUnlimitInfoList.clear();
  // The list is rebuilt with zero ports before the saved numbers return, so the entries of this
  // test, which may still hold its line, do not stay in the shared controller.
  c->ports.portNum = 0;
  c->createPortInfoList();
  c->ports.startPort = startPort;
  c->ports.portNum = portNum;
}

ORV_QTEST_MAIN(DispatchTest)
#include "DispatchTest.moc"
