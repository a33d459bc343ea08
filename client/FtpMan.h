#pragma once
// Downloads one file from, or uploads one file to, an FTP server. The transfer runs on the
// helper's own worker thread through libcurl, over explicit FTPS (RFC 4217): the user name, the
// password and the files never cross the network in the clear, and a server without TLS is
// refused. The server's certificate is checked against the system's store or caFile.
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>

// One transfer; its signals arrive on the thread of the helper that made it.
class FtpTransfer : public QObject {
  Q_OBJECT

 public:
  explicit FtpTransfer(QObject* parent = nullptr) : QObject(parent) {}
  bool isFinished() const { return finished_; }
  bool succeeded() const { return succeeded_; }
  QString errorName() const { return errorName_; }

 signals:
  void progress(qint64 done, qint64 total);
  void finished();
  void error(const QString& name);

 private:
  friend class ftpMan;
  bool finished_ = false;
  bool succeeded_ = false;
  QString errorName_;
};

class ftpMan : public QObject {
  Q_OBJECT

 public:
  explicit ftpMan(QObject* parent = nullptr);
  // Ends a running transfer (it fails) and waits for the worker.
  ~ftpMan() override;

  // The server and the account; the path is set per transfer. Never logged with its user info.
  QUrl url;
  QString localPath;
  // The trust store that replaces the system's for the server's certificate, when set.
  QString caFile;
  int connectTimeoutSeconds = 15;
  // A transfer that moves no byte for this long is abandoned.
  int stallSeconds = 30;

  // The download streams into a temporary file beside localFilePath, which replaces the file
  // only when the whole transfer succeeded.
  FtpTransfer* download(const QString& remotePath, const QString& localFilePath);
  // Null, and nothing is sent, when the local file cannot be read.
  FtpTransfer* upload(const QString& localFilePath, const QString& remotePath);

 public slots:
  void downloadFinished();
  void uploadFinished();
  void error(const QString& name);

 private:
  struct Job;
  FtpTransfer* start(std::shared_ptr<Job> job);
  QThread worker_;
  QObject* workerContext_;  // lives on the worker thread: the transfers run in its event loop
  std::shared_ptr<std::atomic<bool>> stopping_;
};
