// The dispatcher's order: a long answer parsed on the answer worker holds back what arrives after
// it (answers, failures, a blocking request's answer), whole or in the pieces a reply took it in;
// the reply's marks still steer a held-back answer, and the lines the worker makes are those the
// GUI thread would have made. Service hosts
// are closed loopback ports, as in the dispatcher's own test.
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <climits>
#include <functional>
#include <memory>

#include "FakeEngine.h"
#include "features/BindingFixture.h"
#include "NamedReply.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"
#include "controller/logic/listfiles.h"
#include "controller/replybody.h"

namespace {

constexpr qint64 kNow = 1700000000;
// Answers from this size go to the worker here; the short ones below stay well under it.
constexpr int kWorkerFrom = 2000;

// What the controller tells the pages and the log lines of interest, in the order they came.
class Events {
 public:
  explicit Events(Controller* c) {
    const auto record = [this](const char* name) {
      return [this, name](bool ok, const QString& text) {
        seen << QStringLiteral("%1(%2, %3)").arg(name, ok ? "true" : "false", text);
      };
    };
    QObject::connect(c, &Controller::getLineListStatus, &context_, record("getLineListStatus"));
    QObject::connect(c, &Controller::getTodayListStatus, &context_, record("getTodayListStatus"));
    QObject::connect(c, &Controller::getWhiteIPListStatus, &context_,
                     record("getWhiteIPListStatus"));
    QObject::connect(c, &Controller::getLineListTimeout, &context_,
                     [this] { seen << QStringLiteral("getLineListTimeout()"); });
    instance_ = this;
    previous_ = qInstallMessageHandler(&Events::log);
  }
  ~Events() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  QStringList seen;

 private:
  static void log(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (instance_ != nullptr && text.contains(QLatin1String("dealGetClientSourceImg err")))
      instance_->seen << QStringLiteral("log(dealGetClientSourceImg err)");
  }
  static Events* instance_;
  QtMessageHandler previous_;
  QObject context_;
};
Events* Events::instance_ = nullptr;

}  // namespace

class AnswerQueueTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  Controller* c = nullptr;

  QString lineListName() const {
    return c->addresses.webDomain4Line + c->addresses.lineListRoute + "|";
  }
  QString todayName() const { return c->addresses.webDomain + c->addresses.todayListRoute + "|0"; }
  QString favouritesName() const {
    return c->addresses.webDomain + c->addresses.favouriteInfoRoute + "|";
  }
  QString allowListName() const { return c->addresses.whiteListUrl + "|"; }

  QJsonObject entry(int i, qint64 age = 100, bool own = true) const {
    const QString sn = QStringLiteral("sn-%1").arg(i);
    QJsonObject made{{"ip", QStringLiteral("10.0.0.%1").arg(i)},
                     {"sn", c->files.payloadCipher.encrypt(sn)},
                     {"session_id", own ? lineSessionId(sn, c->identity.uuid) : QStringLiteral("x")},
                     {"bind_time", double(kNow - age)},
                     {"offline_time", double(kNow - 50)},
                     {"country", "United States"},
                     {"server", c->files.payloadCipher.encrypt(QStringLiteral("198.51.100.7:2000"))},
                     {"status", i % 3 == 0 ? "Offline" : "Online"},
                     {"remarks", QStringLiteral("r%1").arg(i)}};
    if (i % 4 != 0) made.insert("server_region", "us");
    return made;
  }
  // An answer of count entries under key, some of them of another device or bound long ago.
  QByteArray answerOf(const char* key, int count) const {
    QJsonArray entries;
    for (int i = 1; i <= count; ++i)
      entries.append(entry(i, i % 5 == 0 ? 90000 : 100 + i, i % 6 != 0));
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"}, {QLatin1String(key), entries}})
        .toJson(QJsonDocument::Compact);
  }
  QByteArray largeLineList() const { return answerOf("data", 40); }

  void dispatch(const QString& name, const QByteArray& body,
                const std::function<void(QNetworkReply&)>& mark = {}) {
    NamedReply reply(name);
    if (mark) mark(reply);
    c->dealJsonData(&reply, body);
  }
  // The body as a reply takes it in, in pieces of uneven length.
  void dispatchInPieces(const QString& name, const QByteArray& body) {
    NamedReply reply(name);
    QByteArrayList pieces;
    for (int at = 0, length = 1; at < body.size(); at += length, length = length * 3 + 7)
      pieces << body.mid(at, length);
    QVERIFY(pieces.size() > 2);
    c->queueAnswerParts(&reply, pieces);
  }
  void fail(const QString& name) {
    NamedReply reply(name);
    c->queueFailure(&reply, name);
  }

  // The lists an answer may change, as their files would hold them, with the pings (which the
  // files leave out).
  QByteArray listsImage() const {
    QByteArray image;
    for (const LineList* list : {&c->lists.proxyServerInfoList, &c->lists.proxyTodayServerInfoList,
                                 &c->lists.proxyFavouriteInfoList}) {
      image += listFileImage(list->view(), true).json + '\n';
      for (const LinePtr& line : *list) image += QByteArray::number(line->getPing()) + ',';
      image += '\n';
    }
    return image;
  }
  // A today list with a line the answers list and one they do not; favourites alike.
  void seedLists() {
    emptyLists();
    for (const char* ip : {"10.0.0.2", "10.0.0.99"}) {
      const LinePtr line = makeLine();
      line->setIp(QString::fromLatin1(ip));
      line->setBindTime(kNow - 5000);
      c->lists.proxyTodayServerInfoList.append(line);
    }
    for (const char* ip : {"10.0.0.3", "10.0.0.2", "10.0.0.98"}) {
      const LinePtr line = makeLine();
      line->setIp(QString::fromLatin1(ip));
      c->lists.proxyFavouriteInfoList.append(line);
    }
  }
  void emptyLists() {
    c->lists.proxyServerInfoList.clear();
    c->lists.proxyTodayServerInfoList.clear();
    c->lists.proxyFavouriteInfoList.clear();
  }

 private slots:
  void initTestCase() {
    c = Controller::getInstance();
    c->timers.clock = [] { return kNow; };
    c->identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    c->files.cacheFilePath = dir.path();
    UserInfo::getInstance()->userName = QStringLiteral("alice");
    UserInfo::getInstance()->expireUTC = uint(kNow + 86400);
    c->addresses.localApiBase = QStringLiteral("http://127.0.9.6:9");
  }
  void init() {
    c->answers.workerFromBytes = kWorkerFrom;
    c->requests.waitSetPortChan = 0;
    c->serviceLines.lineListTaken = 0;
    emptyLists();
  }
  // The list files an answer queued are written before the next case, and before the test's
  // folder goes.
  void cleanup() {
    QTRY_VERIFY(c->answersIdle());
    QVERIFY(c->files.listWriter->waitIdle(10000));
  }

  void laterArrivalsWaitForTheLongAnswer_data();
  void laterArrivalsWaitForTheLongAnswer();
  void heldBackAnswersKeepTheirRepliesMarks();
  void workerLinesAreTheGuiThreadsLines_data();
  void workerLinesAreTheGuiThreadsLines();
  void longAnswerTakenAsItArrives();
  void blockingRequestWaitsForItsTurn();
  void rebindFromAHeldBackCheckAnswerEnds();
};

void AnswerQueueTest::laterArrivalsWaitForTheLongAnswer_data() {
  QTest::addColumn<QString>("first");  // route: line list or allow-list
  QTest::addColumn<QByteArray>("firstBody");
  QTest::addColumn<QString>("second");  // "today" answer, or "allow-list failure"
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<int>("counted");  // counted requests in flight before
  const QString listed = "getLineListStatus(true, Get proxy list success!)";
  const QString today = "getTodayListStatus(true, Refresh todaylist success)";
  const QString allowTimeout =
      "getWhiteIPListStatus(false, get WhiteIPList timeout,Please try again.)";
  const QByteArray notJson = "<html>" + QByteArray(kWorkerFrom, 'x');
  QTest::newRow("line list, then a short answer")
      << "line list" << largeLineList() << "today" << QStringList{listed, today} << 0;
  QTest::newRow("line list, then a counted route's failure")
      << "line list" << largeLineList() << "allow-list failure"
      << QStringList{listed, allowTimeout} << 1;
  QTest::newRow("unusable line list, then a short answer")
      << "line list" << notJson << "today" << QStringList{"getLineListTimeout()", today} << 0;
  QTest::newRow("unusable answer of a counted route, then a short answer")
      << "allow-list" << notJson << "today" << QStringList{allowTimeout, today} << 1;
  QTest::newRow("counted route's answer, then a short answer")
      << "allow-list"
      << QByteArray(R"({"code":1,"msg":")" + QByteArray(kWorkerFrom, 'm') + R"("})") << "today"
      << QStringList{"getWhiteIPListStatus(true, )", today} << 1;
}

void AnswerQueueTest::laterArrivalsWaitForTheLongAnswer() {
  QFETCH(QString, first);
  QFETCH(QByteArray, firstBody);
  QFETCH(QString, second);
  QFETCH(QStringList, expected);
  QFETCH(int, counted);
  // The long answer whole, and in the pieces a reply took it in (joined on the worker).
  for (const bool inPieces : {false, true}) {
    c->requests.waitSetPortChan = counted;
    Events events(c);
    const QString name = first == "line list" ? lineListName() : allowListName();
    if (inPieces)
      dispatchInPieces(name, firstBody);
    else
      dispatch(name, firstBody);
    if (second == "today")
      dispatch(todayName(), R"({"code":0,"msg":"m"})");
    else
      fail(allowListName());
    // Both wait: the long answer is on the worker, the short one behind it.
    QCOMPARE(events.seen, QStringList());
    QVERIFY(!c->answersIdle());
    QCOMPARE(c->requests.waitSetPortChan, counted);
    QTRY_VERIFY(c->answersIdle());
    QCOMPARE(events.seen, expected);
    // Each counted request lowers the count once, answered or failed.
    QCOMPARE(c->requests.waitSetPortChan, 0);
  }
}

// The order a line-list request was sent in and the engine run a request was sent in are read
// off the reply, which is gone by the time a held-back answer is handled.
void AnswerQueueTest::heldBackAnswersKeepTheirRepliesMarks() {
  Events events(c);
  c->serviceLines.lineListTaken = 5;
  const auto order = [](quint64 number) {
    return [number](QNetworkReply& reply) {
      reply.setProperty("orvRequestOrder", QVariant::fromValue(number));
    };
  };
  dispatch(lineListName(), largeLineList(), order(3));
  QTRY_VERIFY(c->answersIdle());
  QCOMPARE(events.seen, QStringList());
  QVERIFY(c->lists.proxyServerInfoList.isEmpty());

  dispatch(lineListName(), largeLineList(), order(6));
  // Sent in an engine run that has ended: not merged.
  dispatch(todayName(), answerOf("ret_data", 40),
           [](QNetworkReply& reply) { reply.setProperty("engineRun", qint64(12345)); });
  QTRY_VERIFY(c->answersIdle());
  QCOMPARE(events.seen, QStringList{"getLineListStatus(true, Get proxy list success!)"});
  QCOMPARE(c->serviceLines.lineListTaken, quint64(6));
  QVERIFY(c->lists.proxyTodayServerInfoList.isEmpty());
}

void AnswerQueueTest::workerLinesAreTheGuiThreadsLines_data() {
  QTest::addColumn<QString>("route");
  // The today list changed after the answer came: 10.0.0.7, which the answer lists, came into
  // it and 10.0.0.2, also listed, left it.
  QTest::addColumn<bool>("changedMeanwhile");
  QTest::newRow("line list") << "line list" << false;
  QTest::newRow("today merge") << "today" << false;
  QTest::newRow("today merge, list changed meanwhile") << "today" << true;
  QTest::newRow("favourite refresh") << "favourites" << false;
}

// Every value of every line, the skipped positions, the pings of the pinned clock, the fold, the
// shared today lines: the same whether the worker made the lines or the GUI thread did.
void AnswerQueueTest::workerLinesAreTheGuiThreadsLines() {
  QFETCH(QString, route);
  QFETCH(bool, changedMeanwhile);
  LineList& today = c->lists.proxyTodayServerInfoList;
  const auto change = [&] {
    today.removeIf([](const LinePtr& line) { return line->getIp() == QLatin1String("10.0.0.2"); });
    const LinePtr line = makeLine();
    line->setIp(QStringLiteral("10.0.0.7"));
    line->setBindTime(kNow - 5000);
    today.append(line);
  };
  const QString name = route == "line list" ? lineListName()
                       : route == "today"   ? todayName()
                                            : favouritesName();
  const QByteArray body = answerOf(route == "line list" ? "data" : "ret_data", 40);
  QVERIFY(body.size() > kWorkerFrom);
  // On the GUI thread; on the worker; on the worker from the pieces a reply took it in.
  QByteArray image[3];
  for (const int worker : {0, 1, 2}) {
    seedLists();
    c->answers.workerFromBytes = worker ? kWorkerFrom : INT_MAX;
    if (changedMeanwhile && worker == 0) change();
    if (worker == 2)
      dispatchInPieces(name, body);
    else
      dispatch(name, body);
    QCOMPARE(c->answersIdle(), worker == 0);
    if (changedMeanwhile && worker != 0) change();
    QTRY_VERIFY(c->answersIdle());
    image[worker] = listsImage();
    // Lines made on the worker live on the GUI thread like the others.
    for (const LineList* list : {&today, &c->lists.proxyServerInfoList})
      for (const LinePtr& line : *list) QCOMPARE(line->thread(), thread());
  }
  QVERIFY(image[0].count("\"ip\"") > 20);
  QCOMPARE(image[1], image[0]);
  QCOMPARE(image[2], image[0]);
}

// A long answer over a real socket: taken a slice at a time as it arrives and after it has
// arrived, it gives the lines the same body gives whole.
void AnswerQueueTest::longAnswerTakenAsItArrives() {
  FakeEngine service(QHostAddress(QStringLiteral("127.0.9.11")));
  QVERIFY(service.listening());
  const QByteArray body = answerOf("data", 8000);
  // More than two slices are left when it all comes in one read.
  QVERIFY(body.size() > 3 * kReplySliceBytes);
  service.answer(c->addresses.lineListRoute.toUtf8(), body);
  dispatch(lineListName(), body);
  QTRY_VERIFY(c->answersIdle());
  const QByteArray whole = listsImage();
  QVERIFY(whole.count("\"ip\"") > 1000);
  emptyLists();
  Events events(c);
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QVERIFY(c->httpRequestFormdate(service.base() + c->addresses.lineListRoute, form, QString(), false));
  QTRY_COMPARE_WITH_TIMEOUT(events.seen, QStringList{"getLineListStatus(true, Get proxy list success!)"}, 20000);
  QTRY_VERIFY(c->answersIdle());
  QCOMPARE(listsImage(), whole);
}

void AnswerQueueTest::blockingRequestWaitsForItsTurn() {
  FakeEngine service(QHostAddress(QStringLiteral("127.0.9.10")));
  QVERIFY(service.listening());
  service.answer("/api/getfilelist", R"({"code":5})");
  Events events(c);
  // Long enough that its parse is still under way when the short answer comes back.
  dispatch(lineListName(), answerOf("data", 2000));
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QVERIFY(c->syncHttpPost(service.base() + "/api/getfilelist", form, QString()));
  // Its answer came after the long one, and was handled before the call returned.
  QCOMPARE(events.seen, (QStringList{"getLineListStatus(true, Get proxy list success!)",
                                     "log(dealGetClientSourceImg err)"}));
  QVERIFY(c->answersIdle());
}

// A proxy check that passed re-binds through the engine's blocking bind. Its answer came while a
// long answer was on the worker, with one more answer behind it: the bind's own answer must not
// wait behind the check's handler, which waits for it with the user's input held back.
void AnswerQueueTest::rebindFromAHeldBackCheckAnswerEnds() {
  const QString apiBase = c->addresses.localApiBase;
  const QString webDomain = c->addresses.webDomain;
  {
    fixture::BindSetup setup;
    setup.engine.answer("/api/set_port_session",
                        c->files.payloadCipher
                            .encrypt(QStringLiteral(R"({"code":0,"msg":"OK","data":{"return_code":1}})"))
                            .toUtf8());
    c->binding.checkedBinds.insert(Binding::checkKey("203.0.113.7", "example.com/x"),
                                   {"sid-a", 50005, "srv-a", "sn-a", "US-LA-CA", "us"});
    QSignalSpy bound(c, &Controller::setPortSessionStatus);
    const int level = QThread::currentThread()->loopLevel();
    // On a freeze nothing but timers runs: the test ends rather than waits for ever.
    QTimer frozen;
    frozen.setSingleShot(true);
    connect(&frozen, &QTimer::timeout, [level] {
      if (QThread::currentThread()->loopLevel() > level)
        qFatal("the window froze: a blocking bind waits for its answer's turn without end");
    });
    frozen.start(30000);

    dispatch(lineListName(), answerOf("data", 2000));
    dispatch(setup.engine.base() + c->addresses.checkProxyRoute + "|203.0.113.7^checkIp^example.com/x",
             R"({"code":0,"msg":"OK"})");
    dispatch(todayName(), R"({"code":0,"msg":"m"})");
    QVERIFY(!c->answersIdle());
    QTRY_COMPARE_WITH_TIMEOUT(bound.count(), 1, 20000);
    QCOMPARE(bound.at(0).at(0).toBool(), true);
    QCOMPARE(setup.engine.requests.last().path, QByteArray("/api/set_port_session"));
    QTRY_VERIFY(c->answersIdle());
    // Back in the outer loop, where user input is taken again.
    QCOMPARE(QThread::currentThread()->loopLevel(), level);
    QCOMPARE(c->requests.waitSetPortChan, 0);
  }
  c->addresses.localApiBase = apiBase;
  c->addresses.webDomain = webDomain;
  c->files.cacheFilePath = dir.path();
  c->identity.uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
}

ORV_QTEST_MAIN(AnswerQueueTest)
#include "AnswerQueueTest.moc"
