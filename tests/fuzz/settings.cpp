// The settings file "proxy.json" as the controller reads it at start-up. Whatever it holds, the
// port range taken over stays one the settings page would accept.
#include "ClientFuzz.h"
#include "FuzzCheck.h"
#include "UserInfo.h"
#include "controller/Controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Controller& c = orv::fuzz::controller();
  static const int defaultStart = c.ports.startPort;
  static const int defaultCount = c.ports.portNum;
  orv::fuzz::writeInput(c.settingsFilePath(), orv::fuzz::bytes(data, size));

  c.readConfigFromFile();
  orv::fuzz::pump();
  ORV_FUZZ_CHECK(c.ports.portNum > 0);
  ORV_FUZZ_CHECK(c.ports.startPort >= c.ports.minPort);
  ORV_FUZZ_CHECK(qint64(c.ports.startPort) + c.ports.portNum - 1 <= c.ports.maxPort);

  c.ports.startPort = defaultStart;
  c.ports.portNum = defaultCount;
  UserInfo* user = UserInfo::getInstance();
  user->userName = QStringLiteral("fuzz");
  user->password.clear();
  return 0;
}
