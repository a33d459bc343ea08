#include "qtsingleapplication/QtSingleApplication.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

#include "platform/RuntimeFolder.h"

namespace {

// Messages are short texts; anything longer is not from another instance of ours.
constexpr qint64 kMaxMessageBytes = 4096;

}  // namespace

QString QtSingleApplication::serverName(const QString& appId) {
  return appId + QStringLiteral("-") + QString::number(getuid());
}

QtSingleApplication::QtSingleApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv) {
  // The socket lies beside the lock in the user's private runtime folder: a bare name would
  // put it in the shared temporary folder, where a client of another session (or of another
  // user, who could also squat the name) would take the messages meant for ours.
  socketPath = platform::privateRuntimeFolder() + QLatin1Char('/') + serverName(appId);
  lock = std::make_unique<QLockFile>(socketPath + QStringLiteral(".lock"));
  // A lock left by a crashed instance names a dead process and is taken over at once.
  lock->setStaleLockTime(0);
  primary = lock->tryLock(0);
  if (!primary) return;
  server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // The socket file of a crashed instance would make listen() fail.
  QLocalServer::removeServer(socketPath);
  if (!server->listen(socketPath)) qWarning() << "single instance server:" << server->errorString();
  connect(server, &QLocalServer::newConnection, this, &QtSingleApplication::acceptConnection);
}

QtSingleApplication::~QtSingleApplication() {
  if (server != nullptr) server->close();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeoutMs) const {
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The first instance may hold the lock but not yet listen: try again until the deadline.
  for (;;) {
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  socket.write(message.toUtf8());
  if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) return false;
  socket.disconnectFromServer();
  return socket.state() == QLocalSocket::UnconnectedState ||
         socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
}

void QtSingleApplication::acceptConnection() {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      const QByteArray message = socket->readAll();
      socket->deleteLater();
      if (message.size() <= kMaxMessageBytes) emit messageReceived(QString::fromUtf8(message));
    });
    connect(socket, &QLocalSocket::readyRead, this, [socket] {
      if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    });
  }
}

void QtSingleApplication::setActivationWindow(QWindow* activation, bool activate) {
  window = activation;
  if (activate)
    connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow,
            Qt::UniqueConnection);
  else
    disconnect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow() {
  if (window == nullptr) return;
  qDebug() << "raise window on message of a second instance";
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->raise();
  window->requestActivate();
  window->show();
}
