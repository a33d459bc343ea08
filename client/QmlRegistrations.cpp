#include "QmlRegistrations.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

#include "Clipboard.h"
#include "ISPPriceInfo.h"
#include "PriceInfo.h"
#include "UpdateInfo.h"
#include "UserInfo.h"
#include "controller/Controller.h"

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
}

void setContextObjects(QQmlContext* root, QObject* quickTool) {
  root->setContextProperty(QStringLiteral("startProxyInt"), 0);
  root->setContextProperty(QStringLiteral("quickTool"), quickTool);
}
