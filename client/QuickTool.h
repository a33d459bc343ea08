#pragma once
// Finds items of the loaded pages by object name and reads their geometry and properties; the
// first-run guide places its highlight with it. Searches start at the root object only.
#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVariant>

class QQuickItem;

class QuickTool : public QObject {
  Q_OBJECT

 public:
  explicit QuickTool(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE void setRootObjet(QObject* rootObj) { root = rootObj; }
  Q_INVOKABLE QObject* getObject(const QString& targetObjName) const;
  Q_INVOKABLE QVariant getObjectProperty(QObject* targetObj, const QString& propertyName) const;
  Q_INVOKABLE void setObjectProperty(QObject* targetObj, const QString& propertyName,
                                     const QVariant& value);
  Q_INVOKABLE QVariant getObjectProperty(const QString& targetObjName,
                                         const QString& propertyName) const;
  Q_INVOKABLE void setObjectProperty(const QString& targetObjName, const QString& propertyName,
                                     const QVariant& value);
  // The named item's rectangle in scene coordinates; the null rectangle when there is none.
  Q_INVOKABLE QRect getItemGeometryToScene(const QString& targetObjName) const;
  Q_INVOKABLE void setAppOverrideCursor(const QCursor& cursor);
  Q_INVOKABLE void restoreAppOverrideCursor();
  Q_INVOKABLE QPoint cursorGlobalPos() const;

 private:
  QObject* root = nullptr;
};
