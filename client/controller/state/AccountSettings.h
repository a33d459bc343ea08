#pragma once
// The signed-in flag, the settings the settings file keeps beside the account, and the clock the
// account's time rules read (a test sets its own).
#include <QDateTime>
#include <QString>
#include <functional>

struct AccountSettings {
  bool isLogin = false;
  int checkSwitch = 0;
  QString defaultCheckUrl;
  // The password a sign-in in flight was sent with: kept when its answer carries no "pwd".
  QString signInPassword;
  std::function<qint64()> clock = [] { return QDateTime::currentSecsSinceEpoch(); };
};
