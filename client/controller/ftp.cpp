// The FTP helper's account from service.json, its password held as the account's is, and the
// two test transfers that no page reaches.
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "FtpMan.h"
#include "controller/Controller.h"
#include "platform/PasswordStore.h"

namespace {

const QString kDownloadPath = QStringLiteral("/picture/DSCF21061.jpg");

}  // namespace

ftpMan* Controller::ftpClient() {
  if (ftp != nullptr) return ftp;
  const ServiceSettings& settings = addresses.settings;
  if (settings.ftpHost.isEmpty()) {
    qDebug() << "ftp: no server is configured (ftp_host)";
    return nullptr;
  }
  ftp = new ftpMan(this);
  ftp->url.setHost(settings.ftpHost);
  ftp->url.setPort(settings.ftpPort);
  ftp->url.setUserName(settings.ftpUser);
  if (!settings.ftpUser.isEmpty()) {
    // The store's entry of the FTP account, apart from the service account's.
    bool plain = false;
    const QString password =
        platform::loadPassword(QStringLiteral("ftp:") + settings.ftpUser, settings.ftpPassword, &plain);
    // The settings file is not ours to rewrite, so a password in the clear cannot be moved
    // into the store as the account's is: it is refused rather than used from a plain file.
    if (plain)
      qDebug() << "ftp: ftp_password is not in the protected form and is not used";
    else
      ftp->url.setPassword(password);
  }
  ftp->caFile = settings.caFile;
  return ftp;
}

void Controller::ftpUploadFiles() {
  const QString folder = addresses.settings.ftpFolder;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    qDebug() << "ftp upload: no picture folder (ftp_folder):" << folder;
    return;
  }
  ftpMan* client = ftpClient();
  if (client == nullptr) return;
  const QFileInfoList pictures =
      QDir(folder).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.png")},
                                 QDir::Files, QDir::Name);
  for (const QFileInfo& picture : pictures) {
    FtpTransfer* transfer = client->upload(picture.filePath(), QStringLiteral("/picture/") + picture.fileName());
    if (transfer != nullptr) connect(transfer, &FtpTransfer::progress, this, &Controller::ftpUploadProgress);
  }
}

void Controller::ftpDownloadFiles() {
  if (ftpTransfers.download != nullptr && !ftpTransfers.download->isFinished()) {
    qDebug() << "ftp download: the last one still runs";
    return;
  }
  ftpMan* client = ftpClient();
  if (client == nullptr) return;
  ftpTransfers.download = client->download(kDownloadPath, QDir::current().filePath(QFileInfo(kDownloadPath).fileName()));
  connect(ftpTransfers.download, &FtpTransfer::progress, this, &Controller::ftpDownloadProgress);
}

void Controller::ftpUploadProgress(qint64 bytesSent, qint64 bytesTotal) {
  ftpTransfers.uploadDone = bytesSent;
  ftpTransfers.uploadTotal = bytesTotal;
}

void Controller::ftpDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) {
  ftpTransfers.downloadDone = bytesReceived;
  ftpTransfers.downloadTotal = bytesTotal;
}
