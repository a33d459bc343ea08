/*
 * Wraps QAction, QMenu and QSystemTrayIcon so that QML can declare a tray icon with a menu.
 * Objects declared inside a MyMenu are added to its QMenu once the component is complete, and
 * setMenu hands that QMenu to the tray icon. The SystemTrayIcon item's visibility drives the
 * platform icon, and clicks come back as the triggered signal.
 */
#include "SystemTrayIcon.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMenu>

namespace {

// A page gives "qrc:/..." addresses; QIcon reads resources by ":/...".
QIcon iconAt(const QUrl& address) {
  return QIcon(address.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + address.path()
                                                         : address.toLocalFile());
}

}  // namespace

MyAction::MyAction(QObject* parent) : QAction(parent) { setObjectName(QStringLiteral("MyAction")); }

void MyAction::setIcon(const QUrl& icon) {
  if (icon == icon_) return;
  icon_ = icon;
  QAction::setIcon(iconAt(icon));
  emit iconChanged();
}

// The QMenu is a widget and cannot have this item as its parent, so the destructor deletes it.
MyMenu::MyMenu(QQuickItem* parent) : QQuickItem(parent), menu_(new QMenu()) {
  setObjectName(QStringLiteral("MyMenu"));
}

MyMenu::~MyMenu() { delete menu_; }

int MyMenu::menuWidth() const { return menu_->width(); }

int MyMenu::menuHeight() const { return menu_->height(); }

void MyMenu::setWidth(int width) {
  if (menu_->width() == width) return;
  // Fixes minimum and maximum together, so the menu no longer sizes itself to its entries in this
  // direction.
  menu_->setFixedWidth(width);
  emit widthChanged();
}

void MyMenu::setHeight(int height) {
  if (menu_->height() == height) return;
  menu_->setFixedHeight(height);
  emit heightChanged();
}

void MyMenu::componentComplete() {
  QQuickItem::componentComplete();
  for (QObject* child : children()) {
    // By the names the constructors set; a renamed or foreign object is skipped.
    const QString name = child->objectName();
    if (name == QLatin1String("MyAction")) {
      if (auto* action = qobject_cast<MyAction*>(child)) addAction(action);
    } else if (name == QLatin1String("MySeparator")) {
      addSeparator();
    } else if (name == QLatin1String("MyMenu")) {
      if (auto* submenu = qobject_cast<MyMenu*>(child)) addMenu(submenu);
    }
  }
}

void MyMenu::addSeparator() { menu_->addSeparator(); }

void MyMenu::addAction(MyAction* action) { menu_->addAction(action); }

// QMenu::addMenu does not take ownership; the submenu's own MyMenu still deletes it.
void MyMenu::addMenu(MyMenu* submenu) { menu_->addMenu(submenu->platformMenu()); }

SystemTrayIcon::SystemTrayIcon(QQuickItem* parent)
    : QQuickItem(parent), trayIcon(new QSystemTrayIcon(this)) {
  connect(trayIcon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
  connect(this, &QQuickItem::visibleChanged, this, &SystemTrayIcon::onVisibleChanged);
  // An item starts visible but a QSystemTrayIcon starts hidden. This makes them agree, so a later
  // change to visible is signalled and shows the icon.
  setVisible(false);
}

void SystemTrayIcon::setIcon(const QUrl& icon) {
  if (icon == icon_) return;
  icon_ = icon;
  trayIcon->setIcon(iconAt(icon));
  emit iconChanged();
}

void SystemTrayIcon::setToolTip(const QString& toolTip) {
  if (toolTip == trayIcon->toolTip()) return;
  trayIcon->setToolTip(toolTip);
  emit toolTipChanged();
}

void SystemTrayIcon::setMenu(MyMenu* menu) {
  if (menu == menu_) return;
  menu_ = menu;
  trayIcon->setContextMenu(menu != nullptr ? menu->platformMenu() : nullptr);
  emit menuChanged();
}

// isVisible() is the effective visibility, so hiding a parent item hides the tray icon too.
void SystemTrayIcon::onVisibleChanged() { trayIcon->setVisible(isVisible()); }

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit triggered();
}

void SystemTrayIcon::onExit() {
  // Hidden first so that no icon lingers in the tray; exit only ends the event loop, after which
  // the main routine continues.
  trayIcon->hide();
  QCoreApplication::exit(0);
}
