// The settings file "proxy.json" of the per-user folder and the first-run flags of settings.ini.
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "platform/UserSecret.h"

namespace {

QSettings firstRunSettings() {
  return QSettings(appConfigFolder() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
}

}  // namespace

bool Controller::readConfigFromFile() {
  QFile file(files.cacheFilePath + QStringLiteral("/proxy.json"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
  UserInfo* user = UserInfo::getInstance();
  user->userName = json.value(QStringLiteral("username")).toString();
  user->password = platform::unprotectForUser(json.value(QStringLiteral("password")).toString());
  user->email = json.value(QStringLiteral("email")).toString();
  user->uid = json.value(QStringLiteral("uid")).toInt();
  const int start = json.value(QStringLiteral("startPort")).toInt(ports.startPort);
  const int count = json.value(QStringLiteral("portNum")).toInt(ports.portNum);
  if (start >= ports.minPort && count > 0 && start + count - 1 <= ports.maxPort) {
    ports.startPort = start;
    ports.portNum = count;
  }
  account.checkSwitch = json.value(QStringLiteral("checkSwitch")).toInt(account.checkSwitch);
  account.defaultCheckUrl =
      json.value(QStringLiteral("defaultCheckUrl")).toString(account.defaultCheckUrl);
  return true;
}

// The password is stored only in its form protected for the current user, never in the clear.
void Controller::saveConfigToFile() {
  const UserInfo* user = UserInfo::getInstance();
  const QJsonObject json{
      {QStringLiteral("username"), user->userName},
      {QStringLiteral("password"), platform::protectForUser(user->password)},
      {QStringLiteral("email"), user->email},
      {QStringLiteral("uid"), user->uid},
      {QStringLiteral("portNum"), ports.portNum},
      {QStringLiteral("startPort"), ports.startPort},
      {QStringLiteral("checkSwitch"), account.checkSwitch},
      {QStringLiteral("defaultCheckUrl"), account.defaultCheckUrl},
  };
  ensureDirExists(files.cacheFilePath);
  QSaveFile file(files.cacheFilePath + QStringLiteral("/proxy.json"));
  if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(json).toJson()) >= 0 &&
      file.commit())
    qDebug() << "save config succ";
  else
    qDebug() << "save config fail!";
}

bool Controller::getFirstRun(const QString& pageName) {
  return !firstRunSettings().contains(QStringLiteral("FirstRun_") + pageName);
}

void Controller::setFirstRun(const QString& pageName) {
  QSettings ini = firstRunSettings();
  ini.setValue(QStringLiteral("FirstRun_") + pageName, false);
  ini.sync();
}
