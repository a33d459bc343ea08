/*
 * Splits, checks and joins host:port texts, and turns IP literals into addresses and back.
 * ParseHostPort rests on SplitHostPort and ParsePort, EndpointText on IPText and JoinHostPort. The
 * parsers answer input they refuse with nullopt instead of throwing.
 */
#include "tanglet/common/net/addr.h"

#include <charconv>

namespace orv::tanglet::net {

std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view text) {
  // The last colon separates the port, so "[::1]:443" is cut into "[::1]" and "443" with the
  // address's own colons left in the host.
  auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  if (!host.empty() && host.front() == '[') {
    // A lone "[" fails here too, so size() - 2 below cannot wrap around.
    if (host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos || host.find(']') != std::string_view::npos) {
    return std::nullopt;
  }
  // Runs after the outer pair is stripped: "[[::1]:80" leaves "[::1" as the host and is refused.
  if (host.find('[') != std::string_view::npos || port.find_first_of("[]") != std::string_view::npos)
    return std::nullopt;
  return std::pair{std::string(host), std::string(port)};
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  unsigned port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first non-digit without an error, so "80x" is caught by end alone;
  // 65536 fits an unsigned and needs the range test.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::optional<HostPort> ParseHostPort(std::string_view text) {
  auto split = SplitHostPort(text);
  if (!split || split->first.empty()) return std::nullopt;
  auto port = ParsePort(split->second);
  if (!port || *port == 0) return std::nullopt;
  return HostPort{std::move(split->first), *port};
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
  // A host passed in with brackets would get a second pair, so callers give it bare.
  if (host.find(':') != std::string_view::npos) return "[" + std::string(host) + "]:" + std::string(port);
  return std::string(host) + ":" + std::string(port);
}

std::optional<boost::asio::ip::address> ParseIP(std::string_view text) {
  boost::system::error_code ec;
  auto ip = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  // Zone suffixes ("fe80::1%eth0") are not IP literals of a target.
  if (ip.is_v6() && ip.to_v6().scope_id() != 0) return std::nullopt;
  return ip;
}

bool IsIPv4(const boost::asio::ip::address& ip) { return ip.is_v4() || ip.to_v6().is_v4_mapped(); }

std::string IPText(const std::optional<boost::asio::ip::address>& ip) {
  if (!ip) return "<nil>";
  if (ip->is_v6() && ip->to_v6().is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, ip->to_v6()).to_string();
  return ip->to_string();
}

std::string EndpointText(const boost::asio::ip::tcp::endpoint& ep) {
  return JoinHostPort(IPText(ep.address()), std::to_string(ep.port()));
}

}  // namespace orv::tanglet::net
