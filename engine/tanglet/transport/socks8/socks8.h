#pragma once
// The version-8 variant of the SOCKS family, which the service's gateways speak.
#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks8 {

inline constexpr std::uint8_t Version = 8;

inline boost::asio::awaitable<net::Result<socks5::Request>> ServerHandshake(net::Conn& conn) {
  return socks5::ServerHandshake(Version, conn);
}

inline boost::asio::awaitable<net::Result<socks5::Addr>> ClientHandshake(
    net::Conn& conn, const socks5::Addr& target, std::uint8_t command,
    const std::optional<socks5::Credentials>& credentials) {
  return socks5::ClientHandshake(Version, conn, target, command, credentials);
}

}  // namespace orv::tanglet::socks8
