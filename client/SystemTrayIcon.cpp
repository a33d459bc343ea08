#include "SystemTrayIcon.h"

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

MyMenu::MyMenu(QQuickItem* parent) : QQuickItem(parent), menu_(new QMenu()) {
  setObjectName(QStringLiteral("MyMenu"));
}

MyMenu::~MyMenu() { delete menu_; }

void MyMenu::addSeparator() { menu_->addSeparator(); }

void MyMenu::addAction(MyAction* action) { menu_->addAction(action); }

void MyMenu::addMenu(MyMenu* submenu) { menu_->addMenu(submenu->platformMenu()); }

SystemTrayIcon::SystemTrayIcon(QQuickItem* parent)
    : QQuickItem(parent), trayIcon(new QSystemTrayIcon(this)) {
  connect(trayIcon, &QSystemTrayIcon::activated, this, &SystemTrayIcon::onActivated);
  connect(this, &QQuickItem::visibleChanged, this, &SystemTrayIcon::onVisibleChanged);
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

void SystemTrayIcon::onVisibleChanged() { trayIcon->setVisible(isVisible()); }

void SystemTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit triggered();
}
