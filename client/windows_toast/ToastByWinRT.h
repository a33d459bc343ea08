#pragma once
// System notifications for the pages (QML type ToastByWinRT of "Qt.ToastByWinRT" 1.0). On this
// desktop a toast is an org.freedesktop.Notifications.Notify call on the session bus, sent
// asynchronously: the GUI thread never waits for the notification service, and an error is
// only logged.
#include <QObject>
#include <QString>

class ToastByWinRT : public QObject {
  Q_OBJECT

 public:
  explicit ToastByWinRT(QObject* parent = nullptr);

  Q_INVOKABLE void sendToast(const QString& title, const QString& text);

 private:
  QString logoPath;
  QString picturePath;
};
