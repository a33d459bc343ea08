// The pages load only their own resources and local files: a bulletin's picture on a web host is
// never asked for, while a picture of the client's resources still shows.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpServer>
#include <memory>

#include "LocalOnlyNetwork.h"
#include "TestMain.h"

// Checks the rule at two levels: the address test alone, over a table of URLs, and a QML engine
// given the factory, whose page names a picture on a listening local server. There the picture has
// to end in an error without any connection reaching the server.
class LocalOnlyNetworkTest : public QObject {
  Q_OBJECT

 private slots:
  void addresses_data();
  void addresses();
  void remotePictureIsNeverFetched();
};

void LocalOnlyNetworkTest::addresses_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("local");
  QTest::newRow("resource") << "qrc:/image/logo.png" << true;
  QTest::newRow("file") << "file:///tmp/a.png" << true;
  QTest::newRow("data") << "data:image/png;base64,AAAA" << true;
  QTest::newRow("https") << "https://img.example.test/a.png" << false;
  // Being on this machine is not enough: a loopback address over http still counts as remote.
  QTest::newRow("http loopback") << "http://127.0.0.1:8080/a.png" << false;
  QTest::newRow("ftp") << "ftp://files.example.test/a.png" << false;
}

void LocalOnlyNetworkTest::addresses() {
  QFETCH(QString, url);
  QFETCH(bool, local);
  QCOMPARE(LocalOnlyNetworkAccess::isLocal(QUrl(url)), local);
}

void LocalOnlyNetworkTest::remotePictureIsNeverFetched() {
  QTcpServer host;
  QVERIFY(host.listen(QHostAddress::LocalHost));
  // Declared before the engine, which does not own the factory and must not outlive it.
  LocalOnlyNetworkFactory factory;
  QQmlEngine engine;
  engine.setNetworkAccessManagerFactory(&factory);
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQuick 2.15\n"
                                   "Item { property alias status: picture.status\n"
                                   "  Image { id: picture; source: \"http://127.0.0.1:%1/x.png\" } }")
                        .arg(host.serverPort())
                        .toUtf8(),
                    QUrl(QStringLiteral("qrc:/test/Bulletin.qml")));
  std::unique_ptr<QObject> page(component.create());
  QVERIFY2(page, qPrintable(component.errorString()));
  QTRY_COMPARE(page->property("status").toInt(), 3);  // Image.Error
  // The error alone does not prove that nothing was sent, so a late connection gets time to
  // arrive; nothing accepts connections here, so one would stay pending.
  QTest::qWait(300);
  QVERIFY(!host.hasPendingConnections());
}

ORV_QTEST_MAIN(LocalOnlyNetworkTest)
#include "LocalOnlyNetworkTest.moc"
