// The controller's FTP helper: the account of service.json, its password from the store.
#include <QDebug>

#include "FtpMan.h"
#include "controller/Controller.h"
#include "platform/PasswordStore.h"

ftpMan* Controller::ftpClient() {
  if (ftp != nullptr) return ftp;
  ftp = new ftpMan(this);
  const ServiceSettings& settings = addresses.settings;
  ftp->url.setHost(settings.ftpHost);
  ftp->url.setPort(settings.ftpPort);
  ftp->url.setUserName(settings.ftpUser);
  if (!settings.ftpUser.isEmpty()) {
    // The store's entry of the FTP account, apart from the service account's.
    bool legacy = false;
    ftp->url.setPassword(platform::loadPassword(QStringLiteral("ftp:") + settings.ftpUser, QString(), &legacy));
  }
  ftp->caFile = settings.caFile;
  return ftp;
}
