#pragma once
// Which gateway serves a session: the addresses, the ports derived from the data port 6000, the
// choice of the RPC address for a call, and the status texts of the service's result codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace orv::lib {
class Printer;
}

namespace orv::proxy {

inline constexpr int kGatewayPort = 6000;
inline constexpr int kUnlimitPort = 6002;

struct Gateways {
  std::string ProxyServer;    // default: host:6000
  std::string NAProxyServer;  // "US"
  std::string ASProxyServer;  // "SG" (and "HK" for the traffic plan)
  std::string EUProxyServer;  // "DE"
  std::string UnlimitProxyServer;
};

// The text with its first `from` replaced by `to`; unchanged when `from` does not occur.
std::string replaceFirst(std::string text, std::string_view from, std::string_view to);

// "DE", "US", "SG" give the regional gateway, any other region the default one.
const std::string& regionGateway(const Gateways& g, std::string_view region);

// The traffic plan's data address: port 6004 of the regional gateway ("HK" is Singapore's), the
// default gateway unchanged for any other region.
std::string flowDataAddress(const Gateways& g, std::string_view region);

// The upstream plan of the service that an RPC call concerns, as the selector sees it.
struct CallPlan {
  std::string_view method;
  std::string_view region;
  bool unlimited = false;
  bool flow = false;
};

// The RPC address of a call: 6102 of the unlimited server, 6104 of the traffic gateway, or 6100 of
// the regional gateway. Logs which way it went.
std::string selectAddress(const Gateways& g, const CallPlan& plan);

// A plan key that, deciphered with the exit IP as key, reads "orvflow" marks the traffic plan.
// A key that is no cipher text has the deciphering fault printed through out.
bool isFlowPlanKey(std::string_view planTypeKey, std::string_view clientIp, lib::Printer& out);

// Removes every blank, line feed, carriage return, tab and "-".
std::string TrimAll(std::string_view text);

// (bind status, bind message) of a result code; logs the table's line for known codes.
std::pair<std::string, std::string> returnResError(std::int64_t code);

}  // namespace orv::proxy
