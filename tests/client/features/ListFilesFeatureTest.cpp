// The controller's list files and area list: the savers under the user's name, the engine
// start's loading with its port marks and shared lines, the former layout's files, the area
// answer and its cache file, the range check and the sorters.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

#include "PortInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"

namespace {

// Checks how the controller keeps its line lists and area list on disk. Most cases fill lists in
// memory or write files with writeList, call a saver or loader, and compare the decrypted file or
// the resulting lists and port entries. Each case starts with a new controller, an emptied cache
// folder, the user name bob and ports from 50000, all set by init, and a clock that stands still
// at this value. The savers hand their work to a list writer, so a case waits for it to be idle,
// or ends the controller, before it reads a file they wrote.
constexpr qint64 kNow = 1800000000;

// Gives 0 when the file cannot be examined, so a missing file fails a comparison with 0600. The
// mask drops the file type and keeps the permission and special bits.
unsigned modeOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

// A file that cannot be opened reads as empty, so a caller that must tell missing from empty
// checks for existence itself.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The age is in seconds before kNow: an age of 100 gives a bind time of 1799999900. Callers pass
// port 0 for a line that should mark no port.
LinePtr lineWith(const char* ip, qint64 age, int port) {
  LinePtr line = makeLine();
  line->setIp(QString::fromLatin1(ip));
  line->setBindTime(kNow - age);
  line->setBindPort(port);
  return line;
}

// Returns null for a port outside the created list. The callers use the result without a check, so
// they must ask only for ports that init set up.
PortInfo* entryFor(Controller* c, int port) {
  for (QObject* object : qAsConst(c->ports.portInfoList)) {
    auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getPort() == port) return entry;
  }
  return nullptr;
}

// Every port that refers to a line refers to one a list holds.
bool portsReferToListedLines(Controller* c) {
  for (QObject* object : qAsConst(c->ports.portInfoList)) {
    const auto* entry = qobject_cast<PortInfo*>(object);
    if (entry->getLineInfo() == nullptr) continue;
    bool listed = false;
    // The residential lists are not searched, in step with the load, which is expected to leave
    // them empty.
    for (const LineList* list :
         {&c->lists.proxyTodayServerInfoList, &c->lists.proxyTodayUnlimtSerList,
          &c->lists.proxyFavouriteInfoList, &c->lists.proxyFavouriteUnlimitInfoList,
          &c->staticIps.proxyTodayISPList, &c->staticIps.proxyTodayDCList})
      listed = listed || list->indexOf(entry->getLineInfo()) >= 0;
    if (!listed) return false;
  }
  return true;
}

// The file can be read as soon as this returns, without waiting for the list writer. A failed
// check here leaves only this helper; the calling case carries on with the failure recorded.
void writeList(Controller* c, const QString& name, const QList<LinePtr>& lines) {
  QList<QObject*> view;
  for (const LinePtr& line : lines) view << line.data();
  QVERIFY(c->saveJsonFile(view, c->files.cacheFilePath + QLatin1Char('/') + name));
}

}  // namespace

class ListFilesFeatureTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void saversWriteUnderTheUserName();
  void unsafeNamesWriteAndReadNothing();
  void savesCopyTheListAndLandInOrder();
  void engineStartLoadsTheFiles();
  void formerLayoutIsTakenOver();
  void areaAnswerAndCacheFile();
  void shippedAsnTableIsReadAndAppends();
  void rangeCheckAndSorters();

 private:
  // Not owned here. A case that deletes the controller must fetch it again before using this
  // pointer.
  Controller* c = nullptr;
  QString folder;
};

void ListFilesFeatureTest::init() {
  c = Controller::getInstance();
  // Ages are measured against this fixed time, so the limits on old lines do not depend on when or
  // how fast the test runs.
  c->timers.clock = [] { return kNow; };
  folder = c->files.cacheFilePath;
  QDir(folder).removeRecursively();
  QVERIFY(QDir().mkpath(folder));
  UserInfo::getInstance()->userName = QStringLiteral("bob");
  c->ports.startPort = 50000;
  c->ports.portNum = 100;
  // Comes after the start port and the count, from which the entries are built.
  c->createPortInfoList();
}

void ListFilesFeatureTest::cleanup() {
  delete Controller::getInstance();
  // No event loop runs at this point, so objects left to deleteLater are destroyed here by hand
  // and do not reach into the next case.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ListFilesFeatureTest::saversWriteUnderTheUserName() {
  // This array, the savers and the file names are matched by index, so a new list must be put at
  // the same place in all three.
  LineList* lists[] = {&c->lists.proxyTodayServerInfoList, &c->lists.proxyTodayUnlimtSerList,
                       &c->lists.proxyTodayResidSerList, &c->lists.proxyFavouriteInfoList,
                       &c->lists.proxyFavouriteUnlimitInfoList, &c->lists.proxyFavouriteResidInfoList,
                       &c->lists.proxyCheckIpInfoList, &c->staticIps.proxyTodayISPList,
                       &c->staticIps.proxyTodayDCList};
  for (LineList* list : lists) {
    // Two lines with one address: the file should hold one of them, while the list in memory keeps
    // both.
    list->append(lineWith("1.1.1.1", 5, 0));
    list->append(lineWith("1.1.1.1", 6, 0));
  }
  const QList<bool (Controller::*)()> savers{
      &Controller::saveTodayList, &Controller::saveTodayUnlimitList, &Controller::saveTodayResidList,
      &Controller::saveFavouriteList, &Controller::saveFavouriteUnlimitList,
      &Controller::saveFavouriteResidList, &Controller::saveCheckProxyList,
      &Controller::saveTodayISPList, &Controller::saveTodayDCList};
  const QStringList names{"bob_todayList.json", "bob_todayUnlimitList.json", "bob_todayResidList.json",
                          "bob_favouriteList.json", "bob_favouriteUnlimitList.json",
                          "bob_favouriteResidList.json", "bob_checkProxyList.json",
                          "bob_todayISPList.json", "bob_todayDCList.json"};
  for (int i = 0; i < savers.size(); ++i) {
    QVERIFY((c->*savers.at(i))());
    // A saver's true does not yet mean that the file is on disk; it may be read only once the
    // writer is idle.
    QVERIFY(c->files.listWriter->waitIdle(10000));
    const QString path = folder + QLatin1Char('/') + names.at(i);
    QCOMPARE(modeOf(path), 0600u);
    const QJsonArray array = QJsonDocument::fromJson(c->files.payloadCipher.decrypt(readAll(path))).array();
    QCOMPARE(array.size(), names.at(i).contains("check") ? 2 : 1);  // only the history keeps repeats
    QCOMPARE(lists[i]->size(), 2);
  }
  // An empty user name is accepted by the savers and gives a file name that begins with the
  // underscore.
  UserInfo::getInstance()->userName.clear();
  QVERIFY(c->saveTodayList());
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QVERIFY(QFileInfo::exists(folder + QStringLiteral("/_todayList.json")));
}

// The file is written away from the lines: it holds the list as it was at the call, later
// writes of the same file land after earlier ones, and the controller's end writes what is left.
void ListFilesFeatureTest::savesCopyTheListAndLandInOrder() {
  const QString path = folder + QStringLiteral("/bob_todayList.json");
  // A copy, because the last check decrypts the file after the controller has been deleted.
  const PayloadCipher cipher = c->files.payloadCipher;
  const auto ipsInFile = [&] {
    QStringList ips;
    for (const QJsonValue& value : QJsonDocument::fromJson(cipher.decrypt(readAll(path))).array())
      ips << value.toObject().value("ip").toString();
    return ips;
  };
  LineList& today = c->lists.proxyTodayServerInfoList;
  const LinePtr line = lineWith("1.1.1.1", 5, 0);
  today.append(line);
  QVERIFY(c->saveTodayList());
  // Both changes come after the save call, so neither the new address nor the added line may show
  // up in the file.
  line->setIp(QStringLiteral("2.2.2.2"));
  today.append(lineWith("3.3.3.3", 6, 0));
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QCOMPARE(ipsInFile(), QStringList{"1.1.1.1"});

  for (int i = 0; i < 200; ++i) today.append(lineWith(qPrintable(QStringLiteral("9.9.9.%1").arg(i)), 7, 0));
  QVERIFY(c->saveTodayList());
  const LinePtr direct = lineWith("4.4.4.4", 8, 0);
  QVERIFY(c->saveJsonFile({direct.data()}, path));
  QCOMPARE(ipsInFile(), QStringList{"4.4.4.4"});

  today.clear();
  today.append(lineWith("5.5.5.5", 9, 0));
  QVERIFY(c->saveTodayList());
  // Deleted without waiting for the writer: the destructor has to finish the pending write, as the
  // file is read straight after.
  delete c;
  QCOMPARE(ipsInFile(), QStringList{"5.5.5.5"});
  // Keeps the member from pointing at the deleted controller.
  c = Controller::getInstance();
}

void ListFilesFeatureTest::unsafeNamesWriteAndReadNothing() {
  c->lists.proxyTodayServerInfoList.append(lineWith("1.1.1.1", 5, 50001));
  const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // These names hold separators, are dot names or contain a zero character, which would cut the
  // path short once it is passed on as a C string.
  for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                              QStringLiteral("."), QStringLiteral(".."), QStringLiteral("n") + QChar(0)}) {
    UserInfo::getInstance()->userName = name;
    QVERIFY2(!c->saveTodayList(), qPrintable(name));
    // Loading under a refused name still empties the list, so the line is appended again to give
    // the next round's save something to write.
    c->loadUserListFiles();
    QVERIFY(c->lists.proxyTodayServerInfoList.isEmpty());
    c->lists.proxyTodayServerInfoList.append(lineWith("1.1.1.1", 5, 50001));
  }
  QVERIFY(c->files.listWriter->waitIdle(10000));
  QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  // This file would lie in the parent folder, which the listing compared above does not cover.
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/../x_todayList.json")));
  // The reader checks the name it is given by itself, not only the user name.
  QVERIFY(!c->readTodayListInfo(QStringLiteral("../bob_todayList.json")));
}

void ListFilesFeatureTest::engineStartLoadsTheFiles() {
  LinePtr today = lineWith("9.9.9.9", 100, 50005);
  today->setRemark(QStringLiteral("today's"));
  // Same address, age and port as today's line but another remark, so that the remark shows which
  // copy wins when the two are merged.
  LinePtr favourite = lineWith("9.9.9.9", 100, 50005);
  favourite->setRemark(QStringLiteral("my remark"));
  // The second line's age of 50000 seconds is past the limit for holding a port, while 100 seconds
  // is within it.
  writeList(c, "bob_todayList.json", {today, lineWith("8.8.8.8", 50000, 50006)});
  writeList(c, "bob_favouriteList.json", {favourite, lineWith("7.7.7.7", 10, 50007)});
  LinePtr unlimited = lineWith("6.6.6.6", 10, 50008);
  // This plan type is what makes port 50008 come out as an unlimited one below.
  unlimited->setPlanType(QStringLiteral("key"));
  writeList(c, "bob_todayUnlimitList.json", {unlimited});
  // Both residential files are written, yet neither may be loaded nor mark port 50009.
  writeList(c, "bob_todayResidList.json", {lineWith("5.5.5.5", 10, 50009)});
  writeList(c, "bob_favouriteResidList.json", {lineWith("5.5.5.5", 10, 50009)});
  QList<LinePtr> isp;
  for (const char* ip : {"4.4.4.1", "4.4.4.2", "4.4.4.3"}) {
    isp << lineWith(ip, 10, 0);
    // Expires 1000 seconds after the fixed clock, so the three lines are still valid and all
    // count.
    isp.last()->setExpireTime(kNow + 1000);
  }
  writeList(c, "bob_todayISPList.json", isp);

  c->loadUserListFiles();
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 2);
  QCOMPARE(c->lists.proxyFavouriteInfoList.size(), 2);
  LinePtr shared = c->lists.proxyFavouriteInfoList.firstWithIp(QStringLiteral("9.9.9.9"));
  // Compares the pointers, not the contents: both lists must hold the same object, so that a
  // change made through one is seen in the other.
  QCOMPARE(shared, c->lists.proxyTodayServerInfoList.firstWithIp(QStringLiteral("9.9.9.9")));
  QCOMPARE(shared->getRemark(), QStringLiteral("my remark"));
  QCOMPARE(entryFor(c, 50005)->heldLine(), shared);
  QCOMPARE(entryFor(c, 50005)->getPlanType(), PlanKind::socks5);
  QVERIFY(!entryFor(c, 50006)->getUsed());  // too old to hold its port
  QCOMPARE(entryFor(c, 50008)->getPlanType(), PlanKind::s5Unlimited);
  QVERIFY(c->lists.proxyTodayResidSerList.isEmpty() && c->lists.proxyFavouriteResidInfoList.isEmpty());
  QVERIFY(!entryFor(c, 50009)->getUsed());
  QCOMPARE(c->staticIps.ispIpNums, 3);

  // Stopping and loading again leaves no port with a line of the emptied lists.
  QPointer<ProxyServerInfo> old = shared.data();
  // The case's own reference has to go first, since it would keep the line alive and the weak
  // pointer could not become null.
  shared.reset();
  c->clearProxyState();
  c->loadUserListFiles();
  QVERIFY(portsReferToListedLines(c));
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 2);
  c->loadUserListFiles();  // a port still marked from the last load is re-marked, not left behind
  QVERIFY(portsReferToListedLines(c));
  QCOMPARE(entryFor(c, 50005)->heldLine(), c->lists.proxyTodayServerInfoList.firstWithIp(QStringLiteral("9.9.9.9")));
  // Runs pending deleteLater calls now, so that the check on the old line does not depend on an
  // event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!old);  // the first load's line is gone, nothing refers to it

  // The ISP count: an empty array gives 0 (the list is not emptied by its reader), a text that
  // is no array leaves it.
  c->staticIps.proxyTodayISPList.clear();
  writeList(c, "bob_todayISPList.json", {});
  QVERIFY(c->readISPListInfo(QStringLiteral("bob_todayISPList.json")));
  QCOMPARE(c->staticIps.ispIpNums, 0);
  // A value that neither an empty array nor the three lines from before would give, so an
  // untouched count can be recognised.
  c->staticIps.ispIpNums = 7;
  QFile garbage(folder + QStringLiteral("/bob_todayISPList.json"));
  QVERIFY(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a list");
  garbage.close();
  // The result is true here too, so it does not tell whether the file held a list.
  QVERIFY(c->readISPListInfo(QStringLiteral("bob_todayISPList.json")));
  QCOMPARE(c->staticIps.ispIpNums, 7);
}

void ListFilesFeatureTest::formerLayoutIsTakenOver() {
  // Today's list has no file under bob's name and is moved; the favourites have one, which must
  // win over the former file.
  writeList(c, "todayList.json", {lineWith("3.3.3.3", 10, 50003)});
  writeList(c, "favouriteList.json", {lineWith("2.2.2.2", 10, 0)});
  writeList(c, "bob_favouriteList.json", {lineWith("1.1.1.1", 10, 0)});
  const QByteArray formerFavourites = readAll(folder + QStringLiteral("/favouriteList.json"));
  c->takeOverLegacyListFiles();
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/todayList.json")));
  QCOMPARE(readAll(folder + QStringLiteral("/favouriteList.json")), formerFavourites);  // bob's exists
  c->loadUserListFiles();
  QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
  QCOMPARE(c->lists.proxyTodayServerInfoList.first()->getIp(), QStringLiteral("3.3.3.3"));
  QCOMPARE(c->lists.proxyTodayServerInfoList.first()->getId(), -1);
  QCOMPARE(c->lists.proxyFavouriteInfoList.first()->getIp(), QStringLiteral("1.1.1.1"));

  // No stored account: the former file stays.
  UserInfo::getInstance()->userName.clear();
  writeList(c, "todayList.json", {lineWith("3.3.3.3", 10, 0)});
  c->takeOverLegacyListFiles();
  QVERIFY(QFileInfo::exists(folder + QStringLiteral("/todayList.json")));
  // The takeover must not use the underscore name for an empty user, although the savers do.
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/_todayList.json")));
}

void ListFilesFeatureTest::areaAnswerAndCacheFile() {
  // Builds the same object for the same arguments, so the saved file can be compared with a second
  // call. Names are padded to three digits, as in Land 042.
  const auto answerWith = [](int count, int code) {
    QJsonArray data;
    for (int i = 0; i < count; ++i)
      data << QJsonObject{{"code", QString::number(i)}, {"name", QStringLiteral("Land %1").arg(i, 3, 10, QLatin1Char('0'))},
                          {"state_list", QJsonArray{QJsonObject{{"code", "s"}, {"name", "State"}}}}};
    return QJsonObject{{"code", code}, {"msg", ""}, {"data", data}};
  };
  QSignalSpy status(c, &Controller::getAreaListStatus);
  const QString file = folder + QStringLiteral("/areaList.json");
  // One hundred countries is the smallest answer accepted; the 99 further down are refused.
  c->dealAreaList(answerWith(100, 0), false);
  QCOMPARE(status.takeFirst(), (QVariantList{true, QString()}));
  QCOMPARE(c->getCountryNameList().size(), 100);
  QCOMPARE(QJsonDocument::fromJson(c->files.payloadCipher.decrypt(readAll(file))).object(), answerWith(100, 0));
  QCOMPARE(modeOf(file), 0600u);
  const QByteArray saved = readAll(file);

  c->dealAreaList(answerWith(99, 0), false);
  QCOMPARE(status.takeFirst(), (QVariantList{false, QStringLiteral("countryItemList num < 100")}));
  // With 300 countries the number cannot be the reason for the refusal, only the code; the message
  // is the answer's own empty msg.
  c->dealAreaList(answerWith(300, 1), false);
  QCOMPARE(status.takeFirst(), (QVariantList{false, QString()}));
  QCOMPARE(c->getCountryNameList().size(), 100);  // kept
  QCOMPARE(readAll(file), saved);

  // A fresh controller rebuilds the list from the file and writes nothing.
  delete Controller::getInstance();
  c = Controller::getInstance();
  QVERIFY(c->getCountryNameList().isEmpty());
  QVERIFY(c->readAreaList());
  QCOMPARE(c->getCountryNameList().first(), QStringLiteral("Land 000"));
  // The country is found whatever the case of its letters: land 042 finds Land 042.
  QCOMPARE(c->getStateNameList(QStringLiteral("land 042")), QStringList{"State"});
  QCOMPARE(readAll(file), saved);
  QFile::remove(file);
  QVERIFY(!c->readAreaList());

  // The area route's failure row.
  QSignalSpy timeout(c, &Controller::getAreaListTimeout);
  // The failed request is told by its address and route followed by a bar.
  c->dealReplyTimeOut(c->addresses.webDomain4Line + c->addresses.areaListRoute + QStringLiteral("|"));
  QCOMPARE(timeout.count(), 1);
}

// The table beside the program has CR LF line ends and one comma per line, so that every line
// gives an item; a second read appends the table again.
void ListFilesFeatureTest::shippedAsnTableIsReadAndAppends() {
  QFile shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/asn.txt"));
  QVERIFY(shipped.open(QIODevice::ReadOnly));
  const QByteArray text = shipped.readAll();
  const int lines = text.count("\r\n");
  QVERIFY(lines > 0);
  // Shows that no line ends in a bare line feed, so the count of CR LF pairs is the number of
  // items to expect.
  QCOMPARE(text.count('\n'), lines);
  // Reading appends, so items loaded earlier would spoil the count.
  c->lists.asnList.clear();
  QVERIFY(c->readASNInfo());
  QCOMPARE(c->lists.asnList.size(), lines);
  // An empty search text matches the whole table.
  QCOMPARE(c->searchAsn(QString()).size(), lines);
  QVERIFY(c->readASNInfo());
  QCOMPARE(c->lists.asnList.size(), 2 * lines);
}

void ListFilesFeatureTest::rangeCheckAndSorters() {
  // The signal shares its name with the method called below, so the overload has to be picked by
  // its parameters.
  QSignalSpy refused(c, qOverload<bool, const QString&>(&Controller::checkSearchIp));
  // Equal bounds form a valid range of one; only a start above the end is refused.
  QVERIFY(c->checkSearchIp(QStringLiteral("10.1"), QStringLiteral("10.1")));
  QCOMPARE(refused.count(), 0);
  QVERIFY(!c->checkSearchIp(QStringLiteral("10.2"), QStringLiteral("10.1")));
  QCOMPARE(refused.takeFirst(), (QVariantList{false, QStringLiteral("IP format filling error!")}));

  for (int id : {2, 5, 1}) {
    // Each id also serves as the age, so the two sorts give different first lines: by id the order
    // starts with 5, by bind time with 1, bound one second before kNow.
    LinePtr line = lineWith("x", id, 0);
    line->setId(id);
    c->lists.proxyFavouriteInfoList.append(line);
  }
  const QList<QObject*> copy = c->favouriteSortById();
  // The sort reorders the controller's own list; what it returns is a copy in that same order.
  QCOMPARE(copy, c->lists.proxyFavouriteInfoList.view());
  QCOMPARE(c->lists.proxyFavouriteInfoList.first()->getId(), 5);
  c->favouriteSortByBindTime();  // the smallest age is the newest bind
  QCOMPARE(c->lists.proxyFavouriteInfoList.first()->getId(), 1);
}

ORV_QTEST_MAIN(ListFilesFeatureTest)
#include "ListFilesFeatureTest.moc"
