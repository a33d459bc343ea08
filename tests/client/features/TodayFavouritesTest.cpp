// The today lists and favourites over HTTPS against the fake service: the forms it records in
// order, the answers merged into the lists and files, the re-check sent to the engine, the local
// refusals of adds, remarks and dislikes, and the today-list search, with the clock pinned.
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "FakeEngine.h"
#include "FakeService.h"
#include "PortInfo.h"
#include "ProxyServerInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/logic/inventory.h"
#include "controller/logic/listfiles.h"
#include "controller/state/LineView.h"

namespace {

// Keeps the order of the recorded parts, so comparing the result with a list checks the order of
// the form's fields as well as their names.
QStringList partNames(const QJsonValue& record) {
  QStringList names;
  for (const QJsonValue& part : record.toObject().value("parts").toArray())
    names << part.toObject().value("name").toString();
  return names;
}

// Expects nothing but ProxyServerInfo objects: the cast's result is used without a null test.
QStringList ipsOf(const QList<QObject*>& lines) {
  QStringList ips;
  for (QObject* line : lines) ips << qobject_cast<ProxyServerInfo*>(line)->getIp();
  return ips;
}

// The rows of a list handed as a view.
QList<QObject*> rowsOf(QObject* view) { return qobject_cast<LineView*>(view)->view(); }
// The views that the controller returns for its pages go through here; the object must be a
// LineView, as rowsOf() uses the cast's result directly.
QStringList ipsOf(QObject* view) { return ipsOf(rowsOf(view)); }

// The defaults of 0 serve the tests in which neither the age nor the port of a line matters.
LinePtr line(const QString& ip, qint64 bindTime = 0, int port = 0) {
  LinePtr made = makeLine();
  made->setIp(ip);
  made->setBindTime(bindTime);
  made->setBindPort(port);
  return made;
}

// Counts the log lines that contain a text.
class Events {
 public:
  // The instance is set before the handler is installed, so the first message already finds it.
  // While the object lives, messages are collected here and not passed on to the previous handler.
  Events() {
    instance_ = this;
    previous_ = qInstallMessageHandler(&Events::log);
  }
  // The reverse of the constructor: the previous handler is back in place before the instance is
  // withdrawn, and log() still tests for null.
  ~Events() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  // Takes the same lock as log(), because a line may be appended from another thread during the
  // count. The match is case-sensitive and counts lines, not occurrences within a line.
  int count(const QString& text) const {
    const QMutexLocker lock(&mutex_);
    return lines.filter(text).size();
  }

 private:
  // The list writer logs from its own thread.
  static void log(QtMsgType, const QMessageLogContext&, const QString& text) {
    // The lock covers the test of the instance as well as the append to its list.
    const QMutexLocker lock(&mutex_);
    if (instance_ != nullptr) instance_->lines << text;
  }
  static inline QMutex mutex_;
  // Qt's message handler is a plain function with no user argument, so it reaches the current
  // object through this static. It follows that one Events may exist at a time.
  static Events* instance_;
  QtMessageHandler previous_;
  QStringList lines;
};
Events* Events::instance_ = nullptr;

}  // namespace

// The tests share one controller singleton, set up once in initTestCase(); init() then empties its
// lists and the service's records before each test. Qt Test runs the slots in the order of their
// declaration, and the files in dir outlive a test, so a test that expects a file to be absent
// depends on what ran before it.
class TodayFavouritesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Declared after dir, whose path it is given, and so destroyed before the directory is removed.
  std::unique_ptr<FakeService> fake;
  std::unique_ptr<FakeEngine> engine;
  Controller* c = nullptr;

  // An answer entry of this device (unless own is false), bound age seconds ago.
  QJsonObject entry(const QString& ip, const QString& sn, qint64 age, bool own = true) {
    // Needs the controller, so it can be called only once initTestCase() has set it. An age of 240
    // against the pinned clock gives a bind_time of 1699999760. An entry counts as this device's
    // own through a session id made from the plain serial and the device's uuid; "x" cannot match
    // one.
    return QJsonObject{{"ip", ip},
                       {"sn", c->files.payloadCipher.encrypt(sn)},
                       {"session_id", own ? lineSessionId(sn, c->identity.uuid) : QString("x")},
                       {"bind_time", double(c->nowSecs() - age)},
                       {"status", "Online"},
                       {"server", "srv"},
                       {"remarks", "from service"}};
  }
  // The service records the request but keeps back a reply marked like this until release() is
  // called, which lets a test change the controller's state between the two.
  static QJsonObject held(const QJsonObject& json) {
    QJsonObject made = FakeService::reply(200, json);
    made.insert("hold", true);
    return made;
  }
  // Waits for the files asked for so far.
  QJsonArray savedList(ListKind kind) const {
    // The files are written on another thread, so reading without this wait could meet the
    // previous content or no file at all.
    Controller::getInstance()->files.listWriter->waitIdle(10000);
    QFile file(dir.path() + "/files/" + listFileName("demo", kind));
    // A missing file gives an empty array, and so does content that cannot be read as a list. A
    // test that cares about the difference has to ask QFile::exists().
    if (!file.open(QIODevice::ReadOnly)) return {};
    return listFileArray(file.readAll(), c->files.payloadCipher).value_or(QJsonArray());
  }
  // Covers the three today lists and the three favourite lists. Saved files and the times of the
  // last sends are left alone; a test that needs those reset does it itself.
  void emptyLists() {
    for (LineList* list : {&c->lists.proxyTodayServerInfoList, &c->lists.proxyTodayUnlimtSerList,
                           &c->lists.proxyTodayResidSerList, &c->lists.proxyFavouriteInfoList,
                           &c->lists.proxyFavouriteUnlimitInfoList, &c->lists.proxyFavouriteResidInfoList})
      list->clear();
  }

 private slots:
  void initTestCase() {
    fake = std::make_unique<FakeService>(dir.path());
    QVERIFY(fake->started());
    engine = std::make_unique<FakeEngine>(QHostAddress("127.0.18.2"));
    QVERIFY(engine->listening());
    engine->answer("/api/checkProxy", R"({"code":0,"msg":"OK"})");
    // Set before the first getInstance() call below, since a configuration read while the
    // controller is being built could not be changed afterwards.
    qputenv("ORV_SERVICE_CONFIG", fake->serviceJson().toLocal8Bit());
    c = Controller::getInstance();
    // With the time fixed, ages and bind times come out the same on each run. It also means that
    // two sends fall within the same second however long the test waits between them.
    c->timers.clock = [] { return qint64(1700000000); };
    c->identity.lang = "en";
    c->identity.uuid = "0123456789abcdef0123456789abcdef";
    c->identity.localIp = "127.0.0.1";
    // Sends the controller's calls to the engine to the fake one, whose recorded requests
    // refreshes() inspects.
    c->addresses.localApiBase = engine->base();
    QDir(dir.path()).mkpath("files");
    c->files.cacheFilePath = dir.path() + "/files";
    UserInfo::getInstance()->userName = "demo";
    // One hour past the pinned clock, 1700003600, so the account has not expired in these tests.
    UserInfo::getInstance()->expireUTC = uint(c->nowSecs() + 3600);
  }
  // Qt Test calls this before each test function and before each data row, so the rows of a table
  // do not see each other's lines.
  void init() {
    emptyLists();
    fake->clear();
  }

  // The four refreshes: fields in order, the user name enciphered, each answer merged, saved and
  // reported; a refusing code keeps the list.
  void refreshes() {
    // The line is known locally as 1000 seconds old with a port; the answer below gives the same
    // IP an age of 240 and no port. The test follows this one object through the merge.
    const LinePtr bound = line("10.9.0.1", c->nowSecs() - 1000, 50001);
    c->lists.proxyTodayServerInfoList << bound;
    // Both today refreshes use this path, and the replies are handed out in the order pushed: the
    // first goes to the plain list, the second to the unlimited one. The calls below must keep
    // that order.
    QVERIFY(fake->push("api", "/api/todayList/getInfo",
                       {FakeService::reply(200, QJsonObject{{"code", 0},
                                                            {"ret_data", QJsonArray{entry("10.9.0.1", "A", 240),
                                                                                    entry("10.9.0.2", "B", 100)}}}),
                        FakeService::reply(200, QJsonObject{{"code", 0},
                                                            {"ret_data", QJsonArray{entry("10.9.1.1", "C", 100)}}})}));
    // The first reply has no code at all and still counts as a success; the second is refused by
    // its code 3.
    QVERIFY(fake->push("api", "/api/todayList/getFavouriteInfo",
                       {FakeService::reply(200, QJsonObject{{"ret_data", QJsonArray{entry("10.9.0.2", "B", 100)}}}),
                        FakeService::reply(200, QJsonObject{{"code", 3}, {"msg", "busy"}})}));
    // The spies are made before the requests, as a spy sees only what is emitted after its
    // creation.
    QSignalSpy today(c, &Controller::getTodayListStatus);
    QSignalSpy unlimitToday(c, &Controller::getTodayUnlimitListStatus);
    QSignalSpy favourites(c, &Controller::getFavouriteListStatus);
    QSignalSpy unlimitFavourites(c, &Controller::getFavouriteUnlimitListStatus);
    c->getTodayList("0");
    QVERIFY(today.wait(10000));
    c->getUnlimitTodayList("0");
    QVERIFY(unlimitToday.wait(10000));
    c->getFavouriteList();
    QVERIFY(favourites.wait(10000));
    // Put in just before the refresh that will be refused, so that finding it afterwards shows
    // that the list was kept.
    c->lists.proxyFavouriteUnlimitInfoList << line("10.9.2.1");
    c->getFavouriteUnlimitList();
    QVERIFY(unlimitFavourites.wait(10000));

    const QJsonArray todayForms = fake->records("api", "/api/todayList/getInfo");
    QCOMPARE(todayForms.size(), 2);
    QCOMPARE(partNames(todayForms[0]), QStringList({"username", "type", "lang"}));
    // The unlimited form differs by its plantype part, which comes directly after the user name.
    QCOMPARE(partNames(todayForms[1]), QStringList({"username", "plantype", "type", "lang"}));
    QCOMPARE(fake->decipher(FakeService::field(todayForms[0], "username")), QString("demo"));
    QCOMPARE(FakeService::field(todayForms[0], "type"), QString("0"));
    QCOMPARE(FakeService::field(todayForms[1], "plantype"), QString("unlimit"));
    const QJsonArray favouriteForms = fake->records("api", "/api/todayList/getFavouriteInfo");
    QCOMPARE(favouriteForms.size(), 2);
    QCOMPARE(partNames(favouriteForms[0]), QStringList({"username", "lang"}));
    QCOMPARE(partNames(favouriteForms[1]), QStringList({"username", "plantype", "lang"}));
    QCOMPARE(fake->decipher(FakeService::field(favouriteForms[1], "username")), QString("demo"));

    QCOMPARE(today.at(0), QVariantList({true, "Refresh todaylist success"}));
    QCOMPARE(unlimitToday.at(0), QVariantList({true, "Refresh unlimit todaylist success"}));
    QCOMPARE(favourites.at(0), QVariantList({true, "Refresh favouritelist success"}));
    QCOMPARE(unlimitFavourites.at(0), QVariantList({false, "busy"}));
    QCOMPARE(ipsOf(c->getTodayProxyServerInfo()), QStringList({"10.9.0.2", "10.9.0.1"}));
    // The merge updates the line already held and does not replace it, so pointers to it stay
    // valid and the port, which the service does not send, is kept.
    QCOMPARE(rowsOf(c->getTodayProxyServerInfo()).at(1), bound.data());
    QCOMPARE(bound->getBindPort(), 50001);
    QCOMPARE(ipsOf(c->getTodayS5UnlimitProxyServerInfo()), QStringList({"10.9.1.1"}));
    // The favourite bound today is the today line itself, with the favourite's remark.
    QCOMPARE(c->getFavouriteInfo(), QList<QObject*>({rowsOf(c->getTodayProxyServerInfo()).at(0)}));
    QCOMPARE(qobject_cast<ProxyServerInfo*>(c->getFavouriteInfo().at(0))->getRemark(),
             QString("from service"));
    QCOMPARE(ipsOf(c->getFavouriteUnlimitInfo()), QStringList({"10.9.2.1"}));
    QCOMPARE(savedList(ListKind::today).size(), 2);
    QCOMPARE(savedList(ListKind::todayUnlimit).size(), 1);
    QCOMPARE(savedList(ListKind::favourite).size(), 1);
    // The refused refresh must not have written a file. The savedList() calls above have already
    // waited for the writer, so a late write cannot slip past this check.
    QVERIFY(!QFile::exists(dir.path() + "/files/" + listFileName("demo", ListKind::favouriteUnlimit)));

    // The bound line of this device, four minutes old, is checked on its port.
    QTRY_COMPARE(engine->requests.size(), 1);
    QCOMPARE(engine->requests.at(0).path, QByteArray("/api/checkProxy"));
    // The address is the localIp set in initTestCase() joined to the port of the bound line.
    QCOMPARE(FakeEngine::field(engine->requests.at(0), "proxy"), QByteArray("127.0.0.1:50001"));
    // init() clears the service's records but not the engine's, so this test clears up after
    // itself.
    engine->requests.clear();
  }

  // The switch-on asks for the lists and then starts the engine: the answers belong to that
  // start and are merged; once it has ended, or after one more start, to a run that has ended.
  void answersOfTheStartThatFollowed_data() {
    QTest::addColumn<int>("starts");
    QTest::addColumn<bool>("stopped");  // the last start has ended before the answers come
    QTest::addColumn<bool>("merged");
    // In the third row the first start is ended and a second one follows, so a run is active when
    // the answers come, but not the one they belong to.
    QTest::newRow("the start that followed") << 1 << false << true;
    QTest::newRow("the start that followed, ended") << 1 << true << false;
    QTest::newRow("a start after that") << 2 << false << false;
  }
  void answersOfTheStartThatFollowed() {
    QFETCH(int, starts);
    QFETCH(bool, stopped);
    QFETCH(bool, merged);
    // Begins each row without a running engine, whatever the row before left behind.
    c->clearProxyState();
    c->requests.lastSendTimes.clear();  // the clock is pinned: the one-second guard would hold
    // The start reads the lists back from their files: none, here.
    for (const ListKind kind : {ListKind::today, ListKind::favourite}) {
      c->files.listWriter->waitIdle(10000);
      QFile::remove(dir.path() + "/files/" + listFileName("demo", kind));
    }
    // Both answers are held, so the starts and stops below take place while the requests are still
    // open.
    QVERIFY(fake->push("api", "/api/todayList/getInfo",
                       {held(QJsonObject{{"code", 0}, {"ret_data", QJsonArray{entry("10.9.4.1", "D", 100)}}})}));
    QVERIFY(fake->push("api", "/api/todayList/getFavouriteInfo",
                       {held(QJsonObject{{"code", 0}, {"ret_data", QJsonArray{entry("10.9.4.2", "E", 100, false)}}})}));
    QSignalSpy today(c, &Controller::getTodayListStatus);
    QSignalSpy favourites(c, &Controller::getFavouriteListStatus);
    c->getFavouriteList();
    c->getTodayList("0");
    // Both requests must have reached the service before the engine starts; otherwise the row
    // would test requests sent during the run, not before it.
    QTRY_COMPARE(fake->records("api", "/api/todayList/getInfo").size(), 1);
    QTRY_COMPARE(fake->records("api", "/api/todayList/getFavouriteInfo").size(), 1);
    for (int i = 0; i < starts; ++i) {
      // Ends the run before starting the next one; the first pass has no run to end.
      if (i > 0) c->clearProxyState();
      QTest::qWait(2);  // a run is told by its start's millisecond
      c->engineStarted();
    }
    // Stopped so that no tick of these timers adds work of its own while the test waits; the
    // signal counts below are exact.
    for (QTimer* timer : {c->timers.timer4LocalEvent, c->timers.timer4AreaList,
                          c->timers.timer4ServicStatue, c->timers.timer4TodayList})
      timer->stop();
    // Done before the release, so the answers find their run already over.
    if (stopped) c->clearProxyState();
    // Created only now, so that what the starts and stops logged is not counted.
    Events log;
    fake->release();
    if (merged) {
      QTRY_COMPARE(today.size(), 1);
      QTRY_COMPARE(favourites.size(), 1);
      QCOMPARE(ipsOf(c->getTodayProxyServerInfo()), QStringList({"10.9.4.1"}));
      QCOMPARE(ipsOf(c->getFavouriteInfo()), QStringList({"10.9.4.2"}));
    } else {
      // Answers that are not merged emit no signal, so the log is what shows that they arrived:
      // one line for the today list and one for the favourites. Without this wait the empty lists
      // below would prove nothing.
      QTRY_COMPARE(log.count("answer of another engine run, not merged"), 2);
      QCOMPARE(today.size() + favourites.size(), 0);
      QVERIFY(rowsOf(c->getTodayProxyServerInfo()).isEmpty());
      QVERIFY(c->getFavouriteInfo().isEmpty());
    }
    // Ends the run that the rows without a stop leave active, before the next test.
    c->clearProxyState();
  }

  // Answers as the dispatcher hands them: refusals keep the lists, other tags are ignored, the
  // engine's route succeeds with 1 and says nothing about an empty array.
  void answerCodes() {
    // The handlers are called directly and answer before they return, so this test needs neither
    // the service nor any waiting.
    c->lists.proxyTodayServerInfoList << line("10.9.3.1", c->nowSecs() - 100);
    QSignalSpy today(c, &Controller::getTodayListStatus);
    QJsonObject refused{{"code", -1}, {"msg", "token"}};
    c->dealGetTodayList(refused, "0");
    QJsonObject empty{{"code", 0}, {"ret_data", QJsonArray()}};
    c->dealGetTodayList(empty, "other");
    QJsonObject engineRefused{{"code", 0}, {"msg", "no"}};
    // On this route 0 is the refusal, the very code with which the service's own route reports
    // success.
    c->dealGetTodayListV2(engineRefused);
    QJsonObject engineEmpty{{"code", 1}, {"data", QJsonArray()}};
    c->dealGetTodayListV2(engineEmpty);
    // Four calls, two signals: the refusals of the two routes. The answer tagged "other" and the
    // engine's empty array emit nothing, and the line is still there after all four.
    QCOMPARE(today.size(), 2);
    QCOMPARE(today.at(0), QVariantList({false, "token"}));
    QCOMPARE(today.at(1), QVariantList({false, "no"}));
    QCOMPARE(ipsOf(c->getTodayProxyServerInfo()), QStringList({"10.9.3.1"}));
    // An empty success takes out a line older than 20 s.
    c->dealGetTodayList(empty, "0");
    // The line was bound 100 seconds ago, well past the 20 seconds for which a line missing from
    // the answer is kept.
    QVERIFY(rowsOf(c->getTodayProxyServerInfo()).isEmpty());
    QCOMPARE(today.size(), 3);
  }

  // Adds: the cap is tested before the held IP; the form; the answers 1, 0 and 2.
  void adds() {
    for (int i = 0; i < 100; ++i) c->lists.proxyFavouriteInfoList << line(QString("10.8.0.%1").arg(i));
    QSignalSpy status(c, &Controller::setFavouriteStatus);
    c->setFavourite("demo", "10.8.0.1", "US", "sn", "srv", "sid");
    QCOMPARE(status.at(0), QVariantList({false, "favourite list num is max=100,can not add"}));
    c->lists.proxyFavouriteInfoList.removeAt(99);
    c->setFavourite("demo", "10.8.0.1", "US", "sn", "srv", "sid");
    QCOMPARE(status.at(1), QVariantList({true, "ip already exist in favourite"}));
    // Both local answers came without a request to the service.
    QCOMPARE(fake->records("api", "/api/favouriteList/test").size(), 0);

    const LinePtr todayLine = line("10.8.1.1", c->nowSecs() - 60, 50004);
    // Only the today list holds this line; the accepted add below has to find it there.
    c->lists.proxyTodayUnlimtSerList << todayLine;
    QVERIFY(fake->push("api", "/api/favouriteList/test",
                       {FakeService::reply(200, QJsonObject{{"code", 1}, {"msg", "added;10.8.1.1"}}),
                        FakeService::reply(200, QJsonObject{{"code", 0}}),
                        FakeService::reply(200, QJsonObject{{"code", 2}})}));
    c->setFavouriteUnlimit("demo", "10.8.1.1", "United States-random-random", "sn1", "srv1", "sid1");
    // Each add is waited for before the next is sent, which ties the three replies and the entries
    // of the spy to the calls in order.
    QVERIFY(status.wait(10000));
    c->setFavourite("demo", "10.8.1.2", "US", "sn2", "srv2", "sid2");
    QVERIFY(status.wait(10000));
    c->setFavouriteResid("demo", "10.8.1.3", "US", "sn3", "srv3", "sid3");
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(2), QVariantList({true, "success"}));
    QCOMPARE(status.at(3), QVariantList({true, "exist"}));
    QCOMPARE(status.at(4), QVariantList({false, "error"}));
    // The favourite is the today line itself and not a copy, so the two lists show the same
    // object.
    QCOMPARE(c->getFavouriteUnlimitInfo(), QList<QObject*>({todayLine.data()}));
    QVERIFY(c->getFavouriteResidInfo().isEmpty());
    const QJsonArray sent = fake->records("api", "/api/favouriteList/test");
    QCOMPARE(sent.size(), 3);
    // The plain add leaves out plantype, while the unlimited and residential ones put it just
    // before lang. The user name goes in clear here, unlike in the refresh forms.
    QCOMPARE(partNames(sent[0]),
             QStringList({"area", "session_id", "username", "ip", "sn", "server", "plantype", "lang"}));
    QCOMPARE(partNames(sent[1]), QStringList({"area", "session_id", "username", "ip", "sn", "server", "lang"}));
    QCOMPARE(FakeService::field(sent[0], "username"), QString("demo"));
    QCOMPARE(FakeService::field(sent[0], "area"), QString("United States-random-random"));
    QCOMPARE(FakeService::field(sent[0], "session_id"), QString("sid1"));
    QCOMPARE(FakeService::field(sent[2], "plantype"), QString("flow"));
    // The add answers change neither file.
    QVERIFY(c->files.listWriter->waitIdle(10000));
    // Holds as long as no earlier test saves this list, because init() does not delete files.
    // dislikes(), which takes out an unlimited favourite, comes later for that reason among
    // others.
    QVERIFY(!QFile::exists(dir.path() + "/files/" + listFileName("demo", ListKind::favouriteUnlimit)));
  }

  // Remarks are sent whole, without the guard, and update the favourite whole, ":" and "|" too.
  void remarks() {
    // The same IP stands in both lists, so the test shows that the plan type decides which of the
    // two lines gets the remark.
    const LinePtr favourite = line("10.7.0.1");
    const LinePtr unlimited = line("10.7.0.1");
    c->lists.proxyFavouriteInfoList << favourite;
    c->lists.proxyFavouriteUnlimitInfoList << unlimited;
    QVERIFY(fake->push("api", "/api/favouriteList/remark",
                       {FakeService::reply(200, QJsonObject{{"code", 1}}),
                        FakeService::reply(200, QJsonObject{{"code", 1}}),
                        FakeService::reply(200, QJsonObject{{"code", 0}, {"msg", "too long"}})}));
    QSignalSpy status(c, &Controller::setFavouriteRemarkStatus);
    // The text holds the two separators and the path of another route, none of which may cut it
    // short or send it elsewhere.
    c->setFavouriteRemark("10.7.0.1", "", "home: a|b /api/favouriteList/dislike");
    QVERIFY(status.wait(10000));
    c->setFavouriteRemark("10.7.0.1", "unlimit", "work");
    QVERIFY(status.wait(10000));
    c->setFavouriteRemark("10.7.0.1", "unlimit", "work");
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({true, "success"}));
    QCOMPARE(status.at(1), QVariantList({true, "success"}));
    QCOMPARE(status.at(2), QVariantList({false, "too long"}));
    QCOMPARE(favourite->getRemark(), QString("home: a|b /api/favouriteList/dislike"));
    QCOMPARE(unlimited->getRemark(), QString("work"));
    const QJsonArray sent = fake->records("api", "/api/favouriteList/remark");
    // All three calls were sent although the pinned clock puts them in the same second.
    QCOMPARE(sent.size(), 3);
    // The part is spelled planType here, with a capital T, unlike plantype in the other forms, and
    // it is present even when the plan type is empty.
    QCOMPARE(partNames(sent[0]), QStringList({"username", "ip", "planType", "remarks", "lang"}));
    QCOMPARE(FakeService::field(sent[0], "username"), QString("demo"));
    QCOMPARE(FakeService::field(sent[0], "remarks"), QString("home: a|b /api/favouriteList/dislike"));
    // The pending entry goes when the answer comes, whether it accepts the remark or refuses it.
    QVERIFY(c->favourites.pendingRemarks.isEmpty());
  }

  // A dislike takes the line out and saves before the answer; a second one within a second is not
  // sent but still takes its line out.
  void dislikes() {
    // The IP held twice shows that a dislike takes out every line with that IP, not just the
    // first.
    c->lists.proxyFavouriteInfoList << line("10.6.0.1") << line("10.6.0.1") << line("10.6.0.2")
                                    << line("10.6.0.3");
    QVERIFY(fake->push("api", "/api/favouriteList/dislike",
                       {FakeService::reply(200, QJsonObject{{"code", 1}}),
                        FakeService::reply(200, QJsonObject{{"code", 5}})}));
    QSignalSpy status(c, &Controller::setDislikeStatus);
    c->setDislikeIP("demo", "10.6.0.1", "sn", "srv", "sid");
    // Read before the event loop has run again, so the answer cannot have been handled yet; two of
    // the four lines are left.
    QCOMPARE(ipsOf(c->getFavouriteInfo()), QStringList({"10.6.0.2", "10.6.0.3"}));
    QCOMPARE(savedList(ListKind::favourite).size(), 2);
    // The pinned clock puts this in the same second as the call before, so the guard holds the
    // request back. The list and its file still shrink from two lines to one.
    c->setDislikeIP("demo", "10.6.0.2", "sn", "srv", "sid");
    QCOMPARE(savedList(ListKind::favourite).size(), 1);
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(0), QVariantList({true, "success"}));
    c->lists.proxyFavouriteUnlimitInfoList << line("10.6.1.1");
    // This one is sent despite the same pinned second, so an unlimited dislike is not held back by
    // a plain one.
    c->setDislikeIPUnlimit("demo", "10.6.1.1", "sn", "srv", "sid");
    QVERIFY(c->getFavouriteUnlimitInfo().isEmpty());
    QVERIFY(status.wait(10000));
    QCOMPARE(status.at(1), QVariantList({false, "error"}));
    const QJsonArray sent = fake->records("api", "/api/favouriteList/dislike");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(partNames(sent[0]), QStringList({"session_id", "username", "ip", "sn", "server", "lang"}));
    QCOMPARE(partNames(sent[1]),
             QStringList({"session_id", "username", "ip", "sn", "server", "plantype", "lang"}));
    QCOMPARE(FakeService::field(sent[1], "plantype"), QString("unlimit"));
  }

  void search_data() {
    QTest::addColumn<QStringList>("filter");  // country, state, city, bind type, start, end
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no filter") << QStringList({"", "", "", "", "", ""})
                               << QStringList({"10.2.0.1", "10.1.0.5", "10.1.255.255", "10.1.0.0", "9.255.255.255"}) << false;
    QTest::newRow("one piece") << QStringList({"", "", "", "", "10", ""}) << QStringList() << true;
    QTest::newRow("10.1 to 10.1") << QStringList({"", "", "", "", "10.1", "10.1"})
                                  << QStringList({"10.1.0.5", "10.1.255.255", "10.1.0.0"}) << false;
    QTest::newRow("start above end") << QStringList({"", "", "", "", "10.2", "10.1"}) << QStringList() << true;
    QTest::newRow("five pieces") << QStringList({"", "", "", "", "", "1.2.3.4.5"}) << QStringList() << true;
    // Part of the country's name is enough, so both United States and United Kingdom match; the
    // next row shows that the case must match too.
    QTest::newRow("United") << QStringList({"United", "", "", "", "", ""})
                            << QStringList({"10.2.0.1", "10.1.0.5", "10.1.255.255"}) << false;
    QTest::newRow("united") << QStringList({"united", "", "", "", "", ""}) << QStringList() << false;
    QTest::newRow("API, Ohio") << QStringList({"", "Ohio", "", "API", "", ""})
                               << QStringList({"10.2.0.1"}) << false;
    QTest::newRow("city") << QStringList({"", "", "Col", "", "", ""}) << QStringList({"10.2.0.1"}) << false;
  }
  void search() {
    QFETCH(QStringList, filter);
    QFETCH(QStringList, found);
    QFETCH(bool, refused);
    // Only API lines get a state and a city, so those filters can find no manual line.
    const auto add = [this](const QString& ip, qint64 bindTime, const QString& country,
                            const QString& bindType, int port = 0) {
      LinePtr made = line(ip, bindTime, port);
      made->setCountry(country);
      made->setBindType(bindType);
      if (bindType == "API") {
        made->setState("Ohio");
        made->setCity("Columbus");
      }
      c->lists.proxyTodayServerInfoList << made;
    };
    add("10.1.0.0", 100, "Germany", "manual");
    add("10.2.0.1", 300, "United States", "API");
    // This line without an IP and the three-piece 10.1.0 below have the latest bind times, so they
    // would head the results if they were let through. No row expects them.
    add("", 900, "United States", "manual");
    add("10.1.255.255", 200, "United Kingdom", "manual", 50001);
    add("10.1.0.5", 200, "United States", "manual", 50002);
    add("9.255.255.255", 50, "Germany", "manual");
    add("10.1.0", 999, "Germany", "manual");
    QSignalSpy check(c, qOverload<bool, const QString&>(&Controller::checkSearchIp));
    // A refused search also returns a view, an empty one, so the pages need no null test.
    const auto* result = qobject_cast<LineView*>(
        c->searchTodayList(filter[0], filter[1], filter[2], filter[3], filter[4], filter[5]));
    QVERIFY(result != nullptr);
    QCOMPARE(ipsOf(result->view()), found);
    QCOMPARE(result->length(), found.size());
    QCOMPARE(check.size(), refused ? 1 : 0);
    if (refused) QCOMPARE(check.at(0), QVariantList({false, "IP format filling error!"}));
    // Searching leaves the today list as it was, including the two lines whose IPs it passes over.
    QCOMPARE(rowsOf(c->getTodayProxyServerInfo()).size(), 7);
  }

  // The pages read a search as a model: its one role is the line, its rows hold their lines
  // while the list lets go of them, and the view of the search before the last is released.
  void searchViewsAreModelsOfTheirLines() {
    c->lists.proxyTodayServerInfoList << line("10.3.0.1", 20) << line("10.3.0.2", 10);
    // A QPointer turns null when its object is deleted, which is how this test follows the
    // lifetimes of views and lines.
    QPointer<QObject> first = c->searchTodayList("", "", "", "", "", "");
    auto* view = qobject_cast<LineView*>(first.data());
    QVERIFY(view != nullptr);
    QCOMPARE(view->roleNames().values(), QList<QByteArray>({"modelData"}));
    QCOMPARE(view->rowCount(), 2);
    // The role is looked up by its name, so the test does not depend on the number the model gives
    // it.
    const int role = view->roleNames().key("modelData");
    QPointer<QObject> row = view->data(view->index(1), role).value<QObject*>();
    QCOMPARE(qobject_cast<ProxyServerInfo*>(row.data())->getIp(), QString("10.3.0.2"));
    // The view has two rows, so index 2 is past the end and must give an invalid value.
    QVERIFY(!view->data(view->index(2), role).isValid());

    c->lists.proxyTodayServerInfoList.clear();
    // No event loop runs in this test, so pending deleteLater() calls are delivered by hand. The
    // row must survive them, because the view still holds its line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!row.isNull());
    // The list is empty by now, so this view has no rows; making it is what releases the first
    // one.
    QPointer<QObject> second = c->searchTodayList("", "", "", "", "", "");
    QCOMPARE(qobject_cast<LineView*>(second.data())->length(), 0);
    // Deleting the view lets go of its lines, which can post deletions of their own; the second
    // round delivers those.
    for (int round = 0; round < 2; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(row.isNull());
    // The latest view must outlive the clean-up, as a page may still be showing it.
    QVERIFY(!second.isNull());
  }

  // The residential search: no range check, typed texts as bounds, list order.
  void residSearch() {
    for (const char* ip : {"10.1.0.9", "9.0.0.1", "10.1.0.1"}) {
      LinePtr made = line(ip, 0);
      made->setBindType("manual");
      c->lists.proxyTodayResidSerList << made;
    }
    QSignalSpy check(c, qOverload<bool, const QString&>(&Controller::checkSearchIp));
    QCOMPARE(ipsOf(c->searchTodayResidList("", "", "", "", "10.1", "")),
             QStringList({"10.1.0.9", "9.0.0.1", "10.1.0.1"}));
    QCOMPARE(ipsOf(c->searchTodayResidList("", "", "", "manual", "10.1.0.1", "10.1.0.9")),
             QStringList({"10.1.0.9", "10.1.0.1"}));
    QCOMPARE(ipsOf(c->searchTodayResidList("", "", "", "API", "", "")), QStringList());
    QCOMPARE(check.size(), 0);
    QCOMPARE(c->getBindTypeList(), QStringList({"manual", "API"}));
  }
};

// A class with Q_OBJECT inside a source file needs its generated .moc included here, or its slots
// have no meta-object to be run through.
ORV_QTEST_MAIN(TodayFavouritesTest)
#include "TodayFavouritesTest.moc"
