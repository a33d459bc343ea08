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
    // Where the screenshots the tests take are kept, beside the virtual desktop's.
    QDir().mkpath(QStringLiteral(ORV_GUI_ARTEFACTS));
    engine->rootContext()->setContextProperty(QStringLiteral("guiArtefacts"), QStringLiteral(ORV_GUI_ARTEFACTS));
    QObject::connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
      for (const QQmlError& error : errors) {
        const QString text = error.toString();
        // The one page that is missing on purpose, where the frame must stay usable.
        if (text.contains(QLatin1String("NoSuchDialog"))) continue;
        // Qt's own blur reacts to a size change while a dialog's shadow is being destroyed:
        // not a fault of the pages.
        if (text.contains(QLatin1String("QtGraphicalEffects/GaussianBlur.qml")) &&
            text.contains(QLatin1String("_rebuildShaders")))
          continue;
        warnings_ << text;
      }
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
