// The rules of the service's line lists that need no controller: the environment check's address
// tests, the exclusion list, the online refresh, the IP order and masks, and the batch-bind link
// and copy texts.
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

#include "PortInfo.h"
#include "TestMain.h"
#include "controller/logic/apilinks.h"
#include "controller/logic/servicelines.h"

namespace {

LinePtr lineAt(const QString& ip, bool online = true) {
  LinePtr line = makeLine();
  line->setIp(ip);
  line->setOnLine(online);
  return line;
}

}  // namespace

class ServiceLinesTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each test function, once per data row. It delivers the deletions
  // posted with deleteLater(), which would otherwise wait for an event loop; the null receiver
  // means objects of any kind.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The separators decide here, not the digits: three dots make "a.b.c.d" IPv4, while one colon or
  // two dots are too few. A text that mixes colons with three dots is neither version. parseIpv4,
  // tested next, is the strict check.
  void ipVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::newRow("dotted quad") << "203.0.113.7" << "IPv4";
    QTest::newRow("letters with three dots") << "a.b.c.d" << "IPv4";
    QTest::newRow("compressed IPv6") << "2001:db8::1" << "IPv6";
    QTest::newRow("one colon") << "a:b" << "NotIp";
    QTest::newRow("mapped IPv6 with its dotted tail") << "::ffff:192.0.2.1" << "NotIp";
    QTest::newRow("two dots") << "10.1.2" << "NotIp";
    QTest::newRow("empty") << "" << "NotIp";
  }
  void ipVersion() {
    QFETCH(QString, text);
    QFETCH(QString, version);
    QCOMPARE(getIpVersion(text), version);
  }

  void strictIpv4_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");  // -1: not an address
    QTest::newRow("address") << "10.1.2.3" << qint64(167838211);
    QTest::newRow("highest") << "255.255.255.255" << qint64(4294967295);
    QTest::newRow("zero") << "0.0.0.0" << qint64(0);
    QTest::newRow("two parts") << "10.1" << qint64(-1);
    QTest::newRow("five parts") << "1.2.3.4.5" << qint64(-1);
    QTest::newRow("part over 255") << "1.2.3.256" << qint64(-1);
    QTest::newRow("letters") << "a.b.c.d" << qint64(-1);
    QTest::newRow("empty part") << "1..3.4" << qint64(-1);
    QTest::newRow("leading zero") << "01.2.3.4" << qint64(-1);
    QTest::newRow("space around") << " 1.2.3.4" << qint64(-1);
    QTest::newRow("sign") << "+1.2.3.4" << qint64(-1);
  }
  void strictIpv4() {
    QFETCH(QString, text);
    QFETCH(qint64, number);
    const std::optional<quint32> parsed = parseIpv4(text);
    QCOMPARE(parsed.has_value() ? qint64(*parsed) : qint64(-1), number);
  }

  // A line whose IP does not parse keeps its place in the list as 0 instead of being skipped, so
  // the text has one number per line. An empty list gives an empty text.
  void exclusionListWritesZeroForNonAddresses() {
    LineList today;
    today << lineAt("10.1.2.3") << lineAt("10.1") << lineAt("host.example") << lineAt("1.0.0.0");
    QCOMPARE(noIpListText(today), QString("167838211,0,0,16777216"));
    QCOMPARE(noIpListText(LineList()), QString());
  }

  // Each status object is "ip=status", "=status" for an object without "Ip", or "ip" alone for
  // one without "Status"; the line at 10.0.0.1 starts with the flag given.
  void onlineRefresh_data() {
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("Online sets") << QStringList{"10.0.0.1=Online"} << false << true;
    QTest::newRow("another status changes nothing") << QStringList{"10.0.0.1=Offline"} << true
                                                    << true;
    QTest::newRow("no status changes nothing") << QStringList{"10.0.0.1"} << true << true;
    QTest::newRow("the case counts") << QStringList{"10.0.0.1=online"} << true << true;
    QTest::newRow("Online after another status") << QStringList{"10.0.0.1=Offline", "10.0.0.1=Online"}
                                                 << false << true;
    QTest::newRow("other IPs only") << QStringList{"192.0.2.1=Offline", "192.0.2.2=Online"} << true
                                    << true;
    QTest::newRow("an object without IP clears") << QStringList{"=Online"} << true << false;
    QTest::newRow("cleared, then set") << QStringList{"=Online", "10.0.0.1=Online"} << true << true;
    QTest::newRow("set ends the walk") << QStringList{"10.0.0.1=Online", "="} << false << true;
    QTest::newRow("cleared, another status after") << QStringList{"=", "10.0.0.1=Offline"} << true
                                                   << false;
  }
  void onlineRefresh() {
    QFETCH(QStringList, objects);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QJsonArray statuses;
    for (const QString& text : objects) {
      QJsonObject object;
      // Without "=" the index is -1 and the whole text is the IP, with no Status inserted. With
      // "=" in front the index is 0 and Ip is left out; a bare "=" still yields a Status, an empty
      // one.
      const int cut = text.indexOf(QLatin1Char('='));
      const QString ip = cut < 0 ? text : text.left(cut);
      if (!ip.isEmpty()) object.insert("Ip", ip);
      if (cut >= 0) object.insert("Status", text.mid(cut + 1));
      statuses << object;
    }
    const LinePtr line = lineAt("10.0.0.1", before);
    const LinePtr prefix = lineAt("10.0.0.10", false);  // an IP that starts like the line's
    LineList lines;
    lines << line << prefix;
    applyOnlineStatus(lines, statuses);
    QCOMPARE(line->getOnLine(), after);
    QCOMPARE(prefix->getOnLine(), false);
  }

  void orderAndMasks() {
    const LinePtr nine = lineAt("9.0.0.1");
    const LinePtr ten = lineAt("10.0.0.2");
    QObject other;
    QVERIFY(lessByIp(ten.data(), nine.data()));  // text order, not numeric
    QVERIFY(!lessByIp(nine.data(), ten.data()));
    QVERIFY(!lessByIp(&other, nine.data()));
    QVERIFY(!lessByIp(ten.data(), &other));
    // hideIpText keeps at most the first two dotted parts and adds the mask without checking for
    // an address. serviceLine, below, is stricter: for "10.1.2" it leaves the hidden IP empty.
    QCOMPARE(hideIpText("203.0.113.7"), QString("203.0.***.***"));
    QCOMPARE(hideIpText("host"), QString("host.***.***"));

    const LinePtr built = serviceLine(QJsonObject{{"ip", "203.0.113.7"}, {"city", 5}}, 4, 21, "sid");
    QCOMPARE(built->getHideIp(), QString("203.0.***.***"));
    QCOMPARE(built->getCity(), QString());  // not a text
    QCOMPARE(serviceLine(QJsonObject{{"ip", "10.1.2"}}, 0, 20, "")->getHideIp(), QString());
  }

  // An empty filter is sent as "random", while an empty start or end IP drops its parameter
  // altogether. The page's order has zip before isp, but the link writes isp first. A partial
  // start IP such as "10.2" goes through unchanged.
  void socks5Links_data() {
    QTest::addColumn<QStringList>("args");  // country state city zip isp num port type startip endip
    QTest::addColumn<QString>("link");
    const QString base = "http://192.168.1.20:1234/ip/numerous_bind";
    QTest::newRow("all filters empty")
        << QStringList{"", "", "", "", "", "10", "45000", "txt", "", ""}
        << base + "?num=10&country=random&state=random&city=random&isp=random&zip=random&t=txt"
                  "&port=45000&plantype=0";
    QTest::newRow("names with space and ampersand, start IP only")
        << QStringList{"United States", "New York", "random", "10001", "AT&T", "2", "46000", "json",
                       "10.2", ""}
        << base + "?num=2&country=United%20States&state=New%20York&city=random&isp=AT%26T"
                  "&zip=10001&t=json&port=46000&startip=10.2&plantype=0";
    // "+" and "#" have to be percent-encoded: a raw "#" would end the query and start the
    // fragment, and many form decoders read a raw "+" as a space.
    QTest::newRow("end IP only, plus and hash")
        << QStringList{"A+B", "#1", "", "", "", "1", "45000", "txt", "", "10.2.3.255"}
        << base + "?num=1&country=A%2BB&state=%231&city=random&isp=random&zip=random&t=txt"
                  "&port=45000&endip=10.2.3.255&plantype=0";
  }
  void socks5Links() {
    QFETCH(QStringList, args);
    QFETCH(QString, link);
    const QString made = socks5ApiLink("192.168.1.20", 1234, {args[0], args[1], args[2], args[3], args[4]},
                                       args[5], args[6], args[7], args[8], args[9]);
    QCOMPARE(made, link);
    // What a standard query parser reads back is what the page gave.
    const QUrlQuery query(QUrl(made).query(QUrl::FullyEncoded));
    // An empty filter comes back as "random" and not as the text given, so only filled filters can
    // be compared. The query was taken fully encoded so that the "&" in "AT&T" does not split it
    // into two parameters.
    if (!args[0].isEmpty())
      QCOMPARE(query.queryItemValue("country", QUrl::FullyDecoded), args[0]);
    if (!args[4].isEmpty()) QCOMPARE(query.queryItemValue("isp", QUrl::FullyDecoded), args[4]);
  }

  // This link has no place filters. The server text uses Base64 characters, so "+", "/" and "="
  // become %2B, %2F and %3D.
  void unlimitedLink() {
    QCOMPARE(unlimitedApiLink("192.168.1.20", 1234, "3", "47000", "txt", "ab+c/d=="),
             QString("http://192.168.1.20:1234/ip/numerous_bind?num=3&t=txt&port=47000"
                     "&plantype=unlimit&unlimit_server=ab%2Bc%2Fd%3D%3D"));
  }

  // Of the four ports, 50001 is free and 50002 is the program's own, which is left out although it
  // is marked used. An object that is not a PortInfo is passed over, and each address ends with a
  // line break, the last one too.
  void copyTextLeavesOutFreePortsAndTheProgramPort() {
    std::vector<std::unique_ptr<PortInfo>> owned;
    QList<QObject*> view;
    for (const auto& [port, used] : std::vector<std::pair<int, bool>>{
             {50000, true}, {50001, false}, {50002, true}, {50003, true}}) {
      // The vector owns the ports and the view only points at them. Growing the vector moves the
      // unique_ptrs, not the PortInfo objects, so the pointers in the view stay valid.
      owned.push_back(std::make_unique<PortInfo>());
      owned.back()->setPort(port);
      owned.back()->setUsed(used);
      view << owned.back().get();
    }
    QObject stranger;
    view << &stranger;
    QCOMPARE(usedPortsText(view, "192.168.1.20", 50002),
             QString("192.168.1.20:50000\n192.168.1.20:50003\n"));
    QCOMPARE(usedPortsText({}, "192.168.1.20", 50002), QString());
  }
};

ORV_QTEST_MAIN(ServiceLinesTest)
#include "ServiceLinesTest.moc"
