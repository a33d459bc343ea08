#pragma once
// The version-6 variant of the SOCKS family: the listener side only.
#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks6 {

inline constexpr std::uint8_t Version = 6;

inline boost::asio::awaitable<net::Result<socks5::Request>> ServerHandshake(net::Conn& conn) {
  return socks5::ServerHandshake(Version, conn);
}

}  // namespace orv::tanglet::socks6
