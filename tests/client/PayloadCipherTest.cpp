// The client's cipher against the engine's reader and writer of the shared core, and its own
// choices of time stamp and random part.
#include <QDateTime>

#include "PayloadCipher.h"
#include "TestMain.h"
#include "TextCipher.h"

namespace {

const QByteArray kKey = "pyjhtsswi.cde";

std::string_view view(const QByteArray& b) { return {b.constData(), size_t(b.size())}; }

// What the engine writes: its clock two minutes ahead and a random part of letters and digits.
QByteArray engineEncode(const QByteArray& plain) {
  const QByteArray t = QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 120000);
  const std::string text = orv::cipher::encode(view(plain), view(kKey), view(t), "Ab3dE5gH7jK9m");
  return QByteArray(text.data(), int(text.size()));
}

QByteArray engineDecode(const QByteArray& text) {
  const std::string plain = orv::cipher::decode(view(text), view(kKey), orv::cipher::Reader::engine);
  return QByteArray(plain.data(), int(plain.size()));
}

}  // namespace

class PayloadCipherTest : public QObject {
  Q_OBJECT

 private slots:
  void exchangedWithTheEngine_data();
  void exchangedWithTheEngine();
  void oneObjectOneTimeStamp();
  void shortAndDamagedTexts();
  void base64Reader();
};

void PayloadCipherTest::exchangedWithTheEngine_data() {
  QTest::addColumn<QByteArray>("plain");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("user name") << QByteArray("alice@example.invalid");
  QTest::newRow("port") << QByteArray("50012");
  QTest::newRow("utf-8") << QString::fromUtf8("繁體中文 ünïcode").toUtf8();
  QTest::newRow("json") << QByteArray(R"({"code":0,"msg":"ok","data":{"bind_port":50001}})");
  QTest::newRow("long") << QByteArray(3000, 'z');
}

void PayloadCipherTest::exchangedWithTheEngine() {
  QFETCH(QByteArray, plain);
  PayloadCipher cipher;
  cipher.setKey(QString::fromLatin1(kKey));

  const QByteArray ours = cipher.encrypt(plain);
  QCOMPARE(engineDecode(ours), plain);
  QCOMPARE(cipher.decrypt(ours), plain);
  const int n = plain.size();
  QCOMPARE(ours.size(), 4 * ((4 * ((n + 2) / 3) + 26 + 2) / 3));

  QCOMPARE(cipher.decrypt(engineEncode(plain)), plain);
  QCOMPARE(cipher.decrypt(QString::fromLatin1(engineEncode(plain))), QString::fromUtf8(plain));
}

void PayloadCipherTest::oneObjectOneTimeStamp() {
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  PayloadCipher cipher;
  cipher.setKey(QString::fromLatin1(kKey));
  QVERIFY(cipher.createdAt() >= before);

  // Recover time stamp and random part from the inner string's last 26 bytes.
  auto parts = [&](const QByteArray& text) {
    const QByteArray inner = PayloadCipher::base64Decode(text);
    const QByteArray random = PayloadCipher::xorWithKey(inner.right(13), kKey);
    const QByteArray stamp = PayloadCipher::xorWithKey(inner.mid(inner.size() - 26, 13), random);
    return std::make_pair(stamp, random);
  };
  const auto [stampA, randomA] = parts(cipher.encrypt(QByteArray("same text")));
  const auto [stampB, randomB] = parts(cipher.encrypt(QByteArray("same text")));
  QCOMPARE(stampA, QByteArray::number(cipher.createdAt()));
  QCOMPARE(stampB, stampA);
  QVERIFY(randomA != randomB);

  for (int i = 0; i < 200; ++i)
    for (char c : cipher.randomText()) QVERIFY(c >= 32 && c <= 121);
  QCOMPARE(cipher.randomText().size(), 13);
}

void PayloadCipherTest::shortAndDamagedTexts() {
  PayloadCipher cipher;
  cipher.setKey(QString::fromLatin1(kKey));
  // Decoded lengths below 26 bytes give nothing: 12, 13 and 25 bytes.
  for (int bytes : {12, 13, 25})
    QVERIFY(cipher.decrypt(PayloadCipher::base64Encode(QByteArray(bytes, 'a'))).isEmpty());

  const QByteArray text = cipher.encrypt(QByteArray("hello engine"));
  QCOMPARE(cipher.decrypt(text + "  \r\n"), QByteArray("hello engine"));
  // A blank inside cuts the text there: what is left is too short or wrong, never the plain text.
  QVERIFY(cipher.decrypt(text.left(8) + ' ' + text.mid(8)) != QByteArray("hello engine"));

  PayloadCipher wrong;
  wrong.setKey(QStringLiteral("wrong.key.123"));
  QVERIFY(wrong.decrypt(text) != QByteArray("hello engine"));
}

void PayloadCipherTest::base64Reader() {
  QCOMPARE(PayloadCipher::base64Encode("ab"), QByteArray("YWI="));
  QCOMPARE(PayloadCipher::base64Decode("YWJj"), QByteArray("abc"));
  QCOMPARE(PayloadCipher::base64Decode("YWI"), QByteArray("ab"));   // final group of three
  QCOMPARE(PayloadCipher::base64Decode("YQ"), QByteArray("a"));     // final group of two
  QCOMPARE(PayloadCipher::base64Decode("YWJjZ"), QByteArray("abc"));  // a single trailing character
  QCOMPARE(PayloadCipher::base64Decode("YWJj=ZGVm"), QByteArray("abc"));
  QCOMPARE(PayloadCipher::base64Decode("YWJj ZGVm"), QByteArray("abc"));
  QCOMPARE(PayloadCipher::xorWithKey("abc", ""), QByteArray());
  QCOMPARE(PayloadCipher::xorWithKey("", "k"), QByteArray());
  QCOMPARE(PayloadCipher::xorWithKey(QByteArray("\x01\x02\x03", 3), QByteArray("\x01\x01", 2)),
           QByteArray("\x00\x03\x02", 3));
}

ORV_QTEST_MAIN(PayloadCipherTest)
#include "PayloadCipherTest.moc"
