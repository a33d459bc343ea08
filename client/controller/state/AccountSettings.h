#pragma once
// The signed-in flag and the settings the settings file keeps beside the account.
#include <QString>

struct AccountSettings {
  bool isLogin = false;
  int checkSwitch = 0;
  QString defaultCheckUrl;
};
