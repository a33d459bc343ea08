#pragma once
// SOCKS addresses (RFC 1928 section 5): a type byte, the address, a two-byte port.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>

#include "tanglet/common/net/Conn.h"
#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::socks5 {

using Addr = std::vector<std::uint8_t>;

inline constexpr std::uint8_t AtypIPv4 = 1;
inline constexpr std::uint8_t AtypDomainName = 3;
inline constexpr std::uint8_t AtypIPv6 = 4;

// A 255-byte name, its length byte, the type byte and the port.
inline constexpr std::size_t MaxAddrLen = 1 + 1 + 255 + 2;

inline constexpr std::uint8_t CmdConnect = 1;
inline constexpr std::uint8_t CmdBind = 2;
inline constexpr std::uint8_t CmdUDPAssociate = 3;

inline constexpr std::uint8_t ErrCommandNotSupported = 7;
inline constexpr std::uint8_t ErrAddressNotSupported = 8;

// A SOCKS reply code used as a failure: "SOCKS error: " and the code.
net::Failure Error(std::uint8_t code);

// An IP target: type 1 for an IPv4 or IPv4-mapped address, type 4 for any other.
Addr IPAddr(const boost::asio::ip::address& ip, std::uint16_t port);
// A host name target, type 3; the name is at most 255 bytes.
Addr DomainAddr(std::string_view name, std::uint16_t port);

// What an address holds: an IP (types 1 and 4) or a name (type 3), and the port.
struct AddrParts {
  std::optional<boost::asio::ip::address> ip;
  std::string name;
  std::uint16_t port = 0;
};
// Nothing for an unknown type or an address cut short.
std::optional<AddrParts> SplitAddr(const Addr& addr);

// host:port to an address; IPv4 and IPv4-mapped literals give type 1, other IP literals type 4,
// names shorter than 256 bytes type 3. Nothing for anything else.
std::optional<Addr> ParseAddr(std::string_view hostport);

// A target from a host and a port: an IP literal as IPAddr writes it, a name of 1 to 255 bytes as
// type 3. Nothing for anything else.
std::optional<Addr> HostAddr(std::string_view host, std::uint16_t port);

// Reads one address; every read waits for all the bytes it needs. The buffer holds MaxAddrLen.
boost::asio::awaitable<net::Result<Addr>> ReadAddr(net::Conn& conn, std::span<std::uint8_t> buffer,
                                                   net::Reading reading = net::Reading::exact);
// The same once the type byte has been read into buffer[0].
boost::asio::awaitable<net::Result<Addr>> ReadAddrRest(net::Conn& conn, std::span<std::uint8_t> buffer,
                                                       net::Reading reading = net::Reading::exact);

// The address as host:port text.
std::string String(const Addr& addr);

}  // namespace orv::tanglet::socks5
