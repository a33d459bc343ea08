// A line answer parsed a line at a time: whatever the text, it gives Qt's parse of the whole or
// nothing (the whole parse then decides), and it takes the answers of the service's shape.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "TestMain.h"
#include "controller/logic/answerparse.h"

class AnswerParseTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeOrNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("taken");
    const auto row = [](const char* name, const QByteArray& text, bool taken) {
      QTest::newRow(name) << text << taken;
    };
    row("service shape", "{\"code\":0,\"msg\":\"ok\",\"ret_data\":[{\"ip\":\"1\",\"a\":[1,{\"b\":\"]}\"}]},{\"ip\":\"2\",\"s\":\"x\\\"}y\"}]}", true);
    row("blanks", " {\n \"ret_data\" : [ {\"a\":1} ,\t{\"b\":2} ] , \"code\" : 0 }\r\n", true);
    row("empty array", "{\"ret_data\":[],\"code\":0}", true);
    row("same key deeper", "{\"x\":{\"ret_data\":[1]},\"ret_data\":[{}],\"y\":[[],{\"z\":\"{\"}]}", true);
    row("repeated key in a line", "{\"ret_data\":[{\"a\":1,\"a\":2}]}", true);
    row("escapes in values", "{\"ret_data\":[{\"c\":\"S\\u00e3o \\\"P\\\" \\\\ ]\",\"d\":\"\\ud83d\\ude00\"}]}", true);
    row("numbers", "{\"ret_data\":[{\"a\":-0.5e3,\"b\":12345678901234567890,\"c\":true,\"d\":null}]}", true);
    // (Qt keeps a copy of a repeated key's array it never frees: the first one is empty here.)
    row("key twice", "{\"ret_data\":[],\"ret_data\":[{\"b\":2}]}", false);
    row("escaped key", "{\"ret\\u005fdata\":[{\"a\":1}]}", false);
    row("line not an object", "{\"ret_data\":[{\"a\":1},2]}", false);
    row("no lines", "{\"code\":1,\"msg\":\"no\"}", false);
    row("lines not an array", "{\"ret_data\":{\"a\":1}}", false);
    row("bad value in a line", "{\"ret_data\":[{\"a\":tru}]}", false);
    row("brackets crossed", "{\"ret_data\":[{\"a\":[}]}]}", false);
    row("bad value elsewhere", "{\"code\":0x1,\"ret_data\":[{\"a\":1}]}", false);
    row("text after", "{\"ret_data\":[{\"a\":1}]} x", false);
    row("cut off", "{\"ret_data\":[{\"a\":\"x}]}", false);
    row("top-level array", "[{\"ret_data\":[{\"a\":1}]}]", false);
    row("comma missing", "{\"ret_data\":[{\"a\":1} {\"b\":2}]}", false);
    row("trailing comma", "{\"ret_data\":[{\"a\":1},]}", false);
    row("empty", "", false);
    QByteArray deep = "{\"ret_data\":[{\"a\":";
    deep += QByteArray(1023, '[') + QByteArray(1023, ']') + "}]}";
    row("nested past the reader", deep, false);
    QByteArray many = "{\"code\":0,\"ret_data\":[";
    for (int i = 0; i < 6000; ++i)
      many += (i > 0 ? "," : "") + QByteArray("{\"ip\":\"10.0.0.") + QByteArray::number(i % 250) +
              "\",\"n\":" + QByteArray::number(i) + ",\"s\":\"\\\"x\\\"\",\"t\":[{\"u\":\"]\"}]}";
    many += "],\"msg\":\"ok\"}";
    row("many lines", many, true);
  }
  void wholeOrNothing() {
    QFETCH(QByteArray, text);
    QFETCH(bool, taken);
    QJsonParseError error{};
    const QJsonDocument whole = QJsonDocument::fromJson(text, &error);
    const std::optional<QJsonObject> apart = parseLinesApart(text, QStringLiteral("ret_data"));
    QCOMPARE(apart.has_value(), taken);
    if (!apart) return;
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(*apart, whole.object());
    QCOMPARE(QJsonDocument(*apart).toJson(QJsonDocument::Compact), whole.toJson(QJsonDocument::Compact));
  }

  // The key is the one asked for: the line lists' answers hold their lines under "data".
  void keyAskedFor() {
    const QByteArray text = "{\"data\":[{\"a\":1}],\"ret_data\":[2]}";
    QCOMPARE(parseLinesApart(text, QStringLiteral("data")), QJsonDocument::fromJson(text).object());
    QVERIFY(!parseLinesApart(text, QStringLiteral("ret_data")));
  }
};

ORV_QTEST_MAIN(AnswerParseTest)
#include "AnswerParseTest.moc"
