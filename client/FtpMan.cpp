/*
 * Runs FTP transfers over TLS with libcurl on one worker thread, so the caller's thread never
 * waits for the network. A download or upload packs its settings into a Job, which is queued to
 * the worker and handled there by blocking curl calls, one job at a time in starting order.
 * Progress and results travel back as queued calls on the FtpTransfer, which emits its signals on
 * the helper's thread. A stop flag shared with the jobs lets the destructor break off a running
 * transfer.
 */
#include "FtpMan.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

#include <mutex>

// All that one transfer needs, copied when it starts, so the worker never reads the helper's own
// fields. The queued call shares ownership, which keeps the files open until the transfer ends.
struct ftpMan::Job {
  QString address;  // without user info
  QString user;
  QString password;
  QString caFile;
  long connectTimeout = 15;
  long stallSeconds = 30;
  bool isUpload = false;
  QString remotePath;
  std::unique_ptr<QFile> source;     // an upload's opened local file
  QString target;                    // a download's local file
  std::unique_ptr<QSaveFile> sink;   // opened on the worker thread
  FtpTransfer* transfer = nullptr;   // lives on the helper's thread, as long as the helper
  std::shared_ptr<std::atomic<bool>> stopping;
  // Starts at -1 so that a first count of 0 is reported too.
  qint64 lastReported = -1;
};

namespace {

// Returning fewer bytes than curl offered makes it fail the transfer, so a full disk ends the
// download with an error.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<QSaveFile*>(user);
  const qint64 length = qint64(size * count);
  return sink->write(data, length) == length ? size_t(length) : 0;
}

// A return of 0 tells curl the file has ended, so a read error needs the separate abort code or it
// would pass for a complete upload.
size_t readBody(char* data, size_t size, size_t count, void* user) {
  const qint64 read = static_cast<QFile*>(user)->read(data, qint64(size * count));
  return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// The size the server gives for the file just uploaded through this handle (its control
// connection stays open between the two), or -1 when it gives none.
qint64 storedSize(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  curl_off_t size = -1;
  if (curl_easy_perform(curl) != CURLE_OK ||
      curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
    return -1;
  return qint64(size);
}

// curl's global set-up must happen once per process and before other threads use it; the
// constructor calls this ahead of starting its worker.
void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// `workerContext_` has no parent because an object with one cannot change threads. It serves as
// the receiver that brings queued jobs onto the worker, and is deleted when that thread finishes.
ftpMan::ftpMan(QObject* parent)
    : QObject(parent), workerContext_(new QObject), stopping_(std::make_shared<std::atomic<bool>>(false)) {
  initCurl();
  workerContext_->moveToThread(&worker_);
  connect(&worker_, &QThread::finished, workerContext_, &QObject::deleteLater);
  url.setScheme(QStringLiteral("ftp"));
  url.setPort(21);
  worker_.setObjectName(QStringLiteral("ftp"));
  worker_.start();
}

ftpMan::~ftpMan() {
  *stopping_ = true;
  // quit() takes effect only once the running job returns, hence the stop flag set before it.
  // After wait() nothing can post to the transfers, which are children of this object and are
  // deleted later.
  worker_.quit();
  worker_.wait();
}

// A target that cannot be written is found on the worker and reported through the returned
// transfer, unlike an upload's unreadable source, which yields null at once.
FtpTransfer* ftpMan::download(const QString& remotePath, const QString& localFilePath) {
  localPath = localFilePath;
  auto job = std::make_shared<Job>();
  job->remotePath = remotePath;
  job->target = localFilePath;
  return start(job);
}

FtpTransfer* ftpMan::upload(const QString& localFilePath, const QString& remotePath) {
  auto source = std::make_unique<QFile>(localFilePath);
  // The isFile test rejects directories and missing paths before an open is tried.
  if (!QFileInfo(localFilePath).isFile() || !source->open(QIODevice::ReadOnly)) {
    qDebug() << "ftp upload: the local file cannot be read:" << localFilePath;
    return nullptr;
  }
  auto job = std::make_shared<Job>();
  job->isUpload = true;
  job->remotePath = remotePath;
  job->source = std::move(source);
  return start(job);
}

FtpTransfer* ftpMan::start(std::shared_ptr<Job> job) {
  QUrl address = url;
  address.setScheme(QStringLiteral("ftp"));
  address.setPath(job->remotePath);
  // The login goes to curl separately and stays out of the address. Encoding turns a path such as
  // /a b.txt into /a%20b.txt.
  job->address = address.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
  job->user = url.userName();
  job->password = url.password();
  job->caFile = caFile;
  job->connectTimeout = connectTimeoutSeconds;
  job->stallSeconds = stallSeconds;
  job->stopping = stopping_;
  auto* transfer = new FtpTransfer(this);
  job->transfer = transfer;
  // Connected before the job is queued, so no result can arrive unheard.
  connect(transfer, &FtpTransfer::finished, this, job->isUpload ? &ftpMan::uploadFinished : &ftpMan::downloadFinished);
  connect(transfer, &FtpTransfer::error, this, &ftpMan::error);
  // The source file moves to the worker with the job.
  if (job->source) job->source->moveToThread(&worker_);

  QMetaObject::invokeMethod(workerContext_, [job] {
    FtpTransfer* transfer = job->transfer;
    // Runs on the worker but changes the transfer on its own thread. The result fields are set
    // before the signals, so slots can read them; a failure emits error first and then finished.
    const auto report = [transfer](bool ok, const QString& name) {
      QMetaObject::invokeMethod(transfer, [transfer, ok, name] {
        transfer->finished_ = true;
        transfer->succeeded_ = ok;
        transfer->errorName_ = name;
        if (!ok) emit transfer->error(name);
        emit transfer->finished();
      }, Qt::QueuedConnection);
    };
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
      report(false, QStringLiteral("curl unavailable"));
      return;
    }
    if (!job->isUpload) {
      // QSaveFile writes to a temporary file, so an existing target keeps its content until
      // commit.
      job->sink = std::make_unique<QSaveFile>(job->target);
      if (!job->sink->open(QIODevice::WriteOnly)) {
        curl_easy_cleanup(curl);
        report(false, QStringLiteral("local file cannot be written"));
        return;
      }
      job->sink->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QByteArray address = job->address.toUtf8();
    const QByteArray user = job->user.toUtf8();
    const QByteArray password = job->password.toUtf8();
    const QByteArray caFile = QFile::encodeName(job->caFile);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // Demands TLS for both the control and the data connection; a server without it fails the
    // transfer instead of receiving the password in clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job->connectTimeout);
    // Together with the next option, aborts a transfer that stays below 1 byte per second for
    // `stallSeconds`. Slow but moving transfers have no overall time limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job->stallSeconds);
    // Keeps curl from using signals for timeouts, which would be process-wide and unsuitable on a
    // worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    if (job->isUpload) {
      curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
      curl_easy_setopt(curl, CURLOPT_READDATA, job->source.get());
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(job->source->size()));
    } else {
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, job->sink.get());
    }
    // Without this curl never calls the progress function, and the stop flag would go unseen.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, job.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                     +[](void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
                       auto* job = static_cast<Job*>(user);
                       // A non-zero return aborts the transfer. curl calls this also while no
                       // bytes move, so a stalled transfer notices the stop as well.
                       if (*job->stopping) return 1;
                       const qint64 done = job->isUpload ? upNow : downNow;
                       const qint64 total = job->isUpload ? upTotal : downTotal;
                       // curl calls far more often than the count changes; repeats are dropped to
                       // keep the helper's event queue short.
                       if (done != job->lastReported) {
                         job->lastReported = done;
                         FtpTransfer* transfer = job->transfer;
                         QMetaObject::invokeMethod(transfer, [transfer, done, total] {
                           emit transfer->progress(done, total);
                         }, Qt::QueuedConnection);
                       }
                       return 0;
                     });
    const CURLcode code = curl_easy_perform(curl);
    bool ok = code == CURLE_OK;
    QString name = ok ? QString() : QString::fromLatin1(curl_easy_strerror(code));
    // A server can answer "transfer complete" for a file it did not store whole (a data connection
    // that ended early reads as its end): an upload counts once the server's SIZE of it is ours.
    if (ok && job->isUpload && storedSize(curl) != job->source->size()) {
      // An unknown stored size is -1 and never equals a file's size, so a server that gives none
      // fails the upload too, while an empty file passes with 0.
      ok = false;
      name = QStringLiteral("upload not stored whole");
    }
    // Precedes the commit because the handle still points at the sink.
    curl_easy_cleanup(curl);
    if (job->sink) {
      if (ok && !job->sink->commit()) {
        ok = false;
        name = QStringLiteral("local file cannot be written");
      } else if (!ok) {
        // Marks the save as cancelled, so the commit below discards the temporary file and leaves
        // the target as it was.
        job->sink->cancelWriting();
        job->sink->commit();
      }
    }
    report(ok, name);
  }, Qt::QueuedConnection);
  return transfer;
}

void ftpMan::downloadFinished() {}

void ftpMan::uploadFinished() {}

void ftpMan::error(const QString& name) { qDebug() << "ftp transfer failed:" << name; }
