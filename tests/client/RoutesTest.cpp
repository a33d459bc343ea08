// The route table: every route text has exactly one row, the rows stand in the dispatcher's
// order, no row hides a later one, and the counted, enciphered and failure rows are the right
// ones; a URL finds its row by its URL part and a full address only on its own host.
#include <QSet>

#include "TestMain.h"
#include "controller/Controller.h"
#include "controller/routes.h"

namespace {

// The dispatcher's test order. "api:" and "shop:" stand for the full address on that host.
const QStringList dispatchOrder{"/api/checkApiPort",
                                "/api/client/socks_qt_check_update",
                                "/api/socks/config",
                                "/api/socks/login",
                                "/api/socks/logout",
                                "/api/socks/get_ip",
                                "/api/limitInfo",
                                "/api/userflow",
                                "/api/set_port_session",
                                "/api/change_port_session",
                                "/api/check_port_session",
                                "/api/set_port_ISP",
                                "/api/freed_proxy_port",
                                "/api/del_port_session",
                                "/api/get_server_status",
                                "/api/reset_port",
                                "/api/get_line_list",
                                "/unlimit/get_unlimit_list",
                                "/api/get_area_list",
                                "/api/check/ip/test",
                                "/api/checkProxy",
                                "/api/todayList/getInfo",
                                "/ip/get_todaylist",
                                "api:/ClientSource/img.json",
                                "/api/getfilelist",
                                "/api/get_static_todaylist",
                                "/api/get_ucloud_todaylist",
                                "/api/get_static_region",
                                "/api/get_static_ip_info",
                                "/api/get_static_ip",
                                "/api/bind_static_ip",
                                "/api/static_ip_renew",
                                "/api/sn_is_exist",
                                "/api/check_port_status",
                                "/api/favouriteList/test",
                                "/api/favouriteList/remark",
                                "/api/todayList/getFavouriteInfo",
                                "/api/errorupload",
                                "/api/client_log_upload",
                                "/api/tarn_wick_exception",
                                "/api/favouriteList/dislike",
                                "/refreshIPStatus",
                                "api:/api/SetToken",
                                "shop:/user/get_white_list",
                                "shop:/user/del_white_ip",
                                "shop:/user/save_white_ip",
                                "shop:/user/update_white_mark",
                                "api:/api/JuheMsg",
                                "api:/api/get_ips_package",
                                "api:/api/get_unlimit_package",
                                "api:/api/get_static_house_country",
                                "shop:/static_house/get_num_price_by_country",
                                "api:/api/get_ucloud_country",
                                "api:/api/get_isp_country",
                                "shop:/user/add_order",
                                "shop:/pay/paypal_pay",
                                "shop:/get_order_pay_status",
                                "shop:/getCouponCodeInfo",
                                "/api/suggestionType",
                                "/api/suggestionBox"};

QString expanded(const Controller& c, QString text) {
  if (text.startsWith("api:")) return c.addresses.webDomain + text.mid(4);
  if (text.startsWith("shop:")) return c.addresses.shopDomain + text.mid(5);
  return text;
}

// Keeps the table's own order and any repeated text, because the order test and the hiding test
// both depend on them.
QStringList tableTexts(const Controller& c) {
  QStringList texts;
  for (const Route& route : Controller::routeTable()) texts << c.routeText(route);
  return texts;
}

// The test is a plain function pointer, so the lambdas handed in may not capture anything. The
// result is a set: it says which rows pass, while their order and repeats are left to
// oneRowPerRouteInDispatchOrder().
QSet<QString> textsWhere(const Controller& c, bool (*test)(const Route&)) {
  QSet<QString> texts;
  for (const Route& route : Controller::routeTable())
    if (test(route)) texts << c.routeText(route);
  return texts;
}

}  // namespace

// The tests only read the table through the shared controller and change nothing, so they do not
// depend on one another.
class RoutesTest : public QObject {
  Q_OBJECT

 private slots:
  void oneRowPerRouteInDispatchOrder();
  void noRowHidesALaterOne();
  void countedEncipheredAndFailureRows();
  void urlFindsItsRow_data();
  void urlFindsItsRow();
};

// Compares whole lists, so a missing, additional, repeated or moved row fails here. A new route
// must therefore be entered in dispatchOrder at the same position as in the table.
void RoutesTest::oneRowPerRouteInDispatchOrder() {
  const Controller& c = *Controller::getInstance();
  QStringList expected;
  // Domains are filled in at run time from the controller's addresses, so the expected list
  // follows the configured hosts.
  for (const QString& text : dispatchOrder) expected << expanded(c, text);
  QCOMPARE(tableTexts(c), expected);
  // The list comparison alone would accept a text that stands twice in both lists. Putting the 60
  // expected texts in a set drops repeats, so a size of 60 shows that each is distinct. Adding or
  // removing a route changes this number too.
  QCOMPARE(QSet<QString>(expected.begin(), expected.end()).size(), 60);
  // The batch route's session call is the engine's own: the client sends it nothing.
  QVERIFY(!tableTexts(c).contains(c.addresses.setPortSessionTodayListRoute));
}

// A row is found by looking for its text inside the URL, and the first match wins. If an earlier
// text is part of a later one, every URL meant for the later row stops at the earlier one.
// "/api/get_static_ip" is part of "/api/get_static_ip_info", so the info row has to stand first,
// as it does in dispatchOrder.
void RoutesTest::noRowHidesALaterOne() {
  const QStringList texts = tableTexts(*Controller::getInstance());
  // The inner loop ends before the row itself, since each text contains itself. Only the harmful
  // direction is checked: a longer text standing ahead of a shorter one that it contains is
  // allowed.
  for (int later = 0; later < texts.size(); ++later)
    for (int earlier = 0; earlier < later; ++earlier)
      QVERIFY2(!texts.at(later).contains(texts.at(earlier)),
               qPrintable(texts.at(earlier) + " hides " + texts.at(later)));
}

// Each check collects the rows with one property and compares them with a fixed set. A row that
// gains or loses the property by mistake shows up in either direction.
void RoutesTest::countedEncipheredAndFailureRows() {
  const Controller& c = *Controller::getInstance();
  // Builds the expected set with the same domain expansion the table texts have. The parentheses
  // around each braced list also keep its commas from splitting the QCOMPARE macro's arguments.
  const auto set = [&c](const QStringList& texts) {
    QSet<QString> out;
    for (const QString& text : texts) out << expanded(c, text);
    return out;
  };
  // Eight rows are counted: four port session calls and the four white list calls on the shop
  // host.
  QCOMPARE(textsWhere(c, [](const Route& r) { return r.facts.counted; }),
           set({"/api/set_port_session", "/api/change_port_session", "/api/check_port_session",
                "/api/set_port_ISP", "shop:/user/get_white_list", "shop:/user/del_white_ip",
                "shop:/user/save_white_ip", "shop:/user/update_white_mark"}));
  // The enciphered rows are the first four of the counted ones; the white list calls are counted
  // but not enciphered.
  QCOMPARE(textsWhere(c, [](const Route& r) { return r.facts.enciphered; }),
           set({"/api/set_port_session", "/api/change_port_session", "/api/check_port_session",
                "/api/set_port_ISP"}));
  // Rows with a failure handler of their own, 33 of the 60. The listing order here has no meaning
  // because sets are compared.
  QCOMPARE(textsWhere(c, [](const Route& r) { return r.failure != nullptr; }),
           set({"/api/client/socks_qt_check_update",
                "/api/socks/get_ip",
                "/api/check/ip/test",
                "api:/api/SetToken",
                "/api/socks/config",
                "/api/socks/login",
                "/api/socks/logout",
                "/api/limitInfo",
                "/api/userflow",
                "/api/set_port_session",
                "/api/set_port_ISP",
                "/api/freed_proxy_port",
                "/api/change_port_session",
                "/api/check_port_session",
                "/api/checkProxy",
                "/api/favouriteList/remark",
                "/api/del_port_session",
                "/api/get_line_list",
                "/unlimit/get_unlimit_list",
                "/api/get_static_todaylist",
                "/api/bind_static_ip",
                "/api/static_ip_renew",
                "/api/get_static_ip_info",
                "/api/get_static_ip",
                "/api/get_area_list",
                "api:/api/get_ucloud_country",
                "/api/get_ucloud_todaylist",
                "/api/get_server_status",
                "shop:/user/get_white_list",
                "shop:/user/del_white_ip",
                "shop:/user/save_white_ip",
                "shop:/user/update_white_mark",
                "/api/suggestionBox"}));
  // Only the price-by-country answer is dropped: every other row has a handler.
  QCOMPARE(textsWhere(c, [](const Route& r) { return r.answer == nullptr; }),
           set({"shop:/static_house/get_num_price_by_country"}));
}

// Each line gives a URL and the text of the row it must reach. Both may use the "api:" and "shop:"
// short forms, which urlFindsItsRow() expands.
void RoutesTest::urlFindsItsRow_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("row");  // empty: no row
  // This URL contains the texts of two rows, "/api/get_static_ip_info" and "/api/get_static_ip";
  // the one standing first in the table must be chosen.
  QTest::newRow("static-IP info before static IP") << "api:/api/get_static_ip_info"
                                                   << "/api/get_static_ip_info";
  QTest::newRow("static IP") << "api:/api/get_static_ip"
                             << "/api/get_static_ip";
  // A bare route is matched wherever it occurs in the URL, so host and port play no part.
  QTest::newRow("bare route on any host") << "http://127.0.0.1:300/api/reset_port"
                                          << "/api/reset_port";
  // The URL goes on after "/api/set_port_session" with "_todaylist", and still matches because the
  // row's text only has to be contained in it.
  QTest::newRow("the engine's session call reaches the bind row")
      << "http://127.0.0.1:300/api/set_port_session_todaylist"
      << "/api/set_port_session";
  QTest::newRow("full address on its host") << "shop:/user/get_white_list"
                                            << "shop:/user/get_white_list";
  // The row's text includes the shop domain, so the same path on the web domain does not contain
  // it and no row is found.
  QTest::newRow("full address on another host") << "api:/user/get_white_list"
                                                << "";
  QTest::newRow("unknown route") << "api:/api/never_heard_of"
                                 << "";
}

// routeFor() gives a null pointer when no row matches. That case is turned into an empty string so
// it can be compared with the empty "row" column, and the pointer is only followed when there is a
// row.
void RoutesTest::urlFindsItsRow() {
  QFETCH(QString, url);
  QFETCH(QString, row);
  const Controller& c = *Controller::getInstance();
  const Route* found = c.routeFor(expanded(c, url));
  QCOMPARE(found != nullptr ? c.routeText(*found) : QString(),
           row.isEmpty() ? QString() : expanded(c, row));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the definition.
ORV_QTEST_MAIN(RoutesTest)
#include "RoutesTest.moc"
