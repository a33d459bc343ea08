// The account's rules without a controller: the token's times, the bulletin merge and the
// message-file text, picture names and order, and the update package's signature.
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "PublishMsgInfo.h"
#include "TestMain.h"
#include "fixtures/SigningKey.h"
#include "controller/logic/accountlogic.h"

Q_DECLARE_METATYPE(QJsonObject)

namespace {

// Later than any timestamp used below, so a result that fell back to the current time cannot be
// mistaken for one that was read.
constexpr qint64 kNow = 1800000000;

// Text that does not parse, or is not an object, gives an empty object without an error, so a
// typing mistake in a test would look like {}.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The messages have no parent, so the caller deletes them. Their titles start with "old", which
// tells them from the "new" titles of answerOf() after a merge.
QList<QObject*> bulletins(std::initializer_list<std::tuple<int, int, bool>> entries) {
  QList<QObject*> list;
  for (const auto& [id, time, read] : entries) {
    auto* m = new PublishMsgInfo();
    m->setId(id);
    m->setCreateTime(time);
    m->setRead(read);
    m->setTitle(QStringLiteral("old %1").arg(id));
    list.append(m);
  }
  return list;
}

// An entry has no read mark: that state exists only in the local list, and the merge has to carry
// it over.
QJsonArray answerOf(std::initializer_list<std::pair<int, int>> entries) {
  QJsonArray data;
  for (const auto& [id, time] : entries)
    data.append(QJsonObject{{"id", id},
                            {"createTime", time},
                            {"title", QStringLiteral("new %1").arg(id)},
                            {"content", "<b>x</b>"}});
  return data;
}

// "id:read" per message, in list order.
QString shape(const QList<QObject*>& list) {
  QStringList out;
  for (QObject* o : list) {
    const auto* m = qobject_cast<PublishMsgInfo*>(o);
    out << QStringLiteral("%1:%2").arg(m->getId()).arg(m->getRead() ? "r" : "u");
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

// The functions under test take their data and the current time as arguments, so each test builds
// its own input and the tests share no state.
class AccountLogicTest : public QObject {
  Q_OBJECT

 private slots:
  void tokenTimes();
  void bulletinMerge_data();
  void bulletinMerge();
  void messageFileTextKeepsKeyOrderAndRoundTrips();
  void pictureNamesAndOrder();
  void updatePackage_data();
  void updatePackage();
};

void AccountLogicTest::tokenTimes() {
  // Sign-in: a number other than 0 is taken, anything else is now.
  QCOMPARE(signInTokenTime(parse(R"({"timestamp":1700000000})"), kNow), qint64(1700000000));
  // The two functions differ on a missing timestamp: signing in takes the current time, the token
  // route gives 0. They agree on the number 0, which means now in both.
  QCOMPARE(signInTokenTime(parse(R"({"timestamp":0})"), kNow), kNow);
  QCOMPARE(signInTokenTime(parse(R"({})"), kNow), kNow);
  QCOMPARE(signInTokenTime(parse(R"({"timestamp":"17"})"), kNow), kNow);
  // Token route: only the number 0 is now; a missing one is 0.
  QCOMPARE(setTokenTime(parse(R"({"timestamp":0})"), kNow), kNow);
  QCOMPARE(setTokenTime(parse(R"({})"), kNow), qint64(0));
  QCOMPARE(setTokenTime(parse(R"({"timestamp":1700000001})"), kNow), qint64(1700000001));
  // Codes are JSON numbers only.
  QVERIFY(codeIs(parse(R"({"code":1})"), 1));
  QVERIFY(!codeIs(parse(R"({"code":"1"})"), 1));
  // A missing code must not read as 0, or an answer without one would pass for code 0.
  QVERIFY(!codeIs(parse(R"({})"), 0));
}

void AccountLogicTest::bulletinMerge_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("added");
  // before: id:time:read (r/u); answer: id:time
  QTest::newRow("first answer") << "" << "1:100 2:300 3:200" << "2:u 3:u 1:u" << 3;
  // The result is ordered by time, newest first: 200 before 100. Message 1 keeps its read mark,
  // and as nothing is new the count is 0.
  QTest::newRow("same set keeps marks") << "1:100:r 2:200:u" << "1:100 2:200" << "2:u 1:r" << 0;
  // Message 1 is not in the answer and drops out, 2 stays read, and 3 comes in unread at the
  // front. The count covers additions only, so the removal does not lower it.
  QTest::newRow("one new, one withdrawn")
      << "1:100:r 2:200:r" << "2:200 3:300" << "3:u 2:r" << 1;
  QTest::newRow("none shared") << "1:100:r" << "5:50 6:60" << "6:u 5:u" << 2;
  QTest::newRow("an answer repeating an id adds it once") << "" << "4:10 4:20" << "4:u" << 1;
}

// Turns the table's short texts into message objects and a JSON answer; the empty text of the
// first row gives an empty list, since empty parts are skipped.
void AccountLogicTest::bulletinMerge() {
  QFETCH(QString, before);
  QFETCH(QString, answer);
  QFETCH(QString, after);
  QFETCH(int, added);
  QList<QObject*> list;
  for (const QString& entry : before.split(' ', Qt::SkipEmptyParts)) {
    const QStringList f = entry.split(':');
    list += bulletins({{f[0].toInt(), f[1].toInt(), f[2] == "r"}});
  }
  QJsonArray data;
  for (const QString& entry : answer.split(' ', Qt::SkipEmptyParts)) {
    const QStringList f = entry.split(':');
    data += answerOf({{f[0].toInt(), f[1].toInt()}}).first();
  }
  // The merge works on the list in place and returns how many messages it added, so the order and
  // marks are read from the same list afterwards.
  QCOMPARE(mergeBulletins(list, data), added);
  QCOMPARE(shape(list), after);
  // Kept messages take the answer's texts.
  for (QObject* o : list)
    QVERIFY(qobject_cast<PublishMsgInfo*>(o)->getTitle().startsWith(QLatin1String("new ")));
  qDeleteAll(list);
}

void AccountLogicTest::messageFileTextKeepsKeyOrderAndRoundTrips() {
  QList<QObject*> list = bulletins({{7, 70, true}, {9, 90, false}});
  // Quotes, a line break, a non-ASCII letter, a backslash and "</" are the characters that
  // escaping could damage on the way to the file and back.
  qobject_cast<PublishMsgInfo*>(list[1])->setTitle(QStringLiteral("\"q\"\n\u9ad8 \\ </"));
  const QByteArray text = messageFileText(list);
  // The keys stand in alphabetical order, and the messages in the order of the list.
  QVERIFY(text.startsWith(R"([{"content":"","createTime":70,"id":7,"read":true,"title":"old 7"},)"));
  // The text is compact JSON on one line: the line break in the title must appear escaped, not as
  // itself.
  QVERIFY(!text.contains('\n') && !text.contains(": "));
  QList<QObject*> back = messagesFromArray(QJsonDocument::fromJson(text).array());
  // Reading sorts again, newest first: message 9 with time 90 comes before 7 with time 70,
  // although the text has them the other way round.
  QCOMPARE(shape(back), QStringLiteral("9:u 7:r"));
  QCOMPARE(qobject_cast<PublishMsgInfo*>(back[0])->getTitle(), QStringLiteral("\"q\"\n\u9ad8 \\ </"));
  qDeleteAll(list);
  qDeleteAll(back);
}

void AccountLogicTest::pictureNamesAndOrder() {
  // Separators of both kinds, the two directory names and the empty name are refused, as none of
  // them names a file within a folder.
  for (const char* refused : {"../x", "a/b", ".", "..", "", "a\\b"})
    QVERIFY2(!isPlainFileName(QString::fromLatin1(refused)), refused);
  QVERIFY(isPlainFileName(QStringLiteral("ad 1.png")));
  // A NUL would end the name early in calls that take C strings, so it is refused even between
  // ordinary letters.
  QVERIFY(!isPlainFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));

  QList<ClientSourceImg> pictures;
  for (int i = 0; i < 5; ++i) pictures.append(ClientSourceImg{});
  // The result holds indexes, lightest first. Kind 1 has pictures 0, 2 and 3 with weights 5, 1 and
  // 0; picture 3 is not downloaded, which leaves {2, 0}. Kind 2 has picture 1 with weight 3 and 4
  // with weight 1, which gives {4, 1}.
  const int kinds[] = {1, 2, 1, 1, 2}, weights[] = {5, 3, 1, 0, 1}, downloaded[] = {1, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    pictures[i].picType = kinds[i];
    pictures[i].weight = weights[i];
    pictures[i].downloaded = downloaded[i];
  }
  QCOMPARE(downloadedPicturesOfKind(pictures, 1), (QList<int>{2, 0}));
  QCOMPARE(downloadedPicturesOfKind(pictures, 2), (QList<int>{4, 1}));
  QVERIFY(downloadedPicturesOfKind(pictures, 3).isEmpty());
}

void AccountLogicTest::updatePackage_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<bool>("verifies");
  QTest::newRow("valid") << "" << true;
  QTest::newRow("a later version") << "later" << true;
  QTest::newRow("wrong key") << "key" << false;
  QTest::newRow("flipped package byte") << "flip" << false;
  QTest::newRow("truncated package") << "truncate" << false;
  QTest::newRow("older version") << "older" << false;
  QTest::newRow("signature of another statement") << "statement" << false;
  QTest::newRow("no signature line") << "oneline" << false;
}

// Each row starts from a properly signed package and changes one thing, so a failure can be put
// down to that change.
void AccountLogicTest::updatePackage() {
  QFETCH(QString, damage);
  QFETCH(bool, verifies);
  const SigningKey signer, other;
  const QByteArray package = QByteArray("!<arch>\ndebian-binary").repeated(20);
  // The check at the end asks for version 217: an equal or later version passes, while 216 fails
  // although its signature is genuine.
  QByteArray signature = signer.signatureFile(damage == "older" ? 216 : damage == "later" ? 300 : 217,
                                              package);
  // The signature above was made over the undamaged bytes; only the copy written to disk is
  // changed.
  QByteArray onDisk = package;
  if (damage == "flip") onDisk[10] = char(onDisk[10] ^ 1);
  if (damage == "truncate") onDisk.chop(1);
  // The version is edited after signing. As 999 is above 217, the version test would let it pass,
  // so it must fail because the signature no longer fits the statement.
  if (damage == "statement") signature.replace("version=217", "version=999");
  // Keeps the first line and drops the rest, the signature with it.
  if (damage == "oneline") signature = signature.split('\n').first();
  QTemporaryDir dir;
  QFile file(dir.filePath("p.deb"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(onDisk);
  // Closed before the check, which opens the file by name and must find all the bytes there.
  file.close();
  // The other key is a well-formed one from a pair of its own, so this row fails on the match and
  // not on the key's format.
  const QByteArray key = damage == "key" ? other.publicBase64() : signer.publicBase64();
  QCOMPARE(packageVerifies(file.fileName(), signature, key, 217), verifies);
}

ORV_QTEST_MAIN(AccountLogicTest)
#include "AccountLogicTest.moc"
