// The client's main routine: prepares crash dumps, logging and scaling, makes sure one client
// runs per user session, brings up the controller and the pages, and stops the engine when the
// event loop ends.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSplashScreen>
#include <QSslSocket>
#include <QWidget>
#include <QWindow>
#include <memory>

#include <cstdio>

#include "Log.h"
#include "PageEngine.h"
#include "QmlRegistrations.h"
#include "QuickTool.h"
#include "ScaleFactor.h"
#include "SceneGraphChoice.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "WindowPlace.h"
#include "controller/Controller.h"
#include "platform/CrashHandler.h"
#include "platform/Display.h"
#include "platform/GapProbe.h"
#include "platform/QuitSignals.h"
#include "qtsingleapplication/QtSingleApplication.h"

namespace {

const char* const kApplicationId = "quill_mere_orvanat_id";
const char* const kMainPage = "qrc:/main.qml";

double calculateScaleFactor() {
  const QSize monitor = platform::primaryMonitorSize();
  qDebug() << "monitor mode width:" << monitor.width() << "height:" << monitor.height();
  const double factor = scaleFactorFor(monitor.width(), monitor.height());
  qDebug() << "Horizonzal scaling: " << (factor > 1.0 ? monitor.width() / 1920.0 : 1.0);
  qDebug() << "Vertical scaling: " << (factor > 1.0 ? monitor.height() / 1080.0 : 1.0);
  return factor;
}

}  // namespace

int main(int argc, char* argv[]) {
  readLocalZoneOnce();
  platform::installCrashHandler(QDir::currentPath() + QStringLiteral("/crashes") + QStringLiteral("V") +
                                    QStringLiteral("2.1.7"),
                                QDir::currentPath());
  qSetMessagePattern(QString::fromLatin1(kMessagePattern));

  bool debugMode = false;
  for (int i = 0; i < argc; ++i) {
    qDebug() << "prame:" << argv[i];
    // The console of the debug mode is standard error, where the log is echoed.
    if (qstrcmp(argv[i], "--debug") == 0) debugMode = true;
  }

  // These attributes and variables are read only before the application object exists.
  platform::preferWaylandWithoutX();
  const double factor = calculateScaleFactor();
  qDebug() << "scaleFactor:" << factor;
  if (factor > 1.0) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  } else {
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 6));
  }
  qputenv("QSG_RENDER_LOOP", "basic");
  // A glyph cache that grows is copied from its image in memory instead of drawn into the larger
  // texture by a shader program of its own: without a graphics card each of those programs was
  // compiled to machine code on the GUI thread, about a tenth of a second of the first frame's
  // work. Qt reads it once, when the first context is made current (the probe's).
  if (!qEnvironmentVariableIsSet("QT_ENABLE_GLYPH_CACHE_WORKAROUND"))
    qputenv("QT_ENABLE_GLYPH_CACHE_WORKAROUND", "1");
  // Shared contexts can only be asked for before the application object exists, so they are
  // asked for always rather than after the OpenGL probe.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet"));
  QtSingleApplication app(QString::fromLatin1(kApplicationId), argc, argv);
  if (app.isRunning()) {
    app.sendMessage(QStringLiteral("raise_window_noop"), 1000);
    return 0;
  }
  platform::quitOnTerminationSignals(&app);
  platform::startGapProbe();

  QSplashScreen splash(QPixmap(QStringLiteral(":/image/logoBig.png")));
  splash.show();
  QCoreApplication::processEvents();

  qDebug() << "my name version:" << QCoreApplication::applicationName()
           << QCoreApplication::applicationVersion();
  qDebug() << "ssl build version:" << QSslSocket::sslLibraryBuildVersionString();
  qDebug() << "ssl use version:" << QSslSocket::sslLibraryVersionString();
  qDebug() << "ssl support is" << QSslSocket::supportsSsl();

  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);

  QOffscreenSurface surface;
  QOpenGLContext glContext;
  chooseSceneGraphBackend(surface, glContext);
  // Glyphs drawn as the desktop draws them: the distance fields of the default text rendering
  // are computed and uploaded glyph by glyph, which without a graphics card made up most of the
  // first frame and stalled later frames for a quarter of a second when their texture grew.
  QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

  Controller* controller = Controller::getInstance();
  controller->killProcess(controller->engine.engineExeName);
  controller->killProcess(QStringLiteral("Tarnwick"));
  controller->init();
  qDebug() << "init() finish";

  QFile::remove(QDir::current().filePath(QStringLiteral("Tarnwick.exe")));
  QFile::remove(QDir::current().filePath(QStringLiteral("Quillmere.exe")));

  qInstallMessageHandler(debugMode ? myMessageOutput : writeLogAside);

  QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei")));
  // The product's mark, drawn from its SVG at each size a panel or tray asks for.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/appIcon.svg")));

  registerQmlTypes();
  qDebug() << "qmlRegisterType finish";

  int exitCode = 0;
  {
    PageEngine pages(&app);
    QQmlApplicationEngine& engine = pages.engine;
    QuickTool& quickTool = pages.quickTool;
    qDebug() << "engine.rootContext() finish";

    QWindow* mainWindow = nullptr;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [&mainWindow](QObject* object, const QUrl& url) {
          if (object != nullptr && url == QUrl(QString::fromLatin1(kMainPage)))
            mainWindow = qobject_cast<QWindow*>(object);
          if (mainWindow != nullptr && platform::compositorPlacesWindows()) {
            qDebug() << "main window placed by the compositor";
          } else if (mainWindow != nullptr && mainWindow->screen() != nullptr) {
            mainWindow->setPosition(windowPlace(mainWindow->screen()->availableGeometry(), mainWindow->size()));
            qDebug() << "main window at" << mainWindow->position() << "on" << mainWindow->screen()->availableGeometry();
          }
        },
        Qt::DirectConnection);
    qDebug() << "engine.connect() finish";

    // The start-up sequence runs before the event loop, and a quit then finds no loop to end:
    // "Exit" chosen during its waits must still end the client.
    bool quitRequested = false;
    QObject::connect(&engine, &QQmlEngine::quit, &app, [&quitRequested] { quitRequested = true; });
    pages.qmlLanguage->deferSwitches();
    engine.load(QUrl(QString::fromLatin1(kMainPage)));
    pages.qmlLanguage->finishDeferredSwitches();
    pages.qmlLanguage->prepareChineseAfterFirstFrame(qobject_cast<QQuickWindow*>(mainWindow));
    {
      // The splash closes against a container that is never shown, after at most a second.
      std::unique_ptr<QWidget> container(QWidget::createWindowContainer(new QWindow()));
      container->hide();
      splash.finish(container.get());
    }
    qDebug() << "engine.load() finish";

    if (mainWindow != nullptr) app.setActivationWindow(mainWindow, true);
    qDebug() << "app.setActivationWindow finish";

    const QList<QObject*> roots = engine.rootObjects();
    quickTool.setRootObjet(roots.isEmpty() ? nullptr : roots.first());

    controller->emitUiFinished();
    if (!platform::terminationRequested() && !quitRequested) exitCode = app.exec();

    qDebug() << "app.exec finish";
    controller->stopProxy();
    controller->endDriver();
  }
  // After the QML engine, which only refers to them.
  delete controller;
  delete UpdateInfo::getInstance();
  delete UserInfo::getInstance();
  qInstallMessageHandler(nullptr);
  return exitCode;
}
