// The application proxy's program list file, removal by name, and the driver calls when the
// driver program is not there.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ProcessInfo.h"
#include "TestMain.h"
#include "UserInfo.h"
#include "controller/Controller.h"

class ProgramProxyTest : public QObject {
  Q_OBJECT

 private slots:
  void programListRoundTripsThroughTheCipher();
  void driverCallsWithoutTheDriver();
  void commandOutputDropsTheLastWord();
};

void ProgramProxyTest::programListRoundTripsThroughTheCipher() {
  Controller* c = Controller::getInstance();
  UserInfo::getInstance()->userName = QStringLiteral("alice");
  const QStringList names{"app.exe", "二.exe", "app.exe"};
  for (int i = 0; i < names.size(); ++i) {
    auto* program = new ProcessInfo();
    program->setId(i);
    program->setName(names.at(i));
    program->setPath(QStringLiteral("C:/Tools/") + names.at(i));
    program->setImage(QUrl(QStringLiteral("file:///cache/program_image/app.png")));
    c->programProxy.processInfoList << program;
    c->programProxy.processNameList << names.at(i);
  }
  const QString file = c->files.cacheFilePath + QStringLiteral("/alice_progameList.json");
  QVERIFY(c->saveProgramList(QStringLiteral("alice_progameList.json")));
  const auto readBack = [&] {
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly)) return QJsonArray();
    const QByteArray content = stored.readAll();
    if (content.startsWith('[')) return QJsonArray();  // must not be stored in the clear
    return QJsonDocument::fromJson(c->files.payloadCipher.decrypt(content)).array();
  };
  QJsonArray programs = readBack();
  QCOMPARE(programs.size(), 3);
  QCOMPARE(programs.at(1).toObject(), (QJsonObject{{"id", 1},
                                                   {"image", "file:///cache/program_image/app.png"},
                                                   {"name", "二.exe"},
                                                   {"parm", ""},
                                                   {"path", "C:/Tools/二.exe"}}));

  // Removal takes the first entry of the name and rewrites the file.
  c->delPrograme(QStringLiteral("app.exe"));
  programs = readBack();
  QCOMPARE(programs.size(), 2);
  QCOMPARE(programs.at(0).toObject().value("name").toString(), QStringLiteral("二.exe"));
  QCOMPARE(programs.at(1).toObject().value("id").toInt(), 2);
  QCOMPARE(c->getProcessInfoList().size(), 2);
  c->delPrograme(QStringLiteral("missing.exe"));
  QCOMPARE(c->getProcessInfoList().size(), 2);
}

void ProgramProxyTest::driverCallsWithoutTheDriver() {
  Controller* c = Controller::getInstance();
  QVERIFY(!c->sendDriverCommand(QStringLiteral("Exit")));
  QVERIFY(!c->runProgramProxy());
  QVERIFY(!c->getIsDriverRun());
  // The reply loop ends at once when the driver cannot start.
  c->startProgramProxy();
  QVERIFY(c->programProxy.uiUdpPort > 0);
  QVERIFY(!c->getIsDriverRun());
}

void ProgramProxyTest::commandOutputDropsTheLastWord() {
  Controller* c = Controller::getInstance();
  QCOMPARE(c->getCommandOutput(QStringLiteral("echo Hello  world WORLD")), QStringLiteral("Hello"));
  QCOMPARE(c->getCommandOutput(QStringLiteral("printf a\\r\\nb")), QStringLiteral("a b"));
  QCOMPARE(c->getCommandOutput(QStringLiteral("/nonexistent/tasklist.exe")), QString());
}

ORV_QTEST_MAIN(ProgramProxyTest)
#include "ProgramProxyTest.moc"
