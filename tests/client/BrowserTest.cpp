// The one way to the browser: which pages open, and which get the sign-in token.
#include "TestMain.h"
#include "platform/Browser.h"

// Checks platform::mayOpenInBrowser and platform::mayCarryToken against one table: pages_data()
// pairs an address with both expected answers, and pages() runs once per row and asks both
// functions about it.
class BrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void pages_data();
  void pages();
};

void BrowserTest::pages_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<bool>("carriesToken");
  const auto row = [](const char* name, const char* page, bool opens, bool token) {
    QTest::newRow(name) << QString::fromLatin1(page) << opens << token;
  };
  row("website page", "https://www.orvanet.test/help/?a=1", true, true);
  row("website host in capitals", "https://WWW.orvanet.test/", true, true);
  row("advertiser over https", "https://ads.example.test/offer", true, false);
  // The website host is merely the front part of this name, so matching by prefix would give the
  // token away; https is still enough to open the page.
  row("look-alike of the website host", "https://www.orvanet.test.evil.example/", true, false);
  row("http on a settings host", "http://127.0.0.1:8080/help", true, false);
  row("http on a settings host and port", "http://127.0.0.9:8443/login", true, false);
  row("http on that host, another port", "http://127.0.0.9:8080/login", false, false);
  row("http elsewhere", "http://www.example.test/", false, false);
  row("http on the website host", "http://www.orvanet.test/", false, false);
  row("user info in the address", "https://evil@www.orvanet.test/", false, false);
  row("file", "file:///etc/passwd", false, false);
  row("javascript", "javascript:alert(1)", false, false);
  row("no host", "https:///path", false, false);
}

void BrowserTest::pages() {
  QFETCH(QString, page);
  QFETCH(bool, opens);
  QFETCH(bool, carriesToken);
  // The entry without a port lets a page on port 8080 open, while the entry naming 8443 accepts
  // that port and refuses 8080 on the same host.
  const QStringList httpHosts{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.9:8443")};
  QCOMPARE(platform::mayOpenInBrowser(QUrl(page), httpHosts), opens);
  QCOMPARE(platform::mayCarryToken(QUrl(page), QStringLiteral("www.orvanet.test")), carriesToken);
}

ORV_QTEST_MAIN(BrowserTest)
#include "BrowserTest.moc"
