// The settings file "proxy.json" of the per-user folder, the first-run flags of settings.ini and
// the two check settings.
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

#include <limits>

#include "UserInfo.h"
#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/jsonread.h"
#include "controller/logic/wholefile.h"
#include "platform/PasswordStore.h"

namespace {

QSettings firstRunSettings() {
  return QSettings(appConfigFolder() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
}

}  // namespace

QString Controller::settingsFilePath() const {
  return files.cacheFilePath + QStringLiteral("/proxy.json");
}

bool Controller::readConfigFromFile() {
  qDebug() << "readConfigFromFile:" << settingsFilePath();
  QFile file(settingsFilePath());
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug() << "文件打开失败";
    return false;
  }
  const QJsonDocument document = readJson(file.readAll());
  file.close();
  if (!document.isObject()) return true;
  // A missing key or one of another type reads as 0 or the empty text.
  const QJsonObject json = document.object();
  UserInfo* user = UserInfo::getInstance();
  user->userName = json.value(QStringLiteral("username")).toString();
  bool legacyPlain = false;
  user->password = platform::loadPassword(
      user->userName, json.value(QStringLiteral("password")).toString(), &legacyPlain);
  user->email = json.value(QStringLiteral("email")).toString();
  user->uid = json.value(QStringLiteral("uid")).toInt();
  // A range the settings page would refuse is not taken over: with it every engine start fails.
  const int count = json.value(QStringLiteral("portNum")).toInt();
  const int start = json.value(QStringLiteral("startPort")).toInt();
  if (start >= ports.minPort && count > 0 && qint64(start) + count - 1 <= ports.maxPort) {
    ports.startPort = start;
    ports.portNum = count;
  }
  account.checkSwitch = json.value(QStringLiteral("checkSwitch")).toInt();
  account.defaultCheckUrl = json.value(QStringLiteral("defaultCheckUrl")).toString();
  // A password an earlier version kept in the clear does not stay in the file.
  if (legacyPlain) saveConfigToFile();
  return true;
}

void Controller::saveConfigToFile() {
  qDebug() << "save config" << ports.portNum << ":" << ports.startPort;
  const UserInfo* user = UserInfo::getInstance();
  // QJsonObject keeps its keys sorted, which is the file's documented key order.
  const QJsonObject json{
      {QStringLiteral("checkSwitch"), account.checkSwitch},
      {QStringLiteral("defaultCheckUrl"), account.defaultCheckUrl},
      {QStringLiteral("email"), user->email},
      {QStringLiteral("password"), platform::storePassword(user->userName, user->password)},
      {QStringLiteral("portNum"), ports.portNum},
      {QStringLiteral("startPort"), ports.startPort},
      {QStringLiteral("uid"), user->uid},
      {QStringLiteral("username"), user->userName},
  };
  QString error;
  if (ensureDirExists(files.cacheFilePath) &&
      writeWholeFile(settingsFilePath(), QJsonDocument(json).toJson(QJsonDocument::Compact),
                     &error)) {
    qDebug() << "save config succ";
    return;
  }
  qDebug() << "save config fail!" << error;
  reportSaveFailure(settingsFilePath(), error);
}

void Controller::checkSwitchChange(bool status) {
  account.checkSwitch = status ? 1 : 0;
  saveConfigToFile();
}

void Controller::checkUrlChange(const QString& url) {
  account.defaultCheckUrl = url;
  saveConfigToFile();
}

bool Controller::getFirstRun(const QString& pageName) {
  return !firstRunSettings().contains(QStringLiteral("FirstRun_") + pageName);
}

void Controller::setFirstRun(const QString& pageName) {
  QSettings ini = firstRunSettings();
  ini.setValue(QStringLiteral("FirstRun_") + pageName, false);
  ini.sync();
}

void Controller::recordFirstRun() {
  if (!identity.isFirstRun) return;
  QSettings ini = firstRunSettings();
  ini.setValue(QStringLiteral("FirstRun"), false);
  ini.sync();
}

// The guide's last page marks itself done through setFirstRun, as every guide page does.
bool Controller::isGuideDone() { return !getFirstRun(QStringLiteral("GuideDone")); }

int Controller::getFileSize(const QString& path) {
  // A page's file address names a local file; a plain path is taken as it is.
  const QUrl url(path);
  const QString local = url.isLocalFile() ? url.toLocalFile() : path;
  const QFileInfo info(local);
  if (!info.isFile()) {
    qDebug() << "file not exist！";
    return 0;
  }
  return int(qMin<qint64>(info.size(), std::numeric_limits<int>::max()));
}
