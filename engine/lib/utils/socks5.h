#pragma once
// A SOCKS5 client (RFC 1928) with user name and password authentication (RFC 1929) offered, and a
// GET fetched through such a proxy, as a user's program would fetch a page through a local port.
#include <chrono>
#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/result.hpp>

#include "lib/utils/https5.h"
#include "tanglet/transport/socks5/socks5.h"

namespace orv::utils {

struct Socks5Proxy {
  boost::asio::ip::tcp::endpoint address;
  std::string user;      // offered with the password when the proxy asks for them
  std::string password;  // never logged
};

// The handshake's faults, their texts those of a program's SOCKS5 client ("socks5: ...").
using Socks5Error = tanglet::socks5::ClientError;

// Connects to the proxy and has it CONNECT to host:port (host sent as a name, or as an IPv4 or IPv6
// address when it is a literal). A proxy that closes mid-handshake gives "unexpected EOF".
boost::asio::awaitable<boost::system::result<boost::asio::ip::tcp::socket>> DialSocks5(Socks5Proxy proxy,
                                                                                     std::string host,
                                                                                     std::uint16_t port);

// GET url through the proxy, no extra headers, `timeout` for the whole request, TLS verified as
// usual: the body whatever the status, or the error. Logs the raw answer and its status.
boost::asio::awaitable<boost::system::result<std::string>> GetProxysock5(WebClient client, std::string url,
                                                                        std::chrono::seconds timeout,
                                                                        Socks5Proxy proxy);

}  // namespace orv::utils
