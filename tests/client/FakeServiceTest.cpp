// The fake service as the Qt Test programs start it: scripts go in, requests over HTTPS under
// its CA come out as records.
#include <QHttpMultiPart>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "FakeService.h"
#include "TestMain.h"

// Starts the fake as a child program, queues one scripted reply for the shop role and posts the
// same form twice over TLS under the fake's CA. The first post must use up the queued reply and
// the second must get the default one; both must then come back as records of that role, and none
// under another.
class FakeServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void scriptedAnswersAndRecords() {
    QTemporaryDir dir;
    // Declared after dir, so the child program is stopped before its directory is removed.
    FakeService fake(dir.path());
    QVERIFY(fake.started());
    QVERIFY(QFile::exists(fake.serviceJson()));
    QVERIFY(fake.push("shop", "/user/get_white_list", {FakeService::reply(500, QJsonObject{{"code", 9}})}));

    QNetworkAccessManager network;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(fake.caFile()));
    const auto post = [&](const QString& url) {
      auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
      QHttpPart part;
      part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"ip\""));
      part.setBody("1.2.3.4");
      form->append(part);
      QNetworkRequest request{QUrl(url)};
      request.setSslConfiguration(tls);
      QNetworkReply* reply = network.post(request, form);
      // The form has to last until it is sent; as the reply's child it is freed with it.
      form->setParent(reply);
      QSignalSpy done(reply, &QNetworkReply::finished);
      done.wait(10000);
      // Deletion waits for the event loop, so the reply can still be read below; after a timeout
      // the status is unset and reads as 0.
      reply->deleteLater();
      return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                       QJsonDocument::fromJson(reply->readAll()).object());
    };
    const QString url =
        QStringLiteral("https://") + fake.host("shop") + QStringLiteral("/user/get_white_list");
    QCOMPARE(post(url).first, 500);
    const auto byDefault = post(url);
    QCOMPARE(byDefault.first, 200);
    QCOMPARE(byDefault.second.value("code").toInt(), 1);

    const QJsonArray records = fake.records("shop", "/user/get_white_list");
    QCOMPARE(records.size(), 2);
    QCOMPARE(FakeService::field(records.at(0), "ip"), QStringLiteral("1.2.3.4"));
    QVERIFY(fake.records("api").isEmpty());
  }
};

ORV_QTEST_MAIN(FakeServiceTest)
#include "FakeServiceTest.moc"
