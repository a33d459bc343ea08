#pragma once
// The SOCKS family with version byte V (5 is RFC 1928; 6 and 8 are the service's own variants,
// which differ only in that byte).
#include <cstdint>
#include <optional>
#include <string>

#include <boost/system/error_code.hpp>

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

// What a client handshake fails on besides its connection. The error code's texts are those a
// program's SOCKS5 client reports; the Failure's text is what a gateway dial hands on to the local
// client after "dialErr: ".
enum class ClientError {
  bad_version = 1,     // the peer does not speak this version
  no_method,           // it accepted none of the offered methods
  auth_failed,         // it refused the user name and password
  credentials_too_long,
  host_too_long,       // a target name cannot be written in its one length byte
  refused,             // its reply to the request was not success
  bad_reply,           // the reply's bound address has an unknown type
  auth_not_offered,    // it asked for a user name and password that were not offered
};
boost::system::error_code make_error_code(ClientError e);

// The two ways the engine greets a SOCKS server and reads its reply.
struct ClientStyle {
  std::uint8_t version = Version;
  // Offer no authentication and user name/password together, as a program's client does, rather
  // than only the one method the credentials call for, as the gateways expect.
  bool offerBoth = false;
  // Fail on a reply of another version or with a code other than success. A gateway's reply is
  // taken as it comes: its own answer to a refused request follows on the relay.
  bool checkReply = false;
  // Read the answers ahead, each in one read where it arrives in one piece, and leave what follows
  // the last one to the connection's next read; rather than exactly, for a caller that hands the
  // bare socket on.
  bool readAhead = false;
};

// The gateways' style with version byte V.
constexpr ClientStyle GatewayStyle(std::uint8_t version) { return ClientStyle{version, false, false, true}; }
// RFC 1928 as a user's program speaks it through a local port.
inline constexpr ClientStyle ProgramStyle{Version, true, true, false};

// Greeting, RFC 1929 sub-negotiation when the server picks it, request, each sent only once the
// server answered the one before; returns the bound address the server reports. The answers are
// read exactly, or with readAhead (on a connection that can take bytes back) into a small buffer of
// the handshake's own, so a gateway connection keeps no read-ahead buffer for its relay. With offerBoth the credentials are
// always given (empty ones are sent as such) and checked for length only once the server asks for
// them; otherwise a credential too long for its length byte fails before anything is sent.
boost::asio::awaitable<net::Result<Addr>> ClientHandshake(ClientStyle style, net::Conn& conn, const Addr& target,
                                                          std::uint8_t command,
                                                          const std::optional<Credentials>& credentials);

}  // namespace orv::tanglet::socks5

template <>
struct boost::system::is_error_code_enum<orv::tanglet::socks5::ClientError> : std::true_type {};
