#include <array>

#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks5 {

boost::asio::awaitable<net::Result<Addr>> ClientHandshake(std::uint8_t version, net::Conn& conn, const Addr& target,
                                                          std::uint8_t command,
                                                          const std::optional<Credentials>& credentials) {
  // The lengths go out as one byte each; cutting a credential would send another account's name.
  if (credentials && (credentials->user.size() > 255 || credentials->password.size() > 255))
    co_return net::Fail("SOCKS username or password longer than 255 bytes");

  const std::array<std::uint8_t, 3> greeting{version, 1, credentials ? std::uint8_t{2} : std::uint8_t{0}};
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(greeting)); ec) co_return net::Fail(ec);

  std::array<std::uint8_t, MaxAddrLen> buf{};
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 2))) co_return net::Fail(ec);
  if (buf[0] != version) co_return net::Fail("SOCKS version error");

  if (buf[1] == 2) {
    if (!credentials) co_return net::Fail("auth failed");
    std::vector<std::uint8_t> auth{1, static_cast<std::uint8_t>(credentials->user.size())};
    auth.insert(auth.end(), credentials->user.begin(), credentials->user.end());
    auth.push_back(static_cast<std::uint8_t>(credentials->password.size()));
    auth.insert(auth.end(), credentials->password.begin(), credentials->password.end());
    if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(auth)); ec) co_return net::Fail(ec);
    if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 2))) co_return net::Fail(ec);
    if (buf[1] != 0) co_return net::Fail("rejected username/password");
  } else if (buf[1] != 0) {
    co_return net::Fail("SOCKS need auth");
  }

  std::vector<std::uint8_t> request{version, command, 0};
  request.insert(request.end(), target.begin(), target.end());
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(request)); ec) co_return net::Fail(ec);

  // The reply code is not examined: the gateway's own answer follows on the relay.
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 3))) co_return net::Fail(ec);
  co_return co_await ReadAddr(conn, buf);
}

}  // namespace orv::tanglet::socks5
