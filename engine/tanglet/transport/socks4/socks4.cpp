/*
 * Answers one SOCKS4 or 4a CONNECT request: reads the fixed eight-byte head and the
 * zero-terminated fields behind it, writes the granted reply, then returns the target as host:port
 * text. A fault in what was read ends the handshake before anything is written to the client.
 */
#include "tanglet/transport/socks4/socks4.h"

#include <array>

#include <boost/asio/ip/address_v4.hpp>

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::socks4 {
namespace {

// Bytes up to the zero byte, which is consumed and not returned.
boost::asio::awaitable<net::Result<std::string>> readField(net::Conn& conn) {
  std::string field;
  for (;;) {
    char c = 0;
    if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(&c, 1), net::Reading::ahead)) co_return net::Fail(ec);
    if (c == '\0') co_return field;
    // Tested after the zero byte, so 255 bytes and their terminator pass, and a 256th non-zero
    // byte fails.
    if (field.size() == MaxFieldLen) co_return net::Fail("field too long");
    field += c;
  }
}

}  // namespace

boost::asio::awaitable<net::Result<Request>> ServerHandshake(net::Conn& conn) {
  std::array<std::uint8_t, 8> head{};
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(head), net::Reading::ahead)) co_return net::Fail(ec);
  if (head[0] != Version) co_return net::Fail("version code mismatched");
  if (head[1] != CmdConnect) co_return net::Fail("command not supported");

  auto user = co_await readField(conn);
  if (!user) co_return user.error();

  std::string host;
  if (head[4] == 0 && head[5] == 0 && head[6] == 0 && head[7] != 0) {
    auto name = co_await readField(conn);
    if (!name) co_return name.error();
    host = std::move(*name);
  } else {
    host = boost::asio::ip::address_v4({head[4], head[5], head[6], head[7]}).to_string();
  }
  unsigned port = (head[2] << 8) | head[3];

  const std::array<std::uint8_t, 8> reply{0x00, RequestGranted, head[2], head[3], head[4], head[5], head[6], head[7]};
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(reply)); ec) co_return net::Fail(ec);
  co_return Request{net::JoinHostPort(host, std::to_string(port)), head[1]};
}

}  // namespace orv::tanglet::socks4
