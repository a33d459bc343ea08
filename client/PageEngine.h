#pragma once
// The engine of the pages as the client sets it up: local-only network access for the pages,
// the language switch and the object finder as context objects. The QML types are registered
// before (registerQmlTypes).
#include <QQmlApplicationEngine>
#include <memory>

#include "LocalOnlyNetwork.h"
#include "QuickTool.h"
#include "qmllanguage/QmlLanguage.h"

class QCoreApplication;

struct PageEngine {
  explicit PageEngine(QCoreApplication* app);

  // Made after the engine, which it retranslates, but destroyed after it: the pages' bindings
  // read it until the engine is gone.
  std::unique_ptr<QmlLanguage> qmlLanguage;
  // The engine uses it as long as it exists.
  LocalOnlyNetworkFactory localOnlyNetwork;
  QQmlApplicationEngine engine;
  QuickTool quickTool;
};
