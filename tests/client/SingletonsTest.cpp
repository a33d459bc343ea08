// The account and update singletons, and the three QML singletons seen from QML engines made
// one after the other, as the main routine and every QML test make them.
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <memory>

#include <ctime>

#include "QmlRegistrations.h"
#include "QuickTool.h"
#include "qmllanguage/QmlLanguage.h"
#include "TestMain.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"

// The order of the slots matters: startValues() needs the singletons untouched, while the last
// test gives the account a name and finally deletes all three objects.
class SingletonsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startValues();
  void expiryText_data();
  void expiryText();
  void survivesTwoQmlEnginesInARow();
};

void SingletonsTest::initTestCase() {
  // The expiry texts are made in local time, so the zone is fixed to UTC; tzset() makes the C
  // library take up the changed variable.
  qputenv("TZ", "UTC");
  ::tzset();
  registerQmlTypes();
}

void SingletonsTest::startValues() {
  UserInfo* user = UserInfo::getInstance();
  QCOMPARE(UserInfo::getInstance(), user);
  QCOMPARE(user->tokenLifetime, 3570);
  QCOMPARE(user->getTokenUTC(), 0u);
  QVERIFY(user->getToken().isEmpty());
  QCOMPARE(user->getIpNums() + user->getIspTotal() + user->getDcTotal() + user->getUid(), 0);
  QVERIFY(user->getUserName().isEmpty() && user->getPassword().isEmpty() && user->getPwd().isEmpty());

  UpdateInfo* update = UpdateInfo::getInstance();
  QCOMPARE(UpdateInfo::getInstance(), update);
  QCOMPARE(update->getVersion(), QStringLiteral("0.00"));
  QCOMPARE(update->getShowVersion(), QStringLiteral("0.00"));
  QVERIFY(!update->getIsNeedUpdate());
  QVERIFY(!update->getForceUpate());
}

// An expiry of 0 means none and gives the row of stars, not a date in 1970. 86400 seconds are
// exactly one day. 4294967295 is the largest 32-bit value and falls at 06:28:15, of which the text
// drops the seconds.
void SingletonsTest::expiryText_data() {
  QTest::addColumn<uint>("expire");
  QTest::addColumn<QString>("text");
  QTest::newRow("none") << 0u << QStringLiteral("*************");
  QTest::newRow("second day") << 86400u << QStringLiteral("1970-01-02 00:00");
  // Past 2038: the conversion must not wrap at 31 bits.
  QTest::newRow("uint max") << 4294967295u << QStringLiteral("2106-02-07 06:28");
}

void SingletonsTest::expiryText() {
  QFETCH(uint, expire);
  QFETCH(QString, text);
  UserInfo* user = UserInfo::getInstance();
  user->expireUTC = expire;
  QCOMPARE(user->getExpireTimeStr(), text);
  QCOMPARE(user->getExpireFlowTimeStr(), text);
  // The account object is shared by the whole process, so the start value is put back for the
  // tests after this one.
  user->expireUTC = 0;
}

void SingletonsTest::survivesTwoQmlEnginesInARow() {
  // A QPointer turns null when its object is deleted. A QML engine deletes singleton objects it
  // owns, so these pointers reveal whether an engine has taken the process-wide ones with it.
  QPointer<Controller> controller = Controller::getInstance();
  QPointer<UserInfo> user = UserInfo::getInstance();
  QPointer<UpdateInfo> update = UpdateInfo::getInstance();
  user->userName = QStringLiteral("alice");

  // The page uses each registered type and singleton once and reads values while it is created. A
  // missing registration therefore fails at creation or in the comparisons below.
  const QByteArray page = R"(
    import QtQml 2.15
    import Qt.Controller 1.0
    import Qt.UserInfo 1.0
    import Qt.UpdateInfo 1.0
    import Qt.ToastByWinRT 1.0
    import QM.utility 1.0
    import QtQuick 2.15
    QtObject {
      property QtObject toast: ToastByWinRT {}
      property Item tray: SystemTrayIcon { menu: MyMenu {} }
      property QtObject separator: MySeparator {}
      property string said: qmlLanguage.transLanguageByIndex(1, "Free") + qmlLanguage.emptyString
      property var controller: Controller
      property var user: UserInfo
      property string name: UserInfo.getUserName()
      property string version: UpdateInfo.getVersion()
      property string shown: Controller.getShowVersion()
      property int start: startProxyInt
    })";

  // The second round shows that the singletons still work after the first engine, which was
  // destroyed at the end of its round.
  for (int round = 0; round < 2; ++round) {
    // Locals are destroyed in reverse order, so the page object and the component go before the
    // engine they depend on.
    QQmlEngine engine;
    QuickTool tool;
    QmlLanguage language(QCoreApplication::instance(), &engine);
    // The context must be filled before create(), because the page's bindings are evaluated during
    // creation and use names such as qmlLanguage that no import provides.
    setContextObjects(engine.rootContext(), &language, &tool);
    QQmlComponent component(&engine);
    component.setData(page, QUrl(QStringLiteral("qrc:/singletons.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("controller").value<QObject*>(), controller.data());
    QCOMPARE(object->property("user").value<QObject*>(), user.data());
    QCOMPARE(object->property("name").toString(), QStringLiteral("alice"));
    QCOMPARE(object->property("version").toString(), QStringLiteral("0.00"));
    QCOMPARE(object->property("shown").toString(), QStringLiteral("2.1.7"));
    QCOMPARE(object->property("start").toInt(), 0);
    QCOMPARE(object->property("said").toString(), QStringLiteral("Free"));
    QVERIFY(object->property("tray").value<QObject*>()->property("menu").value<QObject*>() != nullptr);
    QVERIFY(object->property("toast").value<QObject*>() != nullptr);
    QVERIFY(object->property("separator").value<QObject*>() != nullptr);
  }
  // The engines are gone; the process-wide objects are not.
  QVERIFY(controller && user && update);
  QCOMPARE(Controller::getInstance(), controller.data());
  // With the engines gone, nothing else here deletes these objects, so the test does it itself. It
  // has to be the last step, as later getInstance() calls would no longer meet the checked
  // objects.
  delete controller;
  delete user;
  delete update;
}

ORV_QTEST_MAIN(SingletonsTest)
#include "SingletonsTest.moc"
