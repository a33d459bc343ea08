// The update check, the package's download with its progress, and its verification: a package
// counts only when its signature file verifies under the configured key, its digest matches and
// its version is not below ours. It is then handed to the desktop's installer, never run here.
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "UpdateInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/wholefile.h"
#include "platform/Browser.h"

namespace {

// The signature lies beside its package and is found from the package's path alone: "x/pkg" gives
// "x/pkg.sig".
QString signaturePathOf(const QString& packagePath) { return packagePath + QStringLiteral(".sig"); }

}  // namespace

void Controller::checkUpdate() {
  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  addFormData(form, QStringLiteral("version"), identity.version.toUtf8());
  addFormData(form, QStringLiteral("type"), "install");
  qDebug() << "checkUpdate currentVersion:" << identity.version;
  httpRequestFormdate(addresses.webDomain + addresses.checkUpdateRoute, form, QString(), true);
}

// Only code 1 announces an update. With another code the remaining fields keep what an earlier
// answer put there, so isNeedUpdate has to be looked at before them.
void Controller::dealUpdateInfo(QJsonObject& answer) {
  UpdateInfo* info = UpdateInfo::getInstance();
  if (!codeIs(answer, 1)) {
    info->isNeedUpdate = false;
    emit updateStatus(false, QString());
    return;
  }
  const QJsonObject data = answer.value(QStringLiteral("ret_data")).toObject();
  // Counts only as the JSON string "true": a JSON boolean yields an empty string from toString()
  // and so leaves the update optional.
  info->forceUpdate = data.value(QStringLiteral("force_update")).toString() == QLatin1String("true");
  info->desc = jsonText(data.value(QStringLiteral("desc")));
  info->version = jsonText(data.value(QStringLiteral("version")));
  info->showVersion = jsonText(data.value(QStringLiteral("show_version")));
  info->downloadPath = jsonText(data.value(QStringLiteral("download_path")));
  info->downUrl = jsonText(data.value(QStringLiteral("down_url")));
  info->isNeedUpdate = true;
  // Emitted last, so that a directly connected slot finds UpdateInfo already filled.
  emit updateStatus(true, QString());
}

// The one path of the kept package: the download's temporary name, the signature's path, the later
// check and the start are all built from it.
QString Controller::updateFilePath() const {
  return files.cacheFilePath + QLatin1Char('/') + update.updateFileName;
}

// Fetches the package into a temporary file; onDownloadProgress writes it piece by piece and
// onFinished judges the result. A set update.reply marks a running transfer, and a second call
// during it is ignored without a signal.
void Controller::downloadUpdateFile(const QString& interfaceStr) {
  if (update.reply != nullptr) return;
  const QUrl address(interfaceStr);
  // QUrl lowercases the scheme while parsing, so "HTTPS" passes too. A refusal comes before a file
  // or a request exists, so nothing has to be undone.
  if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
    qDebug() << "downloadUpdateFile refuses an address that is not https";
    emit sendDownloadFileFail(tr("The update cannot be downloaded from this address."));
    return;
  }
  // Cleared because onFinished requires a positive total: one left from an earlier download would
  // count for this one.
  update.updateTotalBytes = 0;
  update.downUrl = interfaceStr;
  ensureDirExists(files.cacheFilePath);
  // Created under the target's own path plus a random ending, so the later rename stays within one
  // folder and can replace the target in a single step.
  update.updateFile = new QTemporaryFile(updateFilePath() + QStringLiteral(".XXXXXX"), this);
  // Without a file the request still goes out: onDownloadProgress then writes nothing, and
  // onFinished reports the failure because its file is null.
  if (!update.updateFile->open()) {
    qDebug() << "downloadUpdateFile cannot open" << update.updateFile->fileTemplate();
    delete update.updateFile;
    update.updateFile = nullptr;
  }
  update.reply = requests.asyncNetworkManager->get(newRequest(address));
  connect(update.reply, &QNetworkReply::downloadProgress, this, &Controller::onDownloadProgress);
  connect(update.reply, &QNetworkReply::finished, this, &Controller::onFinished);
}

// Qt passes -1 as the maximum while the size is unknown; the total then stays below 1 and
// onFinished refuses the download.
void Controller::onDownloadProgress(qlonglong currentValue, qlonglong maxValue) {
  update.updateTotalBytes = int(maxValue);
  if (update.reply != nullptr && update.updateFile != nullptr)
    update.updateFile->write(update.reply->readAll());
  emit sendDownloadUpdatePraProgress(int(currentValue), int(maxValue));
}

void Controller::onFinished() {
  // Both members are emptied before a signal is emitted, so a slot that answers the failure by
  // calling downloadUpdateFile again is not turned away by the running-transfer check.
  QNetworkReply* reply = update.reply;
  update.reply = nullptr;
  if (reply == nullptr) return;
  QTemporaryFile* file = update.updateFile;
  update.updateFile = nullptr;
  // A server that gives no size never leads to a success, even where Qt's last progress report
  // names the bytes received as the total.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // For example, 5000 bytes received without a Content-Length header give a last report of 5000 of
  // 5000, yet the invalid header still makes this false.
  bool complete = reply->error() == QNetworkReply::NoError && update.updateTotalBytes > 0 &&
                  length.isValid() && length.toLongLong() > 0 && file != nullptr;
  // The bytes that came after the last progress report.
  if (complete) complete = file->write(reply->readAll()) >= 0 && file->flush();
  // Deferred, since this runs inside the reply's own signal and errorString() is still read below.
  reply->deleteLater();
  if (!complete) {
    qDebug() << "update download failed:" << reply->errorString();
    // Deleting the QTemporaryFile also removes the partial package from the disk.
    delete file;
    emit sendDownloadFileFail(tr("The update download failed."));
    return;
  }

  QNetworkReply* signature =
      requests.asyncNetworkManager->get(newRequest(QUrl(update.downUrl + QStringLiteral(".sig"))));
  // Bounds the wait for the signature. abort() makes the reply finish with an error, so a timeout
  // ends in the same handler below; as a child of the reply, the timer goes with it.
  auto* bound = new QTimer(signature);
  bound->setSingleShot(true);
  connect(bound, &QTimer::timeout, signature, &QNetworkReply::abort);
  bound->start(update.signatureTimeoutMs);
  // Ties the temporary file to the signature's reply: each early return below needs no clean-up,
  // for the reply's deletion takes the file along.
  file->setParent(signature);
  connect(signature, &QNetworkReply::finished, this, [this, signature, file] {
    signature->deleteLater();
    // At most 65536 bytes are taken. A failed or aborted fetch gives an empty text, which goes
    // through the same verification as a received one.
    const QByteArray text =
        signature->error() == QNetworkReply::NoError ? signature->read(64 * 1024) : QByteArray();
    const QString target = updateFilePath();
    // The package is read by its path, which is why onFinished flushed the file before asking for
    // the signature.
    if (!packageVerifies(file->fileName(), text, addresses.settings.updateKey.toLatin1(),
                         identity.version.toInt())) {
      qDebug() << "the downloaded package does not verify; it is not used";
      emit sendDownloadFileFail(tr("The downloaded update does not verify; it is not used."));
      return;
    }
    QString error;
    // The signature is written first, and if that fails the rename is not tried, so the package
    // kept before stays in place.
    if (!writeWholeFile(signaturePathOf(target), text, &error) ||
        std::rename(QFile::encodeName(file->fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
      qDebug() << "the verified package cannot be kept:" << error;
      emit sendDownloadFileFail(tr("The update cannot be saved on this computer."));
      return;
    }
    // The package now lives under its final name; the temporary file's destructor has nothing left
    // to remove.
    file->setAutoRemove(false);
    emit sendDownloadFileSuccess();
  });
}

// Repeats the download's check on the files as they lie on the disk now, so a package kept by an
// earlier run can be used as well. A signature that cannot be opened means false.
bool Controller::updateFileVerifies() const {
  QFile signature(signaturePathOf(updateFilePath()));
  if (!signature.open(QIODevice::ReadOnly)) return false;
  return packageVerifies(updateFilePath(), signature.read(64 * 1024),
                         addresses.settings.updateKey.toLatin1(), identity.version.toInt());
}

// The argument only selects: the bare file name or the full path is accepted, and what gets opened
// is updateFilePath() in both cases. True means that xdg-open was started, not that an
// installation succeeded.
bool Controller::runProgrameByName(const QString& path) {
  const bool isUpdate = path == update.updateFileName || path == updateFilePath();
  if (!isUpdate) {
    qDebug() << "runProgrameByName runs only the verified update package";
    return false;
  }
  // Checked at each call rather than remembered from the download, because the file may have
  // changed on the disk since.
  if (!updateFileVerifies()) {
    qDebug() << "runProgrameByName: the update package does not verify";
    return false;
  }
  return platform::openWithDesktop(updateFilePath());
}
