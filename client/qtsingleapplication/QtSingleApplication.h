#pragma once
// One client per user session. The first instance holds a lock file and listens on a local
// socket, both in the user's private runtime folder and named after the application id and the
// user id; a later instance finds the lock held,
// sends its message over that socket and leaves. The first instance raises its activation
// window on every message.
#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <QWindow>
#include <memory>

class QLocalServer;

class QtSingleApplication : public QApplication {
  Q_OBJECT

 public:
  QtSingleApplication(const QString& appId, int& argc, char** argv);
  ~QtSingleApplication() override;

  // True when another instance with the same id runs for this user.
  bool isRunning() const { return !primary; }
  // Sends the message to the running instance; false when it could not be delivered in time.
  bool sendMessage(const QString& message, int timeoutMs) const;

  void setActivationWindow(QWindow* window, bool activate = true);
  QWindow* activationWindow() const { return window; }

  // The local socket name for an application id: the id and the user id.
  static QString serverName(const QString& appId);

 public slots:
  void activateWindow();

 signals:
  void messageReceived(const QString& message);

 private:
  void acceptConnection();

  QString socketPath;
  std::unique_ptr<QLockFile> lock;
  QLocalServer* server = nullptr;
  bool primary = false;
  QPointer<QWindow> window;
};
