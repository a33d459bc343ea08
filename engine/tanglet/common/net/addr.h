#pragma once
// host:port texts as the listeners, records and adapters read and write them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace orv::tanglet::net {

// "host:port", "[v6]:port" or ":port"; the host comes back without brackets. A host that holds
// ":" without brackets, or a text without a port separator, does not split.
std::optional<std::pair<std::string, std::string>> SplitHostPort(std::string_view text);

// A port as decimal digits, 0 to 65535, or nothing (no sign, no spaces).
std::optional<std::uint16_t> ParsePort(std::string_view text);

// An address to dial: host and port split as SplitHostPort does, a port from ParsePort other than
// 0 and a host that is not empty. Every "host:port" the engine dials is read with this.
struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};
std::optional<HostPort> ParseHostPort(std::string_view text);

// The reverse: a host holding ":" is put in square brackets.
std::string JoinHostPort(std::string_view host, std::string_view port);

// An IP literal (IPv4 dotted quad or IPv6 text), or nothing.
std::optional<boost::asio::ip::address> ParseIP(std::string_view text);

// IPv4 and IPv4-mapped addresses as a dotted quad, others in the shortest IPv6 text, an absent
// address as "<nil>".
std::string IPText(const std::optional<boost::asio::ip::address>& ip);

// An IPv4 address, or an IPv6 address of the form ::ffff:a.b.c.d.
bool IsIPv4(const boost::asio::ip::address& ip);

// The endpoint as host:port text, an IPv4-mapped address written as IPv4.
std::string EndpointText(const boost::asio::ip::tcp::endpoint& ep);

}  // namespace orv::tanglet::net
