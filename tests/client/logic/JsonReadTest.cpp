// JSON text read as Qt reads it, without the leak of Qt's reader: the process's leak check at exit
// fails this test where an object or array that a later member of the same name replaces is lost.
#include <QJsonDocument>
#include <QTest>

#include "TestMain.h"
#include "controller/logic/jsonread.h"

class JsonReadTest : public QObject {
  Q_OBJECT

 private slots:
  // Each text reads as Qt reads sameAs: the text itself where Qt's reading of it loses nothing,
  // else the same text with the replaced members' values by hand, of the same length.
  void asQtReadsIt_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sameAs");
    const auto row = [](const char* name, const QByteArray& text, const QByteArray& sameAs = {}) {
      QTest::newRow(name) << text << (sameAs.isNull() ? text : sameAs);
    };
    row("object replaced", "{\"a\":{\"x\":1},\"a\":2}", "{\"a\":0      ,\"a\":2}");
    row("array by array", "{\"a\":[1,\"zz\"],\"a\":[2]}", "{\"a\":0       ,\"a\":[2]}");
    row("three times", "{\"a\":{\"b\":1},\"a\":[3],\"a\":{\"c\":{\"d\":[]}}}",
        "{\"a\":0      ,\"a\":0  ,\"a\":{\"c\":{\"d\":[]}}}");
    row("repeats within repeats",
        "{\"o\":{\"a\":{},\"a\":[{\"b\":[],\"b\":1}]},\"o\":{\"k\":{\"a\":[],\"a\":2}}}",
        "{\"o\":0                            ,\"o\":{\"k\":{\"a\":0 ,\"a\":2}}}");
    row("in an array", "[{\"a\":{},\"a\":1},{\"a\":[],\"b\":2}]",
        "[{\"a\":0 ,\"a\":1},{\"a\":[],\"b\":2}]");
    row("escaped name", "{\"a\":{\"x\":1},\"\\u0061\":2}", "{\"a\":0      ,\"\\u0061\":2}");
    row("surrogate pair", "{\"\\ud83d\\ude00\":[1],\"\xf0\x9f\x98\x80\":0}",
        "{\"\\ud83d\\ude00\":0  ,\"\xf0\x9f\x98\x80\":0}");
    row("lone surrogate", "{\"\\ud800\":[1],\"\\ud800\":2,\"\\udc00\":3}",
        "{\"\\ud800\":0  ,\"\\ud800\":2,\"\\udc00\":3}");
    row("brackets in strings", "{\"a\":{\"s\":\"}{\\\"][\"},\"a\":\"{\"}",
        "{\"a\":0             ,\"a\":\"{\"}");
    row("names that differ", "{\"a\":{\"x\":1},\"A\":{\"y\":2},\"a \":[]}");
    row("scalars repeated", "{\"a\":1,\"a\":\"x\",\"a\":null}");
    row("container last", "{\"a\":2,\"a\":{\"x\":1}}");
    row("garbage after", "{\"a\":{},\"a\":1} x", "{\"a\":0 ,\"a\":1} x");
    row("unpaired after", "{\"a\":{},\"a\":1}]\"a\":{}", "{\"a\":0 ,\"a\":1}]\"a\":{}");
    row("bad replaced part", "{\"a\":{\"x\":01},\"a\":2}");
    row("bad escape in a name", "{\"a\":{},\"\\x\":1}");
    row("cut off", "{\"a\":{\"b\":[1],\"b\":{");
    row("brackets crossed", "{\"a\":[},\"a\":1}");
    row("too deep", QByteArray(1100, '[') + QByteArray(1100, ']'));
    row("empty", "");
    row("scalar", "12");
  }
  void asQtReadsIt() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sameAs);
    QCOMPARE(text.size(), sameAs.size());
    QJsonParseError error{};
    const QJsonDocument read = readJson(text, &error);
    QJsonParseError expectedError{};
    const QJsonDocument expected = QJsonDocument::fromJson(sameAs, &expectedError);
    QCOMPARE(error.error, expectedError.error);
    QCOMPARE(error.offset, expectedError.offset);
    QCOMPARE(read, expected);
    QCOMPARE(read.toJson(QJsonDocument::Compact), expected.toJson(QJsonDocument::Compact));
  }
};

ORV_QTEST_MAIN(JsonReadTest)
#include "JsonReadTest.moc"
