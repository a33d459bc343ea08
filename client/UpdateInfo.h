/*
 * Keeps the update data in public fields that C++ code can write directly and pages read through
 * invokable getters. The class declares no change signals, so a page must call a getter again to
 * see a new value.
 */
#pragma once
// The result of the last update check, read by the pages as the QML singleton UpdateInfo.
#include <QObject>
#include <QString>

class UpdateInfo : public QObject {
  Q_OBJECT

 public:
  static UpdateInfo* getInstance();
  ~UpdateInfo() override;

  Q_INVOKABLE bool getForceUpate() const { return forceUpdate; }
  Q_INVOKABLE QString getDesc() const { return desc; }
  Q_INVOKABLE QString getVersion() const { return version; }
  Q_INVOKABLE QString getShowVersion() const { return showVersion; }
  Q_INVOKABLE QString getDownloadPath() const { return downloadPath; }
  Q_INVOKABLE QString getDownUrl() const { return downUrl; }
  Q_INVOKABLE bool getIsNeedUpdate() const { return isNeedUpdate; }

  bool forceUpdate = false;
  bool isNeedUpdate = false;
  QString desc;
  QString version = QStringLiteral("0.00");
  QString showVersion = QStringLiteral("0.00");
  QString downloadPath;
  QString downUrl;

 private:
  // Private, so that outside code obtains the object through getInstance.
  UpdateInfo() = default;
};
