// The pages' Qt Quick tests: the real pages from the client's resources, against the QML stubs
// of the controller, the singletons, the tray and the toast (stubs/), with the real language
// object and page helper as context properties.
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtQuickTest>

#include <cstdio>

#include "QuickTool.h"
#include "qmllanguage/QmlLanguage.h"

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral(ORV_QML_STUBS));
    language_ = new QmlLanguage(QCoreApplication::instance(), engine, engine);
    tool_ = new QuickTool(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("qmlLanguage"), language_);
    engine->rootContext()->setContextProperty(QStringLiteral("startProxyInt"), 0);
    engine->rootContext()->setContextProperty(QStringLiteral("quickTool"), tool_);
    // Where the tests keep their pictures of the pages.
    QDir().mkpath(QStringLiteral(ORV_ARTEFACTS));
    engine->rootContext()->setContextProperty(QStringLiteral("artefactDir"), QStringLiteral(ORV_ARTEFACTS));
    QObject::connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
      for (const QQmlError& error : errors)
        // The one page that is missing on purpose, where the frame must stay usable.
        if (!error.toString().contains(QLatin1String("NoSuchDialog"))) warnings_ << error.toString();
    });
  }
  // A page that warns fails the run, even when its test functions passed.
  void cleanupTestCase() {
    if (warnings_.isEmpty()) return;
    for (const QString& warning : qAsConst(warnings_)) std::fprintf(stderr, "QML warning: %s\n", qPrintable(warning));
    qFatal("%d QML warnings", int(warnings_.size()));
  }

 private:
  QmlLanguage* language_ = nullptr;
  QuickTool* tool_ = nullptr;
  QStringList warnings_;
};

QUICK_TEST_MAIN_WITH_SETUP(pages, Setup)

#include "QuickTestMain.moc"
