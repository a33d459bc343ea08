#pragma once
// The names the pages import: the singletons and creatable types, each module at version 1.0.
class QQmlContext;
class QObject;

void registerQmlTypes();

// The context properties of the root context: qmlLanguage, startProxyInt (always 0) and
// quickTool.
void setContextObjects(QQmlContext* root, QObject* qmlLanguage, QObject* quickTool);
