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

namespace orv::utils {

struct Socks5Proxy {
  boost::asio::ip::tcp::endpoint address;
  std::string user;      // offered with the password when the proxy asks for them
  std::string password;  // never logged
};

enum class Socks5Error {
  bad_version = 1,    // the proxy does not speak SOCKS5
  no_method,          // it accepted none of the offered methods
  auth_failed,        // it refused the user name and password
  credentials_too_long,
  host_too_long,
  refused,            // its reply to CONNECT was not success
  bad_reply,
};
boost::system::error_code make_error_code(Socks5Error e);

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

template <>
struct boost::system::is_error_code_enum<orv::utils::Socks5Error> : std::true_type {};
