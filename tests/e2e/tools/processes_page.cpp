// Test-only: the client's real main window on the real controller with the hidden Processes
// page shown, for its screenshot. Arguments: the PNG to write, then the file addresses of the
// programs to add (as a drop gives them). Exits 0 once the picture is written.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

#include "QmlRegistrations.h"
#include "QuickTool.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "qmllanguage/QmlLanguage.h"

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet"));
  QApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 2) return 2;
  Controller* controller = Controller::getInstance();
  UserInfo::getInstance()->userName = QStringLiteral("demo");
  registerQmlTypes();
  int status = 1;
  {
    QQmlApplicationEngine engine;
    QmlLanguage language(&app, &engine);
    QuickTool tool;
    setContextObjects(engine.rootContext(), &language, &tool);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window == nullptr) return 3;
    tool.setRootObjet(window);
    for (const QString& program : arguments.mid(2)) controller->addPrograme(program);
    QObject* tab = window->findChild<QObject*>(QStringLiteral("programeProxyBtn"));
    if (tab == nullptr) return 4;
    tab->setProperty("checked", true);
    emit controller->bindPortForProgramProxyStatus(true, QStringLiteral("203.0.113.25"));
    QTimer::singleShot(2500, &app, [&] {
      status = window->grabWindow().save(arguments.at(1)) ? 0 : 5;
      app.quit();
    });
    app.exec();
  }
  delete controller;
  return status;
}
