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
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>

#include "TestMain.h"
#include "qmllanguage/QmlLanguage.h"

class QmlLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void boundTextsFollowTheLanguage();
  void englishAgainEvaluatesNothing();
  void switchesDuringTheBuildRunOnceAfterIt();
  void words_data();
  void words();
  void localLanguage_data();
  void localLanguage();
  void translationCoversTheSources();
  void translationFollowsTheGlossary();
  void valuesFollowTheLanguage();
  void chineseEntryHasGlyphs();
};

namespace {

// A page made from source with the language object as the client gives it to its pages.
struct LanguagePage {
  explicit LanguagePage(const QByteArray& source) {
    engine.rootContext()->setContextProperty(QStringLiteral("qmlLanguage"), &language);
    QQmlComponent component(&engine);
    // The file name gives the translation context, as for the real main page.
    component.setData(source, QUrl(QStringLiteral("qrc:/test/main.qml")));
    page.reset(component.create());
    error = component.errorString();
  }
  QQmlEngine engine;
  QmlLanguage language{QCoreApplication::instance(), &engine};
  std::unique_ptr<QObject> page;
  QString error;
};

}  // namespace

void QmlLanguageTest::boundTextsFollowTheLanguage() {
  LanguagePage fixture(R"(
    import QtQml 2.15
    QtObject {
      property string bound: qsTr("Refresh") + qmlLanguage.emptyString
      property string fixed
      Component.onCompleted: fixed = qsTr("Refresh")
    })");
  QVERIFY2(fixture.page, qPrintable(fixture.error));
  QObject* page = fixture.page.get();
  QmlLanguage& language = fixture.language;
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

namespace {
// A page whose one translated binding counts how often it is evaluated.
constexpr const char* kCountingPage = R"(
    import QtQml 2.15
    QtObject {
      property var evaluations: ({ count: 0 })
      property string bound: { evaluations.count += 1; return qsTr("Refresh") + qmlLanguage.emptyString }
      function count() { return evaluations.count }
    })";

int evaluationsOf(QObject* page) {
  QVariant count;
  QMetaObject::invokeMethod(page, "count", Q_RETURN_ARG(QVariant, count));
  return count.toInt();
}
}  // namespace

// Every toast and dialog asks for the shown language again. In English that changes no text, and
// evaluating the whole window again is what it would cost: only a switch away from Chinese runs.
void QmlLanguageTest::englishAgainEvaluatesNothing() {
  LanguagePage fixture(kCountingPage);
  QVERIFY2(fixture.page, qPrintable(fixture.error));
  QObject* page = fixture.page.get();
  QmlLanguage& language = fixture.language;
  QCOMPARE(evaluationsOf(page), 1);

  language.setLanguage(0);
  language.setLanguage(7);
  QCOMPARE(evaluationsOf(page), 1);
  language.setLanguage(1);
  language.setLanguage(1);
  QCOMPARE(evaluationsOf(page), 3);
  language.setLanguage(0);
  QCOMPARE(evaluationsOf(page), 4);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));
  language.setLanguage(0);
  QCOMPARE(evaluationsOf(page), 4);
}

// The main page's completing parts each ask for a switch while it is built; the bindings are
// evaluated again once, after the build, in the last language asked for.
void QmlLanguageTest::switchesDuringTheBuildRunOnceAfterIt() {
  LanguagePage fixture(kCountingPage);
  QVERIFY2(fixture.page, qPrintable(fixture.error));
  QObject* page = fixture.page.get();
  QmlLanguage& language = fixture.language;
  const auto evaluations = [page] { return evaluationsOf(page); };
  QCOMPARE(evaluations(), 1);

  language.deferSwitches();
  language.setLanguage(1);
  language.setLanguage(0);
  language.setLanguage(1);
  QCOMPARE(evaluations(), 1);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));
  language.finishDeferredSwitches();
  QCOMPARE(evaluations(), 2);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("重新整理"));

  // Nothing asked for, nothing run; later switches act at once again.
  language.deferSwitches();
  language.finishDeferredSwitches();
  QCOMPARE(evaluations(), 2);
  language.setLanguage(0);
  QCOMPARE(evaluations(), 3);
  QCOMPARE(page->property("bound").toString(), QStringLiteral("Refresh"));

  // Ending in English while every binding shows English would change no text: nothing run. The
  // same ending after a switch to Chinese runs.
  language.deferSwitches();
  language.setLanguage(1);
  language.setLanguage(0);
  language.finishDeferredSwitches();
  QCOMPARE(evaluations(), 3);
  language.setLanguage(1);
  QCOMPARE(evaluations(), 4);
  language.deferSwitches();
  language.setLanguage(0);
  language.finishDeferredSwitches();
  QCOMPARE(evaluations(), 5);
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

// Every translation uses the glossary's term for a concept and none of its variants; a variant
// inside the term itself (埠 in 連接埠) does not count.
void QmlLanguageTest::translationFollowsTheGlossary() {
  QFile glossary(QStringLiteral(ORV_GLOSSARY));
  QVERIFY(glossary.open(QIODevice::ReadOnly));
  QList<QPair<QString, QStringList>> terms;
  for (const QString& line : QString::fromUtf8(glossary.readAll()).split(QLatin1Char('\n'))) {
    const QStringList cells = line.split(QLatin1Char('|'));
    if (cells.size() != 5 || cells[3].trimmed().isEmpty() || cells[1].trimmed() == QLatin1String("concept") ||
        cells[1].trimmed().startsWith(QLatin1String("---")))
      continue;
    terms.append({cells[2].trimmed(), cells[3].trimmed().split(QStringLiteral("、"), Qt::SkipEmptyParts)});
  }
  QVERIFY2(terms.size() > 20, "the glossary's table was not read");

  QFile file(QStringLiteral(ORV_TRANSLATION));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QStringList faults;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("translation")) continue;
    const QString translation = xml.readElementText();
    for (const auto& [preferred, variants] : qAsConst(terms)) {
      QString rest = translation;
      const QStringList preferredTerms = preferred.split(QStringLiteral("、"));
      for (const QString& term : preferredTerms) rest.remove(term.trimmed());
      for (const QString& variant : variants) {
        const bool inTerm = std::any_of(preferredTerms.begin(), preferredTerms.end(),
                                        [&](const QString& term) { return term.contains(variant.trimmed()); });
        if ((inTerm ? rest : translation).contains(variant.trimmed()))
          faults << QStringLiteral("%1 (%2, not %3)").arg(translation, variant, preferred);
      }
    }
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The controller's values shown on the pages follow the chosen language without a translation
// installed; unknown values and English come back as they are.
void QmlLanguageTest::valuesFollowTheLanguage() {
  QQmlEngine engine;
  QmlLanguage language(QCoreApplication::instance(), &engine);
  QCOMPARE(language.translateValue(QStringLiteral("LineValue"), QStringLiteral("manual")), QStringLiteral("manual"));
  language.setLanguage(1);
  QCOMPARE(language.translateValue(QStringLiteral("LineValue"), QStringLiteral("manual")), QStringLiteral("手動"));
  QCOMPARE(language.translateValue(QStringLiteral("Pricing"), QStringLiteral("America")), QStringLiteral("美洲"));
  QCOMPARE(language.translateValue(QStringLiteral("Pricing"), QStringLiteral("Atlantis")), QStringLiteral("Atlantis"));
  QCOMPARE(QCoreApplication::translate("LineValue", "manual"), QStringLiteral("manual"));
  language.setLanguage(0);
  QCOMPARE(language.translateValue(QStringLiteral("Pricing"), QStringLiteral("America")), QStringLiteral("America"));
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
