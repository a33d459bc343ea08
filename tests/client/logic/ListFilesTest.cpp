// The list files: the JSON form of a line, the writer with its repeated-IP rule and its whole-file
// write, and the readers' conversions, keep and mark rules, orders and shared lines.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

#include "PayloadCipher.h"
#include "PortInfo.h"
#include "TestMain.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/wholefile.h"

namespace {

// The readers get this as their present moment, so ages in the rows are exact to the second and
// the limits can be tested from both sides whatever the real clock says.
constexpr qint64 kNow = 1800000000;
// The Python reader gets the same key as mainCipher; the two have to agree for its check to mean
// anything.
const char* const kKey = "pyjhtsswi.cde";

PayloadCipher mainCipher() {
  PayloadCipher cipher;
  cipher.setKey(QString::fromLatin1(kKey));
  return cipher;
}

// A file that cannot be opened and an empty one both give an empty array, so a test that must tell
// them apart checks for the file as well.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned modeOf(const QString& path) {
  struct stat status {};
  // The mask drops the file type bits and leaves the permissions. A failed stat gives 0, which
  // fails the comparisons with 0600 instead of passing unnoticed.
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

void writeRaw(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
  // WriteOnly also empties a file that is already there, so the bytes replace its content.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The port table 50000..50099.
struct PortTable {
  QList<QObject*> entries;
  PortTable() {
    for (int port = 50000; port < 50100; ++port) {
      // The entries have no parent; the table owns them and deletes them in its destructor, so
      // pointers got from at() end with the table.
      auto* entry = new PortInfo();
      entry->setPort(port);
      entry->setUsable(true);
      entries << entry;
    }
  }
  ~PortTable() { qDeleteAll(entries); }
  // The index is the distance from 50000, so 50042 is entry 42. Only ports 50000 to 50099 may be
  // asked for.
  PortInfo* at(int port) const { return qobject_cast<PortInfo*>(entries.at(port - 50000)); }
  // "port=kind" of every marked entry, in port order.
  QStringList marks() const {
    QStringList marks;
    for (QObject* object : entries) {
      auto* entry = qobject_cast<PortInfo*>(object);
      // Entries the reader did not touch stay out, so comparing the whole list also shows that no
      // other port was marked.
      if (entry->getUsed())
        marks << QString::number(entry->getPort()) + QLatin1Char('=') + entry->getPlanType();
    }
    return marks;
  }
};

// One hand-made element: ip, age (seconds before kNow), bind port, more keys.
QJsonObject element(const char* ip, qint64 age, int port, QJsonObject more = {}) {
  // The object comes by value, so a caller's shared one, such as the unlimited keys, stays as it
  // is. The three keys set here win over the same keys in it. An age of 43199 gives the bind time
  // 1799956801; a negative age lies in the future.
  more.insert(QStringLiteral("ip"), QString::fromLatin1(ip));
  more.insert(QStringLiteral("bindTime"), kNow - age);
  more.insert(QStringLiteral("bindPort"), port);
  return more;
}

// "ip:bindPort" of each line in list order.
QStringList linesOf(const LineList& list) {
  QStringList lines;
  for (const LinePtr& line : list) lines << line->getIp() + QLatin1Char(':') + QString::number(line->getBindPort());
  return lines;
}

}  // namespace

// Needed for a ListKind column in the reader rows.
Q_DECLARE_METATYPE(ListKind)

class ListFilesTest : public QObject {
  Q_OBJECT

 private slots:
  // Lines let go by a test are released through the event loop, which a test does not run.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void lineObjectCarriesAll27Keys();
  void fileNames();
  void image_data();
  void image();
  void imageBytesAreQtsCompactForm();
  void saveEnciphersWholeFiles();
  void largeListIsTheTextOfTheWhole();
  void independentReaderDeciphersTheFile();
  void planKeyPresenceIsOnlyLogged();
  void failedWriteKeepsTheOldFile();
  void conversions();
  void readers_data();
  void readers();
  void readerRoundTripsTheWriter();
  void readerContentForms();
  void pingIsOneDrawPerElement();
  void favouriteOfATodayLineIsThatLine();
  void legacyFiles_data();
  void legacyFiles();

 private:
  // One folder serves all tests of this object and is removed with it. Files outlive the test that
  // wrote them, so each test uses names of its own or writes the file afresh before reading it.
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
};

void ListFilesTest::lineObjectCarriesAll27Keys() {
  ProxyServerInfo line;
  line.setProxyServerRegion(QStringLiteral("server-region"));
  line.setIspRegion(QStringLiteral("isp-region"));
  // One more than the largest signed 32-bit number: the unsigned duration goes into the file as a
  // signed one and so appears as -2147483648 below. The round trip test shows that reading turns
  // it back.
  line.setDuration(2147483648u);
  line.setBindTime(qint64(1) << 33);
  // Ping and the hidden IP are set only to show that they stay out: neither has a key in the list
  // below.
  line.setPing(55);
  line.setHideIp(QStringLiteral("1.2.***.***"));
  const QJsonObject object = lineObject(line);
  const QStringList keys{
      "id", "server", "country", "city", "postal", "isp", "iso", "sn", "ip",
      "state", "bindPort", "bindTime", "onLine", "sessionId", "isFromOtherDevice", "server_region",
      "plan_type_key", "duration", "expire_time", "region", "remarks", "bindType", "offline_time",
      "can_replace", "isp_type", "proxy_status", "target_url"};
  QStringList actual = object.keys();
  QStringList expected = keys;
  actual.sort();
  expected.sort();
  QCOMPARE(actual, expected);
  // The two regions are easily swapped: server_region carries the proxy server's region, and plain
  // region carries the ISP's.
  QCOMPARE(object.value("server_region").toString(), QStringLiteral("server-region"));
  QCOMPARE(object.value("region").toString(), QStringLiteral("isp-region"));
  QCOMPARE(object.value("duration").toDouble(), -2147483648.0);
  QCOMPARE(object.value("bindTime").toDouble(), 8589934592.0);
  // Empty keys are present too.
  QCOMPARE(object.value("isp_type"), QJsonValue(QString()));
  QCOMPARE(object.value("expire_time").toDouble(), 0.0);
}

void ListFilesTest::fileNames() {
  // The suffixes stand in the numeric order of ListKind, since the loop below casts its index to a
  // kind. A kind inserted in the middle needs its suffix at the same place.
  const QStringList suffixes{"_todayList.json", "_todayUnlimitList.json", "_todayResidList.json",
                             "_favouriteList.json", "_favouriteUnlimitList.json",
                             "_favouriteResidList.json", "_checkProxyList.json",
                             "_todayISPList.json", "_todayDCList.json"};
  for (int i = 0; i < suffixes.size(); ++i)
    QCOMPARE(listFileName(QStringLiteral("bob"), ListKind(i)), QStringLiteral("bob") + suffixes.at(i));
  // An empty user name is not refused; it gives a file name that starts with the underscore.
  QCOMPARE(listFileName(QString(), ListKind::today), QStringLiteral("_todayList.json"));
  QVERIFY(listFileSpec(ListKind::todayUnlimit).checkUnlimit && listFileSpec(ListKind::favouriteResid).checkUnlimit);
  QVERIFY(!listFileSpec(ListKind::favourite).checkUnlimit && !listFileSpec(ListKind::todayIsp).checkUnlimit);
  QVERIFY(listFileSpec(ListKind::checkProxy).isHistory && !listFileSpec(ListKind::today).isHistory);
  // Names that could lead out of the folder or cut the path short give an empty file name. Dots
  // are refused only when they are the whole name, so a..b passes further down.
  for (const QString& unsafe : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a") + QChar(0)}) {
    QVERIFY2(!isSafeUserName(unsafe), qPrintable(unsafe));
    QVERIFY(listFileName(unsafe, ListKind::today).isEmpty());
  }
  QVERIFY(isSafeUserName(QStringLiteral("a..b")) && isSafeUserName(QStringLiteral("用户")));
}

void ListFilesTest::image_data() {
  QTest::addColumn<QStringList>("ips");
  QTest::addColumn<bool>("isHistory");
  QTest::addColumn<QStringList>("written");
  QTest::addColumn<QStringList>("repeats");
  QTest::newRow("empty") << QStringList{} << false << QStringList{} << QStringList{};
  // Each later occurrence is reported, in list order: entries three, four and five repeat 1, 2 and
  // 1, while the first two are written.
  QTest::newRow("repeats dropped, first stays")
      << QStringList{"1.1.1.1", "2.2.2.2", "1.1.1.1", "2.2.2.2", "1.1.1.1"} << false
      << QStringList{"1.1.1.1", "2.2.2.2"} << QStringList{"1.1.1.1", "2.2.2.2", "1.1.1.1"};
  // IPs are compared as exact text, without trimming or folding case, so these four count as
  // different.
  QTest::newRow("case and space differ")
      << QStringList{"a.b", "A.b", "a.b ", " a.b"} << false << QStringList{"a.b", "A.b", "a.b ", " a.b"}
      << QStringList{};
  QTest::newRow("history keeps repeats")
      << QStringList{"1.1.1.1", "1.1.1.1"} << true << QStringList{"1.1.1.1", "1.1.1.1"} << QStringList{};
  // The marker stands for a plain QObject in the list. It leaves no gap and does not count as a
  // repeat.
  QTest::newRow("non-line skipped") << QStringList{"1.1.1.1", "<object>", "1.1.1.1"} << false
                                    << QStringList{"1.1.1.1"} << QStringList{"1.1.1.1"};
  // Long enough for its lines to be copied a stretch per thread.
  QStringList many;
  for (int i = 0; i < 5000; ++i) many << QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
  QStringList withStranger = many;
  withStranger.insert(2500, QStringLiteral("<object>"));
  QTest::newRow("long list, non-line amid") << withStranger << true << many << QStringList{};
  // A repeat in a later stretch than its first, and entries that are not lines on either side.
  QStringList acrossStretches = QStringList{QStringLiteral("<object>")} + many;
  // Address 10 comes again near position 4000 and address 1250 at the very end. Repeats have to be
  // found across the whole list and reported in list order, not in the order in which threads
  // finish.
  acrossStretches.insert(4000, many.at(10));
  acrossStretches << QStringLiteral("<object>") << many.at(1250);
  QTest::newRow("long list, repeats across stretches")
      << acrossStretches << false << many << QStringList{many.at(10), many.at(1250)};
  // The first stretch holds no line at all, so the lines' records start in the second.
  QStringList strangersFirst;
  for (int i = 0; i < 2000; ++i) strangersFirst << QStringLiteral("<object>");
  // The first address returns as the last entry, as far from its first place as the list allows.
  strangersFirst << many << many.at(0);
  QTest::newRow("long list, a stretch of non-lines only")
      << strangersFirst << false << many << QStringList{many.at(0)};
}

void ListFilesTest::image() {
  QFETCH(QStringList, ips);
  QFETCH(bool, isHistory);
  QFETCH(QStringList, written);
  QFETCH(QStringList, repeats);
  QList<QObject*> lines;
  // The list under test holds bare pointers, which keep nothing alive; without this owner each
  // line would be let go at the end of its loop step.
  LineList owner;
  QObject stranger;
  for (const QString& ip : ips) {
    if (ip == QLatin1String("<object>")) {
      lines << &stranger;
      continue;
    }
    LinePtr line = makeLine();
    line->setIp(ip);
    owner.append(line);
    lines << line.data();
  }
  const ListFileImage image = listFileImage(lines, isHistory);
  QStringList actual;
  for (const QJsonValue& value : QJsonDocument::fromJson(image.json).array())
    actual << value.toObject().value("ip").toString();
  QCOMPARE(actual, written);
  QCOMPARE(image.repeatedIps, repeats);
  // The count is of lines written, after repeats and strangers are left out, not of entries given.
  QCOMPARE(image.count, written.size());
  // Compact form has neither line breaks nor a space after a colon. None of the texts in these
  // rows holds either, so a hit could only come from the layout.
  QVERIFY(!image.json.contains('\n') && !image.json.contains(": "));
  if (ips.isEmpty()) QCOMPARE(image.json, QByteArray("[]"));
  QCOMPARE(owner.size(), ips.size() - ips.count("<object>"));  // memory untouched
}

// The writer writes the text itself; its bytes must stay those of QJsonDocument's compact form
// of lineObject, which the readers and the files already on disk rely on.
void ListFilesTest::imageBytesAreQtsCompactForm() {
  // Up to 2^53 a double holds every whole number; 2^53 + 1 is the first it cannot. The values
  // around that limit show that the writer's digits agree with Qt's on both sides of it.
  const qint64 exact = qint64(1) << 53;
  const QList<qint64> numbers{0, -1, 1800000000, exact, -exact, exact + 1, -exact - 1,
                              std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
  // JSON does not allow characters below 0x20 to stand bare in a string, so the whole range is
  // tried for its escapes.
  QString controls;
  for (ushort c = 0; c < 0x20; ++c) controls += QChar(c);
  // The last two texts hold half of a surrogate pair, which has no valid UTF-8 form. The writer
  // has to treat them as Qt does.
  const QStringList texts{QString(), QStringLiteral(" !#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}~"),
                          QStringLiteral("say \"hi\" \\ there"), controls, QString(QChar(0x7f)),
                          QStringLiteral("Zürich 東京 😀"), QString(QChar(0xD800)) + QStringLiteral("x"),
                          QStringLiteral("x") + QChar(0xDC00)};
  LineList owner;
  // The longer list sets the number of lines, and the shorter one starts over: with nine numbers
  // and eight texts the last line takes the first text again.
  for (int i = 0; i < std::max(numbers.size(), texts.size()); ++i) {
    const LinePtr line = makeLine();
    const qint64 number = numbers.value(i % numbers.size());
    const QString text = texts.value(i % texts.size());
    // The cast keeps what fits into 32 bits, so 2^53 becomes 0 here while the bind time below
    // carries it whole.
    line->setId(int(number));
    line->setBindPort(i);
    line->setProxyStatus(-i);
    line->setDuration(uint(number));
    line->setBindTime(number);
    line->setExpireTime(numbers.value((i + 1) % numbers.size()));
    line->setOfflineTime(number / 3);
    line->setOnLine(i % 2 == 0);
    line->setIsFromOtherDevice(i % 3 == 0);
    line->setCanReplace(i % 2 == 1);
    // Every text field gets the same text, so a key written without escaping shows up whichever it
    // is. The list works because all these setters have the same signature.
    for (auto set : {&ProxyServerInfo::setProxyIp, &ProxyServerInfo::setCountry, &ProxyServerInfo::setCity,
                     &ProxyServerInfo::setZip, &ProxyServerInfo::setIsp, &ProxyServerInfo::setIso,
                     &ProxyServerInfo::setSn, &ProxyServerInfo::setState, &ProxyServerInfo::setSessionId,
                     &ProxyServerInfo::setProxyServerRegion, &ProxyServerInfo::setPlanType,
                     &ProxyServerInfo::setIspRegion, &ProxyServerInfo::setRemark, &ProxyServerInfo::setBindType,
                     &ProxyServerInfo::setIspType, &ProxyServerInfo::setTargetUrl})
      (line.data()->*set)(text);
    line->setIp(QStringLiteral("10.0.0.%1").arg(i));
    owner.append(line);
  }
  // No line, one line and several: the bare brackets, an element without a comma, and elements
  // with commas between them.
  for (int count : {0, 1, owner.size()}) {
    const QList<QObject*> lines = owner.view().mid(0, count);
    QJsonArray array;
    for (QObject* object : lines) array.append(lineObject(*qobject_cast<ProxyServerInfo*>(object)));
    const QByteArray qts = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // The writer enciphered the text's UTF-16 form, whose UTF-8 is what went into the cipher.
    QCOMPARE(listFileImage(lines, false).json, QString::fromUtf8(qts).toUtf8());
  }
}

void ListFilesTest::saveEnciphersWholeFiles() {
  const PayloadCipher cipher = mainCipher();
  LineList list;
  LinePtr line = makeLine();
  line->setIp(QStringLiteral("5.6.7.8"));
  line->setRemark(QStringLiteral("Zürich 東京"));
  list.append(line);
  const QString file = path(QStringLiteral("bob_todayList.json"));
  QVERIFY(saveListFile(list.view(), file, false, false, cipher));
  const QByteArray first = readAll(file);
  QVERIFY(saveListFile(list.view(), file, false, false, cipher));
  const QByteArray second = readAll(file);
  // Enciphering the same list twice gives different bytes, so whether a file has changed can be
  // told only from its deciphered text.
  QVERIFY(first != second);
  QCOMPARE(cipher.decrypt(first), cipher.decrypt(second));
  QCOMPARE(cipher.decrypt(first), listFileImage(list.view(), false).json);
  QCOMPARE(modeOf(file), 0600u);
  // The old file is opened to others so that the next save shows whether a new file takes over the
  // mode of the one it replaces. It must not.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  QVERIFY(saveListFile(list.view(), file, false, false, cipher));
  QCOMPARE(modeOf(file), 0600u);  // also when the former file was readable by others
  // QTemporaryDir makes its folder for the owner only, and saving into it must not loosen that.
  QCOMPARE(modeOf(dir_.path()), 0700u);
  // An empty list still writes a file, holding an empty array, so emptying a list replaces what
  // was stored instead of leaving the old lines.
  QVERIFY(saveListFile({}, path(QStringLiteral("empty.json")), true, false, cipher));
  QCOMPARE(cipher.decrypt(readAll(path(QStringLiteral("empty.json")))), QByteArray("[]"));

  const QString missing = path(QStringLiteral("missing/_todayList.json"));
  // The writer reports failure when the folder is missing and does not create it.
  QVERIFY(!saveListFile(list.view(), missing, false, false, cipher));
  QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
}

// A list long enough to be made and enciphered in parts on several threads, with repeated IPs
// and texts beyond ASCII here and there: the file holds Qt's compact form of the whole.
void ListFilesTest::largeListIsTheTextOfTheWhole() {
  const PayloadCipher cipher = mainCipher();
  LineList list;
  QJsonArray kept;
  for (int i = 0; i < 10000; ++i) {
    const LinePtr line = makeLine();
    line->setId(i);
    line->setIp(QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg(i >> 8 & 255).arg(i % 17 == 5 ? 0 : i & 255));
    line->setBindTime(kNow - i);
    // Lengths that fall on the cipher's blocks anywhere.
    line->setCity(i % 101 == 0 ? QStringLiteral("São Paulo") : QString(i % 13, QLatin1Char('c')));
    // Over 200 characters in each line bring the text past the size checked at the end.
    line->setSn(QString(200 + i % 9, QLatin1Char('s')));
    line->setRemark(i % 997 == 0 ? QStringLiteral("say \"hi\"") : QString());
    list.append(line);
  }
  QSet<QString> seen;
  // The expected array is built without the writer: the first line of each IP in list order,
  // turned into JSON by Qt.
  for (const LinePtr& line : list)
    if (!seen.contains(line->getIp())) {
      seen.insert(line->getIp());
      kept.append(lineObject(*line));
    }
  // Guards the data: without any repeat the test would say nothing about repeats found across
  // parts.
  QVERIFY(kept.size() < list.size());
  const QString file = path(QStringLiteral("big_todayList.json"));
  QVERIFY(saveListFile(list.view(), file, false, false, cipher));
  const QByteArray qts = QJsonDocument(kept).toJson(QJsonDocument::Compact);
  // Guards the size: a shorter text might be made in one piece, and joining the parts would go
  // untested.
  QVERIFY(qts.size() > 4 * 1024 * 1024);
  QCOMPARE(cipher.decrypt(readAll(file)), QString::fromUtf8(qts).toUtf8());
}

void ListFilesTest::independentReaderDeciphersTheFile() {
  const PayloadCipher cipher = mainCipher();
  LineList list;
  for (const char* ip : {"9.9.9.9", "8.8.8.8"}) {
    LinePtr line = makeLine();
    line->setIp(QString::fromLatin1(ip));
    line->setCity(QStringLiteral("São Paulo"));
    list.append(line);
  }
  const QString file = path(QStringLiteral("py_favouriteList.json"));
  QVERIFY(saveListFile(list.view(), file, false, false, cipher));
  QProcess python;
  // Python deciphers the file with the text_cipher module from the folder in ORV_FAKES_DIR, which
  // has to be set. After -c the arguments start at argv[1]: folder, file, key. Writing and reading
  // with the same C++ class could hide an error made on both sides.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import text_cipher;"
                               "sys.stdout.buffer.write(text_cipher.md_decode(open(sys.argv[2]).read(), sys.argv[3]))"),
                qEnvironmentVariable("ORV_FAKES_DIR"), file, QString::fromLatin1(kKey)});
  // This is false both when Python cannot be started and when it takes longer than 20 seconds; an
  // exception in the script shows in the exit code.
  QVERIFY(python.waitForFinished(20000));
  QCOMPARE(python.exitCode(), 0);
  // The script writes bytes to stdout.buffer, so no output encoding can alter the UTF-8 of the
  // city before it is parsed.
  const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  QCOMPARE(array.size(), 2);
  QCOMPARE(array.at(0).toObject(), lineObject(*list.at(0)));
  QCOMPARE(array.at(1).toObject(), lineObject(*list.at(1)));
}

namespace {

// A Qt message handler is a plain function without captures, so the lines it gathers have to live
// outside the test.
QList<QPair<QtMsgType, QString>> loggedLines;

void keepLogLine(QtMsgType type, const QMessageLogContext&, const QString& text) {
  loggedLines.append({type, text});
}

}  // namespace

// The unlimited and residential writers say whether each line carries its plan key, as an error
// when it lacks one; the key itself never reaches the log, and an empty one is written as "".
void ListFilesTest::planKeyPresenceIsOnlyLogged() {
  const PayloadCipher cipher = mainCipher();
  LineList list;
  for (const char* key : {"", "plan-key-91"}) {
    LinePtr line = makeLine();
    line->setIp(QStringLiteral("10.0.0.%1").arg(list.size() + 1));
    line->setPlanType(QString::fromLatin1(key));
    list.append(line);
  }
  const QString file = path(QStringLiteral("plan_todayUnlimitList.json"));
  for (bool checkUnlimit : {true, false}) {
    loggedLines.clear();
    // The handler is in place for the save alone and put back before the first check: a failing
    // QVERIFY returns at once and would leave it installed for the tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    const bool saved = saveListFile(list.view(), file, checkUnlimit, false, cipher);
    qInstallMessageHandler(previous);
    QVERIFY(saved);
    QStringList planLines;
    for (const auto& [type, text] : qAsConst(loggedLines)) {
      QVERIFY2(!text.contains(QLatin1String("plan-key-91")), qPrintable(text));
      if (!text.contains(QLatin1String("plan_type_key"))) continue;
      planLines << text;
      // The line without a key has to be logged as a warning, the one with a key as a debug
      // message.
      QCOMPARE(type, text.contains(QLatin1String("10.0.0.1")) ? QtWarningMsg : QtDebugMsg);
    }
    // Without the check nothing is said about plan keys, yet the file's content, compared below
    // for both cases, is the same.
    QCOMPARE(planLines.size(), checkUnlimit ? 2 : 0);
    const QJsonArray array = QJsonDocument::fromJson(cipher.decrypt(readAll(file))).array();
    QCOMPARE(array.at(0).toObject().value("plan_type_key"), QJsonValue(QString()));
    QCOMPARE(array.at(1).toObject().value("plan_type_key").toString(), QStringLiteral("plan-key-91"));
  }
}

void ListFilesTest::failedWriteKeepsTheOldFile() {
  const QString file = path(QStringLiteral("limited.json"));
  writeRaw(file, "old content");
  QString error;
  // These 100 bytes are longer than the limit set below, so a write that cut into the old file
  // could not pass for the old content.
  QVERIFY(writeWholeFile(file, QByteArray("x").repeated(100), &error));
  const QByteArray before = readAll(file);

  // A full disk, as far as this process can tell: writes beyond 64 bytes fail.
  rlimit saved{};
  QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit
  // return an error, which is what the writer has to cope with.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; a process without privileges may raise it again up to the hard
  // limit, which stays as it was.
  small.rlim_cur = 64;
  QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = writeWholeFile(file, QByteArray("y").repeated(4096), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  // The checks wait until the limit and the handler are restored, since one that fails returns at
  // once and would leave later tests unable to write more than 64 bytes.
  QVERIFY(!written);
  QVERIFY(!error.isEmpty());
  QCOMPARE(readAll(file), before);
  // The pattern and the Hidden filter also catch a half-written companion file, so the failed
  // write has to clean up after itself.
  QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("limited.json*")}, QDir::Files | QDir::Hidden),
           QStringList{QStringLiteral("limited.json")});
}

void ListFilesTest::conversions() {
  QCOMPARE(jsonInt32(QJsonValue(2147483647.0)), 2147483647);
  QCOMPARE(jsonInt32(QJsonValue(-2147483648.0)), int(-2147483648LL));
  // One past the largest int gives 0, not the nearest value that fits. The same holds for a
  // fraction, which is not rounded, and for a number given as text, which is not parsed.
  QCOMPARE(jsonInt32(QJsonValue(2147483648.0)), 0);
  QCOMPARE(jsonInt32(QJsonValue(1.5)), 0);
  QCOMPARE(jsonInt32(QJsonValue(QStringLiteral("7"))), 0);
  QCOMPARE(jsonInt32(QJsonValue(true)), 0);
  QCOMPARE(jsonInt32(QJsonValue()), 0);
  QCOMPARE(jsonWholeNumber(QJsonValue(8589934592.0)), qint64(8589934592));
  QCOMPARE(jsonWholeNumber(QJsonValue(-5.0)), qint64(-5));
  QCOMPARE(jsonWholeNumber(QJsonValue(0.25)), qint64(0));
  QCOMPARE(jsonWholeNumber(QJsonValue(1e300)), qint64(0));
  // Nothing is converted between types: a number is not turned into text, and below, 1 is not
  // taken for true.
  QCOMPARE(jsonText(QJsonValue(5)), QString());
  QCOMPARE(jsonText(QJsonValue(QStringLiteral("t"))), QStringLiteral("t"));
  QCOMPARE(jsonFlag(QJsonValue(1)), false);
  QCOMPARE(jsonFlag(QJsonValue(true)), true);
}

void ListFilesTest::readers_data() {
  QTest::addColumn<ListKind>("kind");
  QTest::addColumn<QJsonArray>("elements");
  QTest::addColumn<QStringList>("lines");  // "ip:bindPort" in list order
  QTest::addColumn<QStringList>("marks");  // "port=kind"
  const QJsonObject unlimited{{"plan_type_key", "k"}};
  // Half a day (43200 s) takes the port from b but keeps the line; a full day drops c. A bind time
  // in the future (d) counts as young. Port 60000 is outside the table, so e keeps its port but
  // marks nothing. Newest first gives d, e, a, b.
  QTest::newRow("today ages")
      << ListKind::today
      << QJsonArray{element("a", 43199, 50001), element("b", 43200, 50002), element("c", 86400, 50003),
                    element("d", -50, 50004), element("e", 10, 60000)}
      << QStringList{"d:50004", "e:60000", "a:50001", "b:0"} << QStringList{"50001=SOCKS5", "50004=SOCKS5"};
  QTest::newRow("today order: time, port, then replaceable")
      << ListKind::today
      << QJsonArray{element("a", 100, 50001), element("b", 100, 50009), element("c", 5, 50002)}
      << QStringList{"c:50002", "b:50009", "a:50001"}
      << QStringList{"50001=SOCKS5", "50002=SOCKS5", "50009=SOCKS5"};
  QTest::newRow("today drops a non-object") << ListKind::today << QJsonArray{7, element("a", 1, 0)}
                                            << QStringList{"a:0"} << QStringList{};
  // Here a line is dropped where the plain today list would keep it: b has no port, c has one
  // outside the table and d is exactly a day old.
  QTest::newRow("unlimited: port in table and young")
      << ListKind::todayUnlimit
      << QJsonArray{element("a", 86399, 50010, unlimited), element("b", 10, 0, unlimited),
                    element("c", 10, 60000, unlimited), element("d", 86400, 50011, unlimited)}
      << QStringList{"a:50010"} << QStringList{"50010=S5Unlimited"};
  QTest::newRow("residential today")
      << ListKind::todayResid << QJsonArray{element("a", 86399, 50010), element("b", 86400, 50011)}
      << QStringList{"a:50010"} << QStringList{"50010=S5Resid"};
  // The 5 is no object but still becomes a line, empty and numbered by its position 3, which puts
  // it between ids 4 and 2. At 43200 s b loses only its mark; unlike in the today list its port
  // number stays.
  QTest::newRow("favourites: any age, by id")
      << ListKind::favourite
      << QJsonArray{element("a", 43199, 50020, {{"id", 1}}), element("b", 43200, 50021, {{"id", 4}}),
                    element("c", 900000, 0, {{"id", 2}}), 5}
      << QStringList{"b:50021", ":0", "c:0", "a:50020"} << QStringList{"50020=SOCKS5"};
  // Without an id the position counts, so b (1) precedes a (0). The mark goes at a full day here,
  // not at half a day.
  QTest::newRow("unlimited favourites")
      << ListKind::favouriteUnlimit
      << QJsonArray{element("a", 86399, 50020), element("b", 86400, 50021)}
      << QStringList{"b:50021", "a:50020"} << QStringList{"50020=S5Unlimited"};
  QTest::newRow("residential favourites")
      << ListKind::favouriteResid << QJsonArray{element("a", 86399, 50020), element("b", 86400, 50021)}
      << QStringList{"b:50021", "a:50020"} << QStringList{"50020=S5Resid"};
  // One second decides at three days (259200 s): b stays and a goes. The older b still precedes c,
  // so this list is not sorted by time.
  QTest::newRow("check list: three days, file order, no marks")
      << ListKind::checkProxy
      << QJsonArray{element("b", 259199, 50030), element("a", 259200, 50031), element("c", 0, 50032)}
      << QStringList{"b:50030", "c:50032"} << QStringList{};
  // The expiry decides here. a expires at its own bind time and is dropped; b expires a second
  // after it and is kept, but that is long before kNow, so its port is not marked. c is still
  // running and marks its port; id 5 goes before id 1.
  QTest::newRow("static ISP")
      << ListKind::todayIsp
      << QJsonArray{QJsonObject{{"ip", "a"}, {"bindTime", 100}, {"expire_time", 100}, {"bindPort", 50040}, {"id", 9}},
                    QJsonObject{{"ip", "b"}, {"bindTime", 0}, {"expire_time", 1}, {"bindPort", 50041}, {"id", 1}},
                    element("c", 10, 50042, {{"expire_time", kNow + 100}, {"id", 5}})}
      << QStringList{"c:50042", "b:50041"} << QStringList{"50042=ISP"};
  // A line that expires at this very second still counts as running.
  QTest::newRow("static DC")
      << ListKind::todayDc << QJsonArray{element("c", 10, 50042, {{"expire_time", kNow}})}
      << QStringList{"c:50042"} << QStringList{"50042=DC"};
}

void ListFilesTest::readers() {
  QFETCH(ListKind, kind);
  QFETCH(QJsonArray, elements);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, marks);
  const PayloadCipher cipher = mainCipher();
  const QString file = path(QStringLiteral("reader.json"));
  // The file is made from the row's array and not by saveListFile, so it can hold elements the
  // writer would never produce, such as bare numbers, and the reader is tested on its own.
  writeRaw(file, cipher.encrypt(QJsonDocument(elements).toJson(QJsonDocument::Compact)));
  // A new table for each row, so marks from an earlier row cannot make this one pass.
  PortTable ports;
  LineList list;
  const ReadOutcome outcome = readListFile(file, kind, list, ReadContext{cipher, kNow, ports.entries, {}});
  QVERIFY(outcome.opened && outcome.hadArray);
  QCOMPARE(linesOf(list), lines);
  QCOMPARE(ports.marks(), marks);
  // The file has no ping; the reader draws one for every line it makes.
  for (const LinePtr& line : list) QVERIFY(line->getPing() >= 20 && line->getPing() <= 99);
  for (const QString& mark : marks) {
    const PortInfo* entry = ports.at(mark.section(QLatin1Char('='), 0, 0).toInt());
    const LinePtr held = entry->heldLine();
    // The port has to hold the very object that is in the list, so that a change to the line shows
    // in both places.
    QVERIFY(list.indexOf(held.data()) >= 0);
    QCOMPARE(held->getBindPort(), entry->getPort());
    QCOMPARE(entry->getOperateTime(), uint(held->getBindTime()));
  }
}

void ListFilesTest::readerRoundTripsTheWriter() {
  const PayloadCipher cipher = mainCipher();
  LineList written;
  LinePtr line = makeLine();
  line->setId(-3);
  line->setIp(QStringLiteral("7.7.7.7"));
  line->setProxyIp(QStringLiteral("enc-server"));
  line->setSn(QStringLiteral("enc-sn"));
  line->setCountry(QStringLiteral("Ísland"));
  // 2^32 becomes 0 when cut to 32 bits, so a bind time that comes back whole has been through
  // 64-bit numbers in the writer and the reader.
  line->setBindTime(qint64(1) << 32);
  line->setExpireTime((qint64(1) << 32) + 2592000);
  line->setDuration(2147483648u);
  line->setIspRegion(QStringLiteral("us"));
  line->setIspType(QStringLiteral("native_isp"));
  line->setProxyServerRegion(QStringLiteral("not read by the ISP reader"));
  line->setCanReplace(true);
  line->setIsFromOtherDevice(true);
  written.append(line);
  const QString file = path(QStringLiteral("round_todayISPList.json"));
  QVERIFY(saveListFile(written.view(), file, false, false, cipher));

  PortTable ports;
  LineList read;
  // The present is set to the line's own bind time, 2592000 seconds before its expiry, so the
  // reader takes it as running.
  ReadContext context{cipher, qint64(1) << 32, ports.entries, {}};
  // The file keeps the key, and the reader puts the name this function returns into the line. A
  // key without a name comes back unchanged.
  context.ispTypeName = [](const QString& key) {
    return key == QLatin1String("native_isp") ? QStringLiteral("Native ISP") : key;
  };
  QVERIFY(readListFile(file, ListKind::todayIsp, read, context).hadArray);
  QCOMPARE(read.size(), 1);
  const ProxyServerInfo& back = *read.at(0);
  QCOMPARE(back.getId(), -3);
  QCOMPARE(back.getProxyIp(), QStringLiteral("enc-server"));
  QCOMPARE(back.getCountry(), QStringLiteral("Ísland"));
  QCOMPARE(back.getBindTime(), qint64(1) << 32);
  QCOMPARE(back.getExpireTime(), (qint64(1) << 32) + 2592000);
  QCOMPARE(back.getDuration(), 2147483648u);
  QCOMPARE(back.getIspType(), QStringLiteral("Native ISP"));
  QCOMPARE(back.getProxyServerRegion(), QString());  // not one of this reader's keys
  // Both flags are true in the file, but this reader takes only isFromOtherDevice and leaves
  // can_replace at its default.
  QVERIFY(!back.getCanReplace() && back.getIsFromOtherDevice());
}

void ListFilesTest::readerContentForms() {
  const PayloadCipher cipher = mainCipher();
  PortTable ports;
  const ReadContext context{cipher, kNow, ports.entries, {}};
  const QString file = path(QStringLiteral("forms.json"));
  // The file is rewritten for each call, but the list is the caller's and is not cleared here:
  // what it holds before and after shows whether the reader adds, empties or sorts.
  const auto readAs = [&](ListKind kind, const QByteArray& raw, LineList& list) {
    writeRaw(file, raw);
    return readListFile(file, kind, list, context);
  };
  const auto ids = [](const LineList& list) {
    QList<int> ids;
    for (const LinePtr& line : list) ids << line->getId();
    return ids;
  };

  // id: position when missing, 0 when not a number.
  LineList favourites;
  QVERIFY(readAs(ListKind::favourite,
                 cipher.encrypt(QByteArray(R"([{"ip":"a"},{"ip":"b","id":"5"},{"ip":"c"},{"ip":"d","id":-1}])")),
                 favourites)
              .hadArray);
  // By position a is 0 and c is 2; b has its id as text and gets 0; d keeps -1. The larger id goes
  // first.
  QCOMPARE(ids(favourites), (QList<int>{2, 0, 0, -1}));

  // Plain texts that hold "lineInfo": a bare array, the array under the key, anything else.
  LineList plain;
  QVERIFY(readAs(ListKind::favourite, R"([{"ip":"p","remarks":"lineInfo"}])", plain).hadArray);
  QVERIFY(readAs(ListKind::favourite, R"({"lineInfo":[{"ip":"q"}]})", plain).hadArray);
  QVERIFY(!readAs(ListKind::favourite, R"({"lineInfo":3})", plain).hadArray);
  // One line from each of the first two texts; the third, without an array, neither adds to the
  // list nor empties it.
  QCOMPARE(plain.size(), 2);

  // An object, an undecipherable text, an empty file: opened, no lines; the check list emptied,
  // the unlimited list still put into its order.
  LineList check;
  // The list starts with a line in it, so the emptying further down can be seen.
  check.append(makeLine());
  const ReadOutcome object = readAs(ListKind::checkProxy, cipher.encrypt(QByteArray(R"({"ip":"x"})")), check);
  QVERIFY(object.opened && !object.hadArray);
  QVERIFY(check.isEmpty());
  LineList unlimited;
  for (int id : {1, 3, 2}) {
    LinePtr line = makeLine();
    line->setId(id);
    unlimited.append(line);
  }
  // A text that cannot be deciphered still counts as opened; the lines already in the list stay
  // and are sorted by id, from 1, 3, 2 to 3, 2, 1.
  QVERIFY(readAs(ListKind::todayUnlimit, "garbage that is no cipher text", unlimited).opened);
  QCOMPARE(ids(unlimited), (QList<int>{3, 2, 1}));
  LineList isp;
  for (int id : {1, 3}) {
    LinePtr line = makeLine();
    line->setId(id);
    isp.append(line);
  }
  QVERIFY(!readAs(ListKind::todayIsp, "", isp).hadArray);
  QCOMPARE(ids(isp), (QList<int>{1, 3}));  // no array, no sort

  // A missing file: not opened, the check list left as it was.
  check.append(makeLine());
  const ReadOutcome missing = readListFile(path(QStringLiteral("none.json")), ListKind::checkProxy, check, context);
  QVERIFY(!missing.opened);
  QCOMPARE(check.size(), 1);
}

void ListFilesTest::pingIsOneDrawPerElement() {
  const PayloadCipher cipher = mainCipher();
  PortTable ports;
  QJsonArray elements;
  // 100000 s is more than a day and less than three, so the same file gives 40 lines as a check
  // list and 20 as a today list.
  for (int i = 0; i < 40; ++i) elements << element("x", i % 2 == 0 ? 10 : 100000, 0);  // odd ones dropped
  const QString file = path(QStringLiteral("ping.json"));
  writeRaw(file, cipher.encrypt(QJsonDocument(elements).toJson(QJsonDocument::Compact)));
  LineList list;
  readListFile(file, ListKind::checkProxy, list, ReadContext{cipher, kNow, ports.entries, {}});
  QCOMPARE(list.size(), 40);  // all younger than three days
  LineList today;
  readListFile(file, ListKind::today, today, ReadContext{cipher, kNow, ports.entries, {}});
  QCOMPARE(today.size(), 20);
  // Seeded with the same moment, this generator repeats the reader's draws. Draws 0, 2, 4 and so
  // on have to match, so the reader must also draw for elements it then drops; otherwise every
  // later ping would shift.
  PingDraw expected(kNow);
  QList<int> kept;
  for (int i = 0; i < 40; ++i) {
    const int ping = expected.next();
    if (i % 2 == 0) kept << ping;
  }
  QList<int> actual;
  for (const LinePtr& line : today) actual << line->getPing();  // equal bind times and ports: file order not kept
  std::sort(kept.begin(), kept.end());
  std::sort(actual.begin(), actual.end());
  QCOMPARE(actual, kept);
}

void ListFilesTest::favouriteOfATodayLineIsThatLine() {
  const PayloadCipher cipher = mainCipher();
  PortTable ports;
  const QString todayFile = path(QStringLiteral("share_todayList.json"));
  const QString favouriteFile = path(QStringLiteral("share_favouriteList.json"));
  writeRaw(todayFile, cipher.encrypt(QJsonDocument(QJsonArray{element("1.2.3.4", 60, 50050, {{"remarks", "today"}})})
                                         .toJson(QJsonDocument::Compact)));
  writeRaw(favouriteFile,
           cipher.encrypt(QJsonDocument(QJsonArray{element("1.2.3.4", 60, 50050, {{"remarks", "mine"}, {"id", 4}}),
                                                   element("5.5.5.5", 60, 50051)})
                              .toJson(QJsonDocument::Compact)));
  LineList today, favourites;
  readListFile(todayFile, ListKind::today, today, ReadContext{cipher, kNow, ports.entries, {}});
  ReadContext context{cipher, kNow, ports.entries, {}};
  // The today list has to be read first and stay alive during the second read, as the context only
  // points to it.
  context.shareWith = &today;
  readListFile(favouriteFile, ListKind::favourite, favourites, context);
  QCOMPARE(favourites.size(), 2);
  LinePtr shared = favourites.firstWithIp(QStringLiteral("1.2.3.4"));
  QCOMPARE(shared, today.at(0));
  // The favourite's values are written into the shared line, so the today list shows the remark
  // "mine" from now on as well.
  QCOMPARE(shared->getRemark(), QStringLiteral("mine"));
  QCOMPARE(ports.at(50050)->heldLine(), shared);
  QCOMPARE(ports.at(50051)->heldLine(), favourites.firstWithIp(QStringLiteral("5.5.5.5")));

  // Emptying both lists leaves the lines alive while their ports hold them.
  QPointer<ProxyServerInfo> watched = shared.data();
  // This local pointer is a holder too; kept, it would hide whether the port alone keeps the line
  // alive.
  shared.reset();
  today.clear();
  favourites.clear();
  // A release waits for the event loop, so the pending deletions are run before looking: only then
  // does a living line prove that the port holds it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(watched);
  ports.at(50050)->setLineInfo(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!watched);
}

void ListFilesTest::legacyFiles_data() {
  QTest::addColumn<QString>("storedUser");
  QTest::addColumn<bool>("ownFileExists");
  QTest::addColumn<bool>("adopted");
  QTest::newRow("stored account") << "bob" << false << true;
  QTest::newRow("own file exists") << "bob" << true << false;
  QTest::newRow("no stored account") << "" << false << false;
  // Joined to a file name this account would point into the parent folder, so the old file is read
  // but stays where it is. The last check of the test looks for a file written out there.
  QTest::newRow("name unfit for a file") << "../bob" << false << false;
}

void ListFilesTest::legacyFiles() {
  QFETCH(QString, storedUser);
  QFETCH(bool, ownFileExists);
  QFETCH(bool, adopted);
  const PayloadCipher cipher = mainCipher();
  // A folder for each row, because the old list has a fixed name without a user in it and one row
  // removes it.
  QTemporaryDir folder;
  const QString legacy = folder.filePath(QStringLiteral("favouriteList.json"));
  const QString own = folder.filePath(QStringLiteral("bob_favouriteList.json"));
  const QByteArray legacyBytes = cipher.encrypt(
      QJsonDocument(QJsonArray{element("a", 10, 0, {{"id", 7}}), element("b", 10, 0, {{"id", 9}}),
                               element("c", 10, 0, {{"id", 8}})})
          .toJson(QJsonDocument::Compact));
  writeRaw(legacy, legacyBytes);
  // These bytes are no cipher text, so if the user's file were read or rewritten instead of left
  // alone, it would show.
  if (ownFileExists) writeRaw(own, "the user's own");
  PortTable ports;
  LineList list;
  const LegacyOutcome outcome =
      adoptLegacyListFile(folder.path(), ListKind::favourite, storedUser, list, ReadContext{cipher, kNow, ports.entries, {}});
  // The lines are taken into the list in every row; only the move to the user's own file depends
  // on the account.
  QVERIFY(outcome.read);
  QCOMPARE(outcome.adopted, adopted);
  QStringList renumbered;
  for (const LinePtr& line : list) renumbered << line->getIp() + QString::number(line->getId());
  // Ids 9, 8 and 7 put b, c and a in this order, and the three lines are then numbered from -3 up
  // to -1.
  QCOMPARE(renumbered, (QStringList{"b-3", "c-2", "a-1"}));  // by id first, then -N..-1
  // The old file goes only once its lines have a new home; in the other rows it has to stay, byte
  // for byte.
  QCOMPARE(QFileInfo::exists(legacy), !adopted);
  if (!adopted) QCOMPARE(readAll(legacy), legacyBytes);
  if (ownFileExists) QCOMPARE(readAll(own), QByteArray("the user's own"));
  if (adopted) {
    LineList back;
    readListFile(own, ListKind::favourite, back, ReadContext{cipher, kNow, ports.entries, {}});
    QCOMPARE(back.size(), 3);
    // Reading sorts by the new numbers, larger first, so a with -1 now leads and the order is the
    // reverse of the list just adopted.
    QCOMPARE(back.at(0)->getIp(), QStringLiteral("a"));  // -1 is the largest id
  }
  QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("../bob_favouriteList.json"))));
}

ORV_QTEST_MAIN(ListFilesTest)
#include "ListFilesTest.moc"
