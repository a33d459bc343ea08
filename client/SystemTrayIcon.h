#pragma once
// The tray icon and its menu as QML types: SystemTrayIcon over the platform tray icon, MyMenu
// over a platform menu, MyAction (a plain action with a picture) and MySeparator, which only
// marks a separator's place in a declared menu.
#include <QAction>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QSystemTrayIcon>
#include <QUrl>

class QMenu;

class MyAction : public QAction {
  Q_OBJECT
  Q_PROPERTY(QUrl icon READ getIcon WRITE setIcon NOTIFY iconChanged)

 public:
  explicit MyAction(QObject* parent = nullptr);
  QUrl getIcon() const { return icon_; }

 public slots:
  void setIcon(const QUrl& icon);

 signals:
  void iconChanged();

 private:
  QUrl icon_;
};

class MySeparator : public QObject {
 public:
  explicit MySeparator(QObject* parent = nullptr) : QObject(parent) {
    setObjectName(QStringLiteral("MySeparator"));
  }
};

class MyMenu : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(int width READ menuWidth WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(int height READ menuHeight WRITE setHeight NOTIFY heightChanged)

 public:
  explicit MyMenu(QQuickItem* parent = nullptr);
  ~MyMenu() override;
  QMenu* platformMenu() const { return menu_; }
  int menuWidth() const;
  int menuHeight() const;

 public slots:
  void setWidth(int width);
  void setHeight(int height);
  void addSeparator();
  void addAction(MyAction* action);
  void addMenu(MyMenu* submenu);

 signals:
  void widthChanged();
  void heightChanged();

 protected:
  // Takes the declared actions, separators and submenus in their order.
  void componentComplete() override;

 private:
  QMenu* menu_;
};

class SystemTrayIcon : public QQuickItem {
  Q_OBJECT
  // The icon's place on the screen, in place of the item's own position: what the desktop
  // reports of it, which an XEmbed tray does (the icon is a window inside the tray's) and a
  // StatusNotifierItem host does not (Qt then knows no place); 0 where it is not known.
  Q_PROPERTY(int x READ trayX CONSTANT)
  Q_PROPERTY(int y READ trayY CONSTANT)
  Q_PROPERTY(QUrl icon READ getIcon WRITE setIcon NOTIFY iconChanged)
  Q_PROPERTY(QString toolTip READ getToolTip WRITE setToolTip NOTIFY toolTipChanged)
  Q_PROPERTY(MyMenu* menu READ getMenu WRITE setMenu NOTIFY menuChanged)

 public:
  explicit SystemTrayIcon(QQuickItem* parent = nullptr);
  int trayX() const { return trayIcon->geometry().x(); }
  int trayY() const { return trayIcon->geometry().y(); }
  QUrl getIcon() const { return icon_; }
  QString getToolTip() const { return trayIcon->toolTip(); }
  MyMenu* getMenu() const { return menu_; }
  // Whether the desktop shows tray icons at all (a StatusNotifierItem host or an XEmbed tray);
  // without one the main window must stay reachable another way.
  Q_INVOKABLE bool isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

 public slots:
  void setIcon(const QUrl& icon);
  void setToolTip(const QString& toolTip);
  void setMenu(MyMenu* menu);
  void onVisibleChanged();
  void onActivated(QSystemTrayIcon::ActivationReason reason);
  void onExit();

 signals:
  void triggered();
  void iconChanged();
  void toolTipChanged();
  void menuChanged();

 private:
  QSystemTrayIcon* trayIcon;
  MyMenu* menu_ = nullptr;
  QUrl icon_;
};
