// The engine's answers to line and static-IP binds, changes and checks, on a ten-port table
// whose lines sit in the line list, the today list, the favourites, nowhere, or among the
// change candidates: the lists, the shared objects, the port entries, the files, the signals
// and the error upload the fake service got.
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <functional>

#include "TestMain.h"
#include "controller/state/LineView.h"
#include "features/BindingFixture.h"

using namespace fixture;

namespace {

// The tests take their fixed IPs from here, and the notes give the places populate() puts them. An
// IP's place decides the path a bind takes, so moving one between lists changes what the rows
// expect.
const QString A = QStringLiteral("203.0.113.1");  // in the line list, and a favourite
const QString B = QStringLiteral("203.0.113.2");  // today, on 50003; the line being changed
const QString C = QStringLiteral("203.0.113.3");  // a favourite without a port
const QString D = QStringLiteral("203.0.113.4");  // a change candidate
const QString N = QStringLiteral("203.0.113.9");  // on no list

// A non-zero code carries empty data, so returnCode is dropped: answerOf(-1, 0) has no authsession
// to upload. With code 0 the return code decides, and the rows expect 1 to be accepted and 2 or 3
// to be refused.
QJsonObject answerOf(int code, int returnCode) {
  if (code != 0)
    return QJsonObject{{"code", code}, {"msg", "__PARAMETER_ERROR"}, {"data", QJsonObject()}};
  return QJsonObject{{"code", 0},
                     {"msg", "OK"},
                     {"data", QJsonObject{{"return_code", returnCode},
                                          {"authsession", "auth-1"},
                                          {"bind_message", "refused by service"},
                                          {"sessionid", "sess-1"},
                                          {"user_rem_ip_num", 0}}}};
}

// Keeps a shared pointer to each line, so a row can still inspect a line after the lists have let
// it go, as with the change candidate that an accepted change removes.
struct Lines {
  LinePtr a, favouriteA, b, c, d, checkA, checkOther;
};

// Fills the lists of the one Controller by appending, without clearing anything, so it has to run
// after a BindSetup is constructed and once for each setup.
Lines populate() {
  Controller* c = Controller::getInstance();
  // a, favouriteA and checkA are three separate objects with the same IP. This lets a row tell
  // which object a list holds, which comparing IPs could not show.
  Lines l{line(A), line(A), line(B, 50003, 7), line(C), line(D), line(A), line(N)};
  l.favouriteA->setRemark(QStringLiteral("kept apart"));
  c->lists.proxyServerInfoList.append(l.a);
  c->lists.proxyTodayServerInfoList.append(l.b);
  // The today line and the entry of port 50003 must refer to each other before the bind, otherwise
  // the rows that move, refuse or take over that port would start from an empty entry.
  hold(l.b);
  c->lists.proxyFavouriteInfoList.append(l.c);
  c->lists.proxyFavouriteInfoList.append(l.favouriteA);
  c->lists.proxyChangeIpInfoList.append(l.d);
  // The line with the other IP goes in first, so marking the first check line instead of the
  // matching one would fail the rows.
  c->lists.proxyCheckIpInfoList.append(l.checkOther);
  c->lists.proxyCheckIpInfoList.append(l.checkA);
  // Makes the line on 50003 the one being changed. With flag 0 on that port, a tag with the
  // candidate's IP is then answered as a change, while a tag with the line's own IP is a plain
  // re-bind.
  c->setChangeIpInfo(l.b->getSessionId(), B, 50003, "srv", l.b->getSn(), "US", "CA", "LA", "us");
  return l;
}

struct Row {
  const char* name;
  QString tag;
  QJsonObject answer;
  bool success;
  // Runs after the signals were compared and, for a refusal, after the error upload arrived, so it
  // may read the upload directly.
  std::function<void(const Lines&, BindSetup&)> check;
};

}  // namespace

// Q_OBJECT stands in a .cpp file here, so the moc include at the end of the file is needed for the
// class to link.
class BindAnswersTest : public QObject {
  Q_OBJECT

 private slots:
  void lineAnswers();
  void staticAnswers();
  void answersThroughTheDispatcher();
  void viewsHandedBeforeABindKeepTheirRows();
};

// Feeds each answer straight into dealSetPortSession, without a request to the engine, and
// compares signals, lists, entries and files. The dispatcher's part is tested separately below.
void BindAnswersTest::lineAnswers() {
  Controller* c = Controller::getInstance();
  const QList<Row> rows{
      {"new line accepted", "50001:1:" + A, answerOf(0, 1), true,
       [c](const Lines& l, BindSetup& f) {
         // Comparing the pointers proves that the object from the line list was moved, not copied.
         QCOMPARE(c->lists.proxyTodayServerInfoList.first(), l.a);
         // The today line was made with 7, so the next one filed gets 8.
         QCOMPARE(l.a->getId(), 8);
         QCOMPARE(l.a->getBindPort(), 50001);
         QCOMPARE(l.a->getBindTime(), now);
         QVERIFY(l.a->isNewBind);
         QCOMPARE(l.a->getBindType(), QStringLiteral("manual"));
         QCOMPARE(c->lists.proxyServerInfoList.size(), 0);
         QCOMPARE(entry(50001)->heldLine(), l.a);
         QCOMPARE(entry(50001)->getPlanType(), PlanKind::socks5);
         // The same answer with return code 3 leaves 5, and its user_rem_ip_num is 0 both times:
         // an accepted new line takes one off the count, and the field is not copied.
         QCOMPARE(UserInfo::getInstance()->ipNums, 4);
         // The favourite of that IP is now the bound object itself.
         QVERIFY(c->lists.proxyFavouriteInfoList.indexOf(l.a.data()) >= 0);
         QVERIFY(c->lists.proxyFavouriteInfoList.indexOf(l.favouriteA.data()) < 0);
         // Only the check line with the bound IP is marked, even on a bind without the checkIp
         // element: 1 for accepted, and -1 in the refused check row below.
         QCOMPARE(l.checkA->getProxyStatus(), 1);
         QCOMPARE(l.checkOther->getProxyStatus(), 0);
         QCOMPARE(f.savedList(ListKind::today).first().toObject().value("ip").toString(), A);
         // Still two favourites: the bound object took the place of the old one and was not added
         // beside it.
         QCOMPARE(f.savedList(ListKind::favourite).size(), 2);
       }},
      {"new line refused", "50001:1:" + A, answerOf(0, 3), false,
       [c](const Lines& l, BindSetup& f) {
         // Filed with port 0; the engine holds nothing, nor does the table.
         QCOMPARE(c->lists.proxyTodayServerInfoList.first(), l.a);
         QCOMPARE(l.a->getBindPort(), 0);
         QCOMPARE(l.a->getBindTime(), 0);
         QVERIFY(!entry(50001)->getUsed());
         QCOMPARE(UserInfo::getInstance()->ipNums, 5);
         const FakeEngine::Request upload = f.uploads("/api/errorupload").value(0);
         // The IP and the auth session are enciphered in the upload, while the return code, port,
         // message and check IP are compared as plain bytes.
         QCOMPARE(f.deciphered(FakeEngine::field(upload, "ip")), A);
         QCOMPARE(f.deciphered(FakeEngine::field(upload, "authsession")), QStringLiteral("auth-1"));
         QCOMPARE(FakeEngine::field(upload, "returncode"), QByteArray("3"));
         QCOMPARE(FakeEngine::field(upload, "bindport"), QByteArray("50001"));
         QCOMPARE(FakeEngine::field(upload, "message"), QByteArray("refused by service"));
         QCOMPARE(FakeEngine::field(upload, "checkip"), QByteArray("198.51.100.200"));
         QVERIFY(f.saved(ListKind::today) && f.saved(ListKind::favourite));
       }},
      {"form check refused", "50001:1:" + A, answerOf(-1, 0), false,
       [c](const Lines& l, BindSetup& f) {
         // The engine changed nothing: neither do the lists.
         QCOMPARE(c->lists.proxyServerInfoList.first(), l.a);
         // Unlike a refusal by return code, an answer with a non-zero code files nothing under
         // today, so only the line put there by populate() remains.
         QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
         QCOMPARE(entry(50003)->heldLine(), l.b);
         const FakeEngine::Request upload = f.uploads("/api/errorupload").value(0);
         // The data object is empty, so the session is empty and the return code is sent as 0.
         QCOMPARE(f.deciphered(FakeEngine::field(upload, "authsession")), QString());
         QCOMPARE(FakeEngine::field(upload, "returncode"), QByteArray("0"));
         QVERIFY(f.saved(ListKind::today));
       }},
      {"today line on another port", "50004:1:" + B, answerOf(0, 1), true,
       [c](const Lines& l, BindSetup&) {
         // The line moves from 50003 to 50004, so the old entry must lose its mark, its line and
         // its plan. Otherwise two ports would show the same line.
         QVERIFY(!entry(50003)->getUsed() && entry(50003)->getLineInfo() == nullptr);
         QVERIFY(entry(50003)->getPlanType().isEmpty());
         QCOMPARE(entry(50004)->heldLine(), l.b);
         QCOMPARE(l.b->getBindPort(), 50004);
         // It was already in the today list, so it does not count as new and the list does not
         // grow.
         QVERIFY(!l.b->isNewBind);
         QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
       }},
      {"today line refused again", "50003:1:" + B, answerOf(0, 2), false,
       [](const Lines& l, BindSetup&) {
         // A refusal empties the port even when the line was already bound to it: 50003 ends with
         // no line, and the line with port 0.
         QVERIFY(!entry(50003)->getUsed() && entry(50003)->getLineInfo() == nullptr);
         QCOMPARE(l.b->getBindPort(), 0);
       }},
      {"port taken from another line", "50003:1:" + A, answerOf(0, 1), true,
       [](const Lines& l, BindSetup&) {
         // Both sides of the takeover must change: the former line drops to port 0 and the entry
         // refers to the new one.
         QCOMPARE(l.b->getBindPort(), 0);
         QCOMPARE(entry(50003)->heldLine(), l.a);
       }},
      {"favourite bound", "50005:1:" + C, answerOf(0, 1), true,
       [c](const Lines& l, BindSetup&) {
         // A line found only among the favourites is filed at the head of the today list as the
         // same object, so both lists share it.
         QCOMPARE(c->lists.proxyTodayServerInfoList.first(), l.c);
         QCOMPARE(l.c->getId(), 8);
         QCOMPARE(c->lists.proxyFavouriteInfoList.first(), l.c);  // newest bind first
         QCOMPARE(entry(50005)->heldLine(), l.c);
       }},
      {"line on no list", "50005:1:" + N, answerOf(0, 1), true,
       [c](const Lines&, BindSetup&) {
         // The engine holds the port all the same: it is marked, with no line.
         QVERIFY(entry(50005)->getUsed() && entry(50005)->getLineInfo() == nullptr);
         // No line is made up for an unknown IP, so the today list keeps its one line.
         QCOMPARE(c->lists.proxyTodayServerInfoList.size(), 1);
       }},
      {"line on no list refused", "50003:1:" + N, answerOf(0, 3), false,
       [](const Lines& l, BindSetup&) {
         // The engine emptied the port: its former line no longer holds it.
         QVERIFY(!entry(50003)->getUsed() && entry(50003)->getLineInfo() == nullptr);
         QCOMPARE(l.b->getBindPort(), 0);
       }},
      {"free re-bind keeps the bind time", "50003:0:" + B, answerOf(0, 1), true,
       [](const Lines& l, BindSetup&) {
         // Flag 0 leaves the earlier bind time, ten minutes before now, whereas the first row's
         // flag 1 sets it to now.
         QCOMPARE(l.b->getBindTime(), now - 600);
         QCOMPARE(entry(50003)->heldLine(), l.b);
       }},
      {"change accepted", "50003:0:" + D, answerOf(0, 1), true,
       [c](const Lines& l, BindSetup&) {
         // The bound object stays and takes over the candidate's IP and sn, so the entry and the
         // today list need no new pointer. The used candidate leaves its list.
         QCOMPARE(l.b->getIp(), D);
         QCOMPARE(l.b->getSn(), l.d->getSn());
         QCOMPARE(l.b->getBindTime(), now);
         QCOMPARE(entry(50003)->heldLine(), l.b);
         QCOMPARE(c->lists.proxyChangeIpInfoList.size(), 0);
       }},
      {"change refused by the service", "50003:0:" + D,
       QJsonObject{{"code", -103}, {"msg", "change ip fail,ip:x"}, {"data", QJsonObject()}}, false,
       [c](const Lines& l, BindSetup&) {
         // Code -103 costs the line its port but not its identity: it keeps the old IP with port
         // 0, and the candidate stays in its list.
         QVERIFY(!entry(50003)->getUsed());
         QCOMPARE(l.b->getBindPort(), 0);
         QCOMPARE(l.b->getIp(), B);
         QCOMPARE(c->lists.proxyChangeIpInfoList.size(), 1);
       }},
      {"change not supported", "50003:0:" + D,
       QJsonObject{{"code", -111}, {"msg", "not support change ip,port:50003"}, {"data", QJsonObject()}},
       false,
       [](const Lines& l, BindSetup&) {
         // Code -111 is a failure too, yet the port and the line stay bound, so the two codes must
         // not be handled alike.
         QCOMPARE(entry(50003)->heldLine(), l.b);
         QCOMPARE(l.b->getBindPort(), 50003);
       }},
      {"check bind refused", "50005:1:" + A + ":checkIp", answerOf(0, 3), false,
       [](const Lines& l, BindSetup&) {
         QCOMPARE(l.checkA->getProxyStatus(), -1);
         QCOMPARE(l.checkOther->getProxyStatus(), 0);
       }},
      {"unlimited", "50005:1:" + A + ":isUnlimit", answerOf(0, 1), true,
       [](const Lines&, BindSetup& f) {
         // The isUnlimit element sends the result to the unlimited files alone and takes nothing
         // off the IP count.
         QVERIFY(f.saved(ListKind::todayUnlimit) && f.saved(ListKind::favouriteUnlimit));
         QVERIFY(!f.saved(ListKind::today) && !f.saved(ListKind::favourite));
         QCOMPARE(UserInfo::getInstance()->ipNums, 5);
       }},
      {"other fourth element", "50005:1:" + A + ":other", answerOf(0, 1), true,
       [c](const Lines& l, BindSetup& f) {
         // With an unknown fourth element the accepted line stays in the line list, but the today
         // file is written all the same.
         QCOMPARE(c->lists.proxyServerInfoList.first(), l.a);
         QVERIFY(f.saved(ListKind::today));
       }},
  };
  for (const Row& row : rows) {
    qInfo() << "row:" << row.name;
    // A new setup for each row, made before populate() and before the spies, keeps one row's binds
    // out of the next.
    BindSetup setup;
    // Has to be in place before the handler runs, because a refusal sends the upload.
    setup.service.answer("/api/errorupload", R"({"code":1})");
    const Lines lines = populate();
    QSignalSpy status(c, &Controller::setPortSessionStatus);
    QSignalSpy change(c, &Controller::changeIpSession);
    QJsonObject answer = row.answer;
    c->dealSetPortSession(answer, row.tag);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), row.success);
    const QStringList parts = row.tag.split(':');
    QCOMPARE(status.at(0).at(1).toString(),
             row.success ? QStringLiteral("Bind Success!")
                         : "Binding " + parts.at(2) + ":" + parts.at(0) + " failed, please try again.");
    // Only the change rows are compared here. A refused change signals false with an empty IP, and
    // value(0) gives an empty list if nothing was emitted, so that fails the comparison and does
    // not index out of range.
    if (row.tag.startsWith("50003:0:" + D))
      QCOMPARE(change.value(0), (QVariantList{row.success, row.success ? D : QString()}));
    // The upload arrives through the event loop, so it is waited for before the check reads it.
    if (!row.success) QTRY_COMPARE(setup.uploads("/api/errorupload").size(), 1);
    row.check(lines, setup);
    // No entry refers to a line that no list holds.
    for (QObject* object : c->ports.portInfoList) {
      auto* held = qobject_cast<PortInfo*>(object);
      if (held->getLineInfo() == nullptr) continue;
      // Either today list may hold the line, since an unlimited bind files it in the other one.
      const bool listed = c->lists.proxyTodayServerInfoList.indexOf(held->getLineInfo()) >= 0 ||
                          c->lists.proxyTodayUnlimtSerList.indexOf(held->getLineInfo()) >= 0;
      QVERIFY2(listed, row.name);
    }
    // A failed QCOMPARE inside the lambda returns from the lambda only, so the loop has to ask for
    // the failure and stop.
    if (QTest::currentTestFailed()) {
      qWarning() << "failed row:" << row.name;
      return;
    }
  }
}

// Here the tag is port, IP, a third element and a last one that picks the kind: 0 for ISP, 1 for
// DC.
void BindAnswersTest::staticAnswers() {
  Controller* c = Controller::getInstance();
  const QJsonObject ok{{"code", 0},
                       {"msg", "OK"},
                       {"data", QJsonObject{{"bind_port", 50005},
                                            {"Server", "192.0.2.10"},
                                            {"IpTime", "86400"},
                                            {"ExpiredTime", 1800000000}}}};
  const QString isp = QStringLiteral("192.0.2.10");
  const QString dc = QStringLiteral("192.0.2.20");
  struct StaticRow {
    const char* name;
    QString tag;
    QJsonObject answer;
    std::function<void(BindSetup&)> check;
  };
  const QList<StaticRow> rows{
      {"ISP line from the search", "50005:" + isp + ":jp:0", ok,
       [c, isp](BindSetup& f) {
         const LinePtr bound = c->staticIps.proxyTodayISPList.first();
         QCOMPARE(bound->getIp(), isp);
         QCOMPARE(bound->getId(), 8);
         QVERIFY(bound->isNewBind);
         QCOMPARE(bound->getExpireTime(), 1800000000);
         QCOMPARE(c->staticIps.proxyISPServerInfoList.size(), 0);
         QCOMPARE(entry(50005)->heldLine(), bound);
         QCOMPARE(entry(50005)->getPlanType(), PlanKind::isp);
         // The bound line and the one that was already there are both written, and the DC file is
         // left alone.
         QCOMPARE(f.savedList(ListKind::todayIsp).size(), 2);
         QVERIFY(!f.saved(ListKind::todayDc));
       }},
      {"DC line moves to another port", "50006:" + dc + ":jp:1", ok,
       [c](BindSetup& f) {
         QVERIFY(!entry(50004)->getUsed());
         QCOMPARE(entry(50006)->heldLine(), c->staticIps.proxyTodayDCList.first());
         QCOMPARE(entry(50006)->getPlanType(), PlanKind::dc);
         QVERIFY(f.saved(ListKind::todayDc));
       }},
      {"port held by another line", "50003:" + dc + ":jp:1", ok,
       [c](BindSetup&) {
         // Ports are shared between the kinds: a DC line taking 50003 leaves the session line
         // there with port 0.
         QCOMPARE(c->lists.proxyTodayServerInfoList.first()->getBindPort(), 0);
         QCOMPARE(entry(50003)->heldLine(), c->staticIps.proxyTodayDCList.first());
       }},
      {"IP on no list", "50007:192.0.2.99:jp:0", ok,
       [](BindSetup& f) {
         QVERIFY(entry(50007)->getUsed() && entry(50007)->getLineInfo() == nullptr);
         // With no line to go by, the plan still comes from the tag's last element.
         QCOMPARE(entry(50007)->getPlanType(), PlanKind::isp);
         QVERIFY(f.saved(ListKind::todayIsp));
       }},
      {"three elements", "50007:" + isp + ":jp", ok,
       [c](BindSetup& f) {
         // A tag without the last element still signals success, which the loop compares, but
         // moves no line, marks no port and writes no file.
         QCOMPARE(c->staticIps.proxyISPServerInfoList.size(), 1);
         QVERIFY(!entry(50007)->getUsed());
         QVERIFY(!f.saved(ListKind::todayIsp));
       }},
  };
  for (const StaticRow& row : rows) {
    qInfo() << "row:" << row.name;
    BindSetup setup;
    c->staticIps.proxyISPServerInfoList.append(line(isp));
    // Made with 7, so the newly bound ISP line is expected to get 8.
    c->staticIps.proxyTodayISPList.append(line(QStringLiteral("192.0.2.11"), 0, 7));
    const LinePtr dcLine = line(dc, 50004);
    c->staticIps.proxyTodayDCList.append(dcLine);
    hold(dcLine);
    const LinePtr other = line(QStringLiteral("203.0.113.2"), 50003);
    c->lists.proxyTodayServerInfoList.append(other);
    hold(other);
    QSignalSpy status(c, &Controller::setPortSessionStatus);
    QJsonObject answer = row.answer;
    c->dealSetPortISP(answer, row.tag);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0), (QVariantList{true, QStringLiteral("Bind Success!")}));
    row.check(setup);
    if (QTest::currentTestFailed()) {
      qWarning() << "failed row:" << row.name;
      return;
    }
  }
  // A failure shows the engine's text and changes nothing.
  BindSetup setup;
  c->staticIps.proxyISPServerInfoList.append(line(isp));
  QSignalSpy status(c, &Controller::setPortSessionStatus);
  QJsonObject refused{{"code", -1}, {"msg", "ILLEGAL_PARAMETER_PORT"}, {"data", QJsonObject()}};
  c->dealSetPortISP(refused, "50005:" + isp + ":jp:0");
  // The engine's text is passed on as it is, unlike the session binds, which build their own
  // sentence from IP and port.
  QCOMPARE(status.at(0), (QVariantList{false, QStringLiteral("ILLEGAL_PARAMETER_PORT")}));
  QCOMPARE(c->staticIps.proxyISPServerInfoList.size(), 1);
  QVERIFY(!setup.saved(ListKind::todayIsp));
}

void BindAnswersTest::answersThroughTheDispatcher() {
  // The enciphered success and the plain failure both reach the handler.
  Controller* c = Controller::getInstance();
  BindSetup setup;
  setup.service.answer("/api/errorupload", R"({"code":1})");
  const Lines lines = populate();
  QSignalSpy status(c, &Controller::setPortSessionStatus);
  // The reply is enciphered with the payload cipher, so the dispatcher must decipher it before the
  // handler can read it.
  setup.engine.answer("/api/set_port_session",
                      c->files.payloadCipher
                          .encrypt(QString::fromUtf8(QJsonDocument(answerOf(0, 1)).toJson()))
                          .toUtf8());
  c->setPortSession("sid", A, 50006, "srv", "sn", 0, "US-LA-CA", "us", true, true);
  // Compared directly after the call, so this relies on setPortSession returning only once the
  // answer has been handled. One spy collects both calls, hence last().
  QCOMPARE(status.last(), (QVariantList{true, QStringLiteral("Bind Success!")}));
  QCOMPARE(entry(50006)->heldLine(), lines.a);
  setup.engine.answer("/api/set_port_session", R"({"code":-1,"msg":"ILLEGAL_PARAMETER2","data":{}})");
  c->setPortSession("sid", C, 50007, "srv", "sn", 0, "US", "us", true, true);
  QCOMPARE(status.last(),
           (QVariantList{false, QStringLiteral("Binding 203.0.113.3:50007 failed, please try again.")}));
  // The counter must be back at 0 after a success as well as after a failure.
  QCOMPARE(c->requests.waitSetPortChan, 0);
}

// The pages' views handed before a bind hold the very lists the bind changes: after it they show
// every row they showed, and each row's line lives as long as the view, even once no list holds
// it (the line list's other line after the list lets go, the today line of the bound IP that the
// bind replaced). When the views go, so do the lines only they held.
void BindAnswersTest::viewsHandedBeforeABindKeepTheirRows() {
  Controller* c = Controller::getInstance();
  BindSetup setup;
  // QPointer does not own its object and turns null when it is destroyed, so these watch the
  // lifetimes without extending them.
  QPointer<ProxyServerInfo> bound, other, replaced;
  {
    // The strong pointers end with this block. From then on only the lists, and later the views,
    // keep the lines alive.
    const LinePtr a = line(A), o = line(QStringLiteral("203.0.113.5")), todayA = line(A, 0, 3);
    bound = a.data();
    other = o.data();
    replaced = todayA.data();
    c->lists.proxyServerInfoList << a << o;
    c->lists.proxyTodayServerInfoList << todayA;
  }
  const auto handed = [](QObject* view) { return QPointer<LineView>(qobject_cast<LineView*>(view)); };
  // No event loop runs here to carry out deleteLater, so the deletes are sent by hand. One delete
  // can post another, hence several rounds.
  const auto deferredDeletes = [] {
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const QPointer<LineView> older = handed(c->getProxyServerInfo());
  const QPointer<LineView> latest = handed(c->getProxyServerInfo());
  const QPointer<LineView> search = handed(c->searchTodayList("", "", "", "", "", ""));
  const QPointer<LineView> today = handed(c->getTodayProxyServerInfo());
  QVERIFY(older && latest && search && today);

  QJsonObject answer = answerOf(0, 1);
  c->dealSetPortSession(answer, "50001:1:" + A);
  // The bound line left the line list and replaced the today line with the same IP, so that one is
  // now held by the views alone.
  QCOMPARE(c->lists.proxyServerInfoList.view(), QList<QObject*>({other.data()}));
  QCOMPARE(c->lists.proxyTodayServerInfoList.view(), QList<QObject*>({bound.data()}));
  // Any delete already posted is carried out now, so the next check proves that the views really
  // hold the line.
  deferredDeletes();
  QVERIFY(replaced);
  QCOMPARE(search->view(), QList<QObject*>({replaced.data()}));
  QCOMPARE(today->view(), QList<QObject*>({replaced.data()}));
  c->lists.proxyServerInfoList.clear();
  deferredDeletes();
  QVERIFY(other);
  // Both views from the same getter must keep both rows in their order, although the list is now
  // empty.
  for (LineView* view : {older.data(), latest.data()}) {
    QCOMPARE(view->view(), QList<QObject*>({bound.data(), other.data()}));
    QCOMPARE(view->rowCount(), 2);
    QCOMPARE(view->data(view->index(1), view->roleNames().key("modelData")).value<QObject*>(), other.data());
  }

  // Views handed now show the lists as they are.
  QCOMPARE(handed(c->getProxyServerInfo())->length(), 0);
  QCOMPARE(handed(c->getProxyServerInfo())->length(), 0);
  QCOMPARE(handed(c->searchTodayList("", "", "", "", "", ""))->view(), QList<QObject*>({bound.data()}));
  QCOMPARE(handed(c->getTodayProxyServerInfo())->view(), QList<QObject*>({bound.data()}));
  QCOMPARE(handed(c->getTodayProxyServerInfo())->view(), QList<QObject*>({bound.data()}));
  deferredDeletes();
  QVERIFY(!older && !latest && !search && !today);
  QVERIFY(!other && !replaced);
  // The bound line survives the views because the today list still holds it.
  QVERIFY(bound);
}

ORV_QTEST_MAIN(BindAnswersTest)
#include "BindAnswersTest.moc"
