#pragma once
// The proxy check: is the machine online, and does a page come through a bound local port as it
// would for a user's program; and how the outcome is read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "Proxy/Center.h"
#include "lib/utils/socks5.h"

namespace orv::proxy {

inline constexpr std::int64_t kNetworkCheckMemorySeconds = 60;

// A request URI, or a URL without scheme that reads as one with "http://" in front.
bool isValidURL(std::string_view text);
// The text when it has a scheme, else "http://" + text.
std::string chooseScheme(std::string_view text);

// The port a check names: the text after the first ":" up to a second one, trimmed; 0 when none.
std::int64_t portOfProxy(std::string_view proxy);

// The check offers the account's credentials to the proxy it names, so only this engine's own
// listeners qualify: "host:port" with a loopback host or the machine's own address (innerIp), and
// a port the listener table holds. nullopt for anything else.
std::optional<boost::asio::ip::tcp::endpoint> ownListener(std::string_view proxy, std::string_view innerIp,
                                                          const std::function<bool(std::int64_t)>& listening);

// The answer of a check that ran: error is nullopt when the page came through.
struct CheckOutcome {
  int code = 0;
  std::string msg;
  bool passed = false;
};
CheckOutcome classifyCheck(const std::optional<std::string>& error);

// One TCP connection to the network test target within 5 s; remembers a success for 60 s.
boost::asio::awaitable<bool> checkNetworkConnectivity(Runtime& rt);

// The page through the proxy in 30 s: nullopt when the check passed, else the error's text.
boost::asio::awaitable<std::optional<std::string>> CheckS5Proxy(Runtime& rt, utils::Socks5Proxy proxy,
                                                                std::string url);

}  // namespace orv::proxy
