#pragma once
// The SOCKS family with version byte V (5 is RFC 1928; 6 and 8 are the service's own variants,
// which differ only in that byte).
#include <cstdint>
#include <optional>
#include <string>

#include "tanglet/transport/socks5/addr.h"

namespace orv::tanglet::socks5 {

inline constexpr std::uint8_t Version = 5;

struct Request {
  Addr target;
  std::uint8_t command = 0;
};

// Listener side: greeting, method reply (no authentication, whatever was offered), request, and
// for CONNECT and UDP ASSOCIATE the success reply carrying the connection's local address.
// Other commands and address types fail without a reply.
boost::asio::awaitable<net::Result<Request>> ServerHandshake(std::uint8_t version, net::Conn& conn);

struct Credentials {
  std::string user;
  std::string password;
};

// Gateway side: greeting, RFC 1929 sub-negotiation when credentials are given, request; reads
// exactly the bytes of each answer and returns the bound address the gateway reports.
boost::asio::awaitable<net::Result<Addr>> ClientHandshake(std::uint8_t version, net::Conn& conn, const Addr& target,
                                                          std::uint8_t command,
                                                          const std::optional<Credentials>& credentials);

}  // namespace orv::tanglet::socks5
