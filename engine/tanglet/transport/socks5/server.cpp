#include <algorithm>
#include <array>

#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks5 {

boost::asio::awaitable<net::Result<Request>> ServerHandshake(std::uint8_t version, net::Conn& conn) {
  std::array<std::uint8_t, MaxAddrLen> buf{};
  // The relay that follows reads through this same connection, so what a client sent behind its
  // request is served from the read-ahead buffer.
  constexpr auto ahead = net::Reading::ahead;

  // The first byte chose the dialect already; the version bytes are not checked again.
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 2), ahead)) co_return net::Fail(ec);
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), buf[1]), ahead)) co_return net::Fail(ec);

  // Local clients are never asked for credentials.
  const std::array<std::uint8_t, 2> method{version, 0x00};
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(method)); ec) co_return net::Fail(ec);

  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 3), ahead)) co_return net::Fail(ec);
  std::uint8_t command = buf[1];
  auto target = co_await ReadAddr(conn, buf, ahead);
  if (!target) co_return target.error();

  if (command != CmdConnect && command != CmdUDPAssociate) co_return Error(ErrCommandNotSupported);
  auto bound = ParseAddr(conn.LocalAddr());
  if (!bound) co_return Error(ErrAddressNotSupported);

  std::array<std::uint8_t, 3 + MaxAddrLen> reply{version, 0x00, 0x00};
  std::copy(bound->begin(), bound->end(), reply.begin() + 3);
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(reply.data(), 3 + bound->size())); ec)
    co_return net::Fail(ec);
  co_return Request{std::move(*target), command};
}

}  // namespace orv::tanglet::socks5
