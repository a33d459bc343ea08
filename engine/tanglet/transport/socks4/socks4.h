#pragma once
// SOCKS4 with the 4a extension, listener side.
#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/Conn.h"
#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::socks4 {

inline constexpr std::uint8_t Version = 4;
inline constexpr std::uint8_t CmdConnect = 1;
inline constexpr std::uint8_t RequestGranted = 90;
// The user id and the 4a host name are read up to this many bytes before their zero byte; a
// client that sends more is given up instead of being read without end.
inline constexpr std::size_t MaxFieldLen = 255;

struct Request {
  std::string target;  // host:port
  std::uint8_t command = 0;
};

// Reads the request and answers code 90 with the port and address exactly as received.
boost::asio::awaitable<net::Result<Request>> ServerHandshake(net::Conn& conn);

}  // namespace orv::tanglet::socks4
