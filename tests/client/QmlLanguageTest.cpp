// The language switch: the pages' bound texts follow it both ways while the controller's texts
// stay English; the word table and the system language as tables; the shipped translation
// covers every text of the sources; and the selector's Chinese entry has glyphs to draw with.
#include <QGlyphRun>
#include <QLocale>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <memory>

#include "TestMain.h"
#include "qmllanguage/QmlLanguage.h"

class QmlLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void boundTextsFollowTheLanguage();
  void words_data();
  void words();
  void localLanguage_data();
  void localLanguage();
  void translationCoversTheSources();
  void chineseEntryHasGlyphs();
};

void QmlLanguageTest::boundTextsFollowTheLanguage() {
  QQmlEngine engine;
  QmlLanguage language(QCoreApplication::instance(), &engine);
  engine.rootContext()->setContextProperty(QStringLiteral("qmlLanguage"), &language);
  QQmlComponent component(&engine);
  // The file name gives the translation context, as for the real main page.
  component.setData(R"(
    import QtQml 2.15
    QtObject {
      property string bound: qsTr("Refresh") + qmlLanguage.emptyString
      property string fixed
      Component.onCompleted: fixed = qsTr("Refresh")
    })",
                    QUrl(QStringLiteral("qrc:/test/main.qml")));
  std::unique_ptr<QObject> page(component.create());
  QVERIFY2(page, qPrintable(component.errorString()));
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));

  language.setLanguage(1);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("重新整理"));
  // Assigned outside a binding, and anything translated after the switch, stays English: pages
  // compare such messages with their English texts.
  QCOMPARE(page->property("fixed").toString(), QStringLiteral("Refresh"));
  QCOMPARE(QCoreApplication::translate("main", "Refresh"), QStringLiteral("Refresh"));
  QCOMPARE(QCoreApplication::translate("Controller", "success"), QStringLiteral("success"));

  language.setLanguage(0);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));
  language.setLanguage(7);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));
}

void QmlLanguageTest::words_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("word");
  QTest::addColumn<QString>("expected");
  QTest::newRow("Total") << 1 << "Total" << QStringLiteral("總價");
  QTest::newRow("SELECT") << 1 << "SELECT" << QStringLiteral("選定");
  QTest::newRow("Day") << 1 << "Day" << QStringLiteral("日");
  QTest::newRow("Days") << 1 << "Days" << QStringLiteral("日");
  QTest::newRow("Per") << 1 << "Per" << QStringLiteral("每");
  QTest::newRow("REGION") << 1 << "REGION" << QStringLiteral("地區");
  QTest::newRow("NUMBER") << 1 << "NUMBER" << QStringLiteral("個數");
  QTest::newRow("case matters") << 1 << "days" << QStringLiteral("days");
  QTest::newRow("not a table word") << 1 << "Price" << QStringLiteral("Price");
  QTest::newRow("English") << 0 << "Total" << QStringLiteral("Total");
  QTest::newRow("other index") << 2 << "Total" << QStringLiteral("Total");
}

void QmlLanguageTest::words() {
  QFETCH(int, index);
  QFETCH(QString, word);
  QFETCH(QString, expected);
  QmlLanguage language(nullptr, nullptr);
  QCOMPARE(language.transLanguageByIndex(index, word), expected);
}

void QmlLanguageTest::localLanguage_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<int>("index");
  QTest::newRow("zh_CN") << "zh_CN" << 1;
  QTest::newRow("zh_TW") << "zh_TW" << 1;
  QTest::newRow("zh_HK") << "zh_HK" << 1;
  QTest::newRow("en_US") << "en_US" << 0;
  QTest::newRow("de_DE") << "de_DE" << 0;
}

void QmlLanguageTest::localLanguage() {
  QFETCH(QString, locale);
  QFETCH(int, index);
  const QLocale saved;
  QLocale::setDefault(QLocale(locale));
  QmlLanguage language(nullptr, nullptr);
  QCOMPARE(language.getLocalLanguage(), index);
  QLocale::setDefault(saved);
}

void QmlLanguageTest::translationCoversTheSources() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("zh_TR.ts"));
  QVERIFY(QFile::copy(QStringLiteral(ORV_TRANSLATION), copy));
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QProcess lupdate;
  lupdate.start(QStringLiteral(ORV_LUPDATE),
                {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                 QStringLiteral(ORV_CLIENT_SOURCES), QStringLiteral("-ts"), copy});
  QVERIFY(lupdate.waitForFinished(60000));
  QCOMPARE(lupdate.exitCode(), 0);
  QFile updated(copy);
  QVERIFY(updated.open(QIODevice::ReadOnly));
  const QByteArray text = updated.readAll();
  // A text new in the sources comes in unfinished; one the sources dropped as vanished.
  QVERIFY2(!text.contains("type=\"unfinished\""), "a text of the sources has no translation");
  QVERIFY2(!text.contains("type=\"vanished\"") && !text.contains("type=\"obsolete\""),
           "the translation holds a text the sources no longer have");
}

void QmlLanguageTest::chineseEntryHasGlyphs() {
  QTextLayout layout(QStringLiteral("繁體中文"), QFont(QStringLiteral("Microsoft YaHei")));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes()) {
      QVERIFY2(glyph != 0, qPrintable(run.rawFont().familyName() + QStringLiteral(" lacks a glyph")));
      ++glyphs;
    }
  }
  QCOMPARE(glyphs, 4);
}

ORV_QTEST_MAIN(QmlLanguageTest)
#include "QmlLanguageTest.moc"
