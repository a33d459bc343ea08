#pragma once
// A stand-in for the engine's local HTTP interface on a loopback address: it records each
// request (path, headers, multipart body) and answers with the text set for the path, or not
// at all for a path marked silent.
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

class FakeEngine : public QObject {
 public:
  struct Request {
    QByteArray path;
    QByteArray head;
    QByteArray body;
  };

  explicit FakeEngine(const QHostAddress& address) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
      }
    });
    listening_ = server_.listen(address, 0);
  }

  bool listening() const { return listening_; }
  QString base() const {
    return QStringLiteral("http://%1:%2").arg(server_.serverAddress().toString()).arg(server_.serverPort());
  }
  void answer(const QByteArray& path, const QByteArray& body) { answers_[path] = body; }
  void silence(const QByteArray& path) { answers_[path] = QByteArray(); }
  QList<Request> requests;

  // The value of one form field of a recorded multipart body.
  static QByteArray field(const Request& request, const QByteArray& name) {
    const QByteArray marker = "name=\"" + name + "\"";
    const int at = request.body.indexOf(marker);
    if (at < 0) return "<absent>";
    const int start = request.body.indexOf("\r\n\r\n", at) + 4;
    return request.body.mid(start, request.body.indexOf("\r\n--", start) - start);
  }

 private:
  void read(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QByteArray head = buffer.left(headEnd);
    int length = 0;
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    if (buffer.size() < headEnd + 4 + length) return;
    Request request{head.split(' ').value(1), head, buffer.mid(headEnd + 4, length)};
    pending_.remove(socket);
    requests.append(request);
    const QByteArray body = answers_.value(request.path);
    if (body.isNull()) return;  // silent: the client's watchdog has to act
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  bool listening_ = false;
  QMap<QByteArray, QByteArray> answers_;
  QMap<QTcpSocket*, QByteArray> pending_;
};
