#pragma once
// The account the engine was started for. Made once from the command line and the password on
// standard input before anything runs, and never changed: every task reads it without a lock.
#include <string>

namespace orv::proxy {

struct Account {
  std::string User;
  std::string Password;   // never logged
  std::string Uuid;
  std::string SessionId;  // the web session id: a credential, never logged
  std::string InnerIp;
};

}  // namespace orv::proxy
