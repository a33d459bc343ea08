// The engine's command line: one argument per line of the input, read against the engine's own
// option table.
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "lib/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"Orvanet_S5_Proxy_CP"};
  for (std::string_view rest = orv::fuzz::text(data, size); !rest.empty();) {
    auto [arg, after] = orv::fuzz::firstLine(rest);
    args.emplace_back(arg);
    rest = after;
  }
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());

  constexpr std::int64_t kMaxPort = 65535, kUnset = -7;
  std::int64_t apiPort = kUnset, portStart = kUnset, portCount = kUnset;
  std::string user, uuid;
  orv::lib::Options options;
  options.integer("api_port", &apiPort, kMaxPort);
  options.integer("proxy_port_start", &portStart, kMaxPort);
  options.integer("proxy_port_num", &portCount);
  options.text("user", &user);
  options.text("uuid", &uuid);

  std::string message;
  const auto outcome = options.parse(static_cast<int>(argv.size()), argv.data(), message);
  ORV_FUZZ_CHECK((outcome == orv::lib::Options::Outcome::error) == !message.empty());
  // A value above its bound is refused, never stored.
  ORV_FUZZ_CHECK(apiPort <= kMaxPort && portStart <= kMaxPort);
  ORV_FUZZ_CHECK(options.given("api_port") || apiPort == kUnset);
  return 0;
}
