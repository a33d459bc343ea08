/*
 * Sets up the engine member in one pass; the language object must be made before
 * setContextObjects, which is handed its bare pointer.
 */
#include "PageEngine.h"

#include <QQmlContext>

#include "QmlRegistrations.h"

PageEngine::PageEngine(QCoreApplication* app) {
  qmlLanguage = std::make_unique<QmlLanguage>(app, &engine);
  engine.setNetworkAccessManagerFactory(&localOnlyNetwork);
  setContextObjects(engine.rootContext(), qmlLanguage.get(), &quickTool);
}
