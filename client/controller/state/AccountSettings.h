#pragma once
// The signed-in flag and the settings the settings file keeps beside the account.
#include <QString>

struct AccountSettings {
  bool isLogin = false;
  int checkSwitch = 0;
  QString defaultCheckUrl;
  // The password a sign-in in flight was sent with: kept when its answer carries no "pwd".
  QString signInPassword;
};
