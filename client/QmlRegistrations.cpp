#include "QmlRegistrations.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

#include "Clipboard.h"
#include "ISPPriceInfo.h"
#include "PriceInfo.h"
#include "SystemTrayIcon.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"
#include "windows_toast/ToastByWinRT.h"

namespace {

// Every QML engine gets the same process-wide object. The engine must not take ownership:
// a second engine (or a later one in tests) would otherwise be handed a deleted object. The
// main routine deletes the singletons after the engine at shutdown.
template <typename T>
QObject* provide(QQmlEngine*, QJSEngine*) {
  QObject* object = T::getInstance();
  QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
  return object;
}

}  // namespace

void registerQmlTypes() {
  qmlRegisterSingletonType<Controller>("Qt.Controller", 1, 0, "Controller", &provide<Controller>);
  qmlRegisterSingletonType<UserInfo>("Qt.UserInfo", 1, 0, "UserInfo", &provide<UserInfo>);
  qmlRegisterSingletonType<UpdateInfo>("Qt.UpdateInfo", 1, 0, "UpdateInfo", &provide<UpdateInfo>);
  qmlRegisterType<Clipboard>("Qt.Clipboard", 1, 0, "Clipboard");
  qmlRegisterType<PriceInfo>("Qt.PriceInfo", 1, 0, "PriceInfo");
  qmlRegisterType<ISPPriceInfo>("Qt.ISPPriceInfo", 1, 0, "ISPPriceInfo");
  qmlRegisterType<ToastByWinRT>("Qt.ToastByWinRT", 1, 0, "ToastByWinRT");
  qRegisterMetaType<MyAction*>("MyAction*");
  qRegisterMetaType<MyMenu*>("MyMenu*");
  qmlRegisterType<SystemTrayIcon>("QM.utility", 1, 0, "SystemTrayIcon");
  qmlRegisterType<MyMenu>("QM.utility", 1, 0, "MyMenu");
  qmlRegisterType<MyAction>("QM.utility", 1, 0, "MyAction");
  qmlRegisterType<MySeparator>("QM.utility", 1, 0, "MySeparator");
}

void setContextObjects(QQmlContext* root, QObject* qmlLanguage, QObject* quickTool) {
  root->setContextProperty(QStringLiteral("qmlLanguage"), qmlLanguage);
  root->setContextProperty(QStringLiteral("startProxyInt"), 0);
  root->setContextProperty(QStringLiteral("quickTool"), quickTool);
}
