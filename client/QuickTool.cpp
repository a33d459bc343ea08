/*
 * Looks up objects by object name below a stored root and reads or writes them through Qt's
 * property system. The overloads that take a name resolve it first and then call the ones that
 * take a pointer, while the geometry lookup uses a search that accepts QQuickItem objects only.
 * Until a root is set, searches find nothing.
 */
#include "QuickTool.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQuickItem>

namespace {

// Direct children first, then each child's subtree in order.
template <typename Accept>
QObject* findBelow(QObject* parent, const QString& name, Accept accept) {
  if (parent == nullptr) return nullptr;
  const QObjectList children = parent->children();
  // The first pass makes a direct child win over a deeper object of the same name, even one under
  // an earlier sibling. The starting object itself is never compared.
  for (QObject* child : qAsConst(children))
    if (child->objectName() == name && accept(child)) return child;
  for (QObject* child : qAsConst(children))
    if (QObject* found = findBelow(child, name, accept)) return found;
  return nullptr;
}

QQuickItem* findItemBelow(QObject* parent, const QString& name) {
  // The type test is part of the search, so a non-visual object of the same name is passed over
  // instead of ending it.
  QObject* found = findBelow(parent, name, [](QObject* o) { return qobject_cast<QQuickItem*>(o) != nullptr; });
  return qobject_cast<QQuickItem*>(found);
}

}  // namespace

QObject* QuickTool::getObject(const QString& targetObjName) const {
  return findBelow(root, targetObjName, [](QObject*) { return true; });
}

QVariant QuickTool::getObjectProperty(QObject* targetObj, const QString& propertyName) const {
  return targetObj->property(propertyName.toUtf8().constData());
}

void QuickTool::setObjectProperty(QObject* targetObj, const QString& propertyName,
                                  const QVariant& value) {
  targetObj->setProperty(propertyName.toUtf8().constData(), value);
}

QVariant QuickTool::getObjectProperty(const QString& targetObjName,
                                      const QString& propertyName) const {
  QObject* target = getObject(targetObjName);
  return target != nullptr ? getObjectProperty(target, propertyName) : QVariant();
}

void QuickTool::setObjectProperty(const QString& targetObjName, const QString& propertyName,
                                  const QVariant& value) {
  if (QObject* target = getObject(targetObjName)) setObjectProperty(target, propertyName, value);
}

QRect QuickTool::getItemGeometryToScene(const QString& targetObjName) const {
  qDebug() << "getItemGeometryToScene" << targetObjName << root;
  if (root == nullptr) return {};
  QQuickItem* item = findItemBelow(root, targetObjName);
  qDebug() << "item:" << item;
  if (item == nullptr) return {};
  if (QQuickItem* parent = item->parentItem()) {
    // position() is relative to the parent item, so the parent does the mapping: (10, 5) inside an
    // unscaled parent at scene (100, 50) gives (110, 55).
    const QPointF scene = parent->mapToScene(item->position());
    return QRectF(scene, QSizeF(item->width(), item->height())).toRect();
  }
  return item->boundingRect().toRect();
}

void QuickTool::setAppOverrideCursor(const QCursor& cursor) {
  // Qt stacks override cursors, so each call needs its own restore.
  QGuiApplication::setOverrideCursor(cursor);
}

void QuickTool::restoreAppOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }

QPoint QuickTool::cursorGlobalPos() const { return QCursor::pos(); }
