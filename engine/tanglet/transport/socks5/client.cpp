#include <array>

#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks5 {
namespace {

class ClientCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "socks5"; }
  std::string message(int ev) const override {
    switch (static_cast<ClientError>(ev)) {
      case ClientError::bad_version: return "socks5: unexpected protocol version";
      case ClientError::no_method: return "socks5: no acceptable authentication methods";
      case ClientError::auth_failed: return "socks5: username/password authentication failed";
      case ClientError::credentials_too_long: return "socks5: user name or password too long";
      case ClientError::host_too_long: return "socks5: host name too long";
      case ClientError::refused: return "socks5: connect refused by the proxy";
      case ClientError::bad_reply: return "socks5: malformed reply";
      case ClientError::auth_not_offered: return "socks5: authentication asked for but not offered";
    }
    return "socks5 error";
  }
};

// The texts the gateways' side has always shown for each fault.
net::Failure fault(ClientError e) {
  const char* text = "SOCKS error";
  switch (e) {
    case ClientError::bad_version: text = "SOCKS version error"; break;
    case ClientError::no_method: text = "SOCKS need auth"; break;
    case ClientError::auth_failed: text = "rejected username/password"; break;
    case ClientError::credentials_too_long: text = "SOCKS username or password longer than 255 bytes"; break;
    case ClientError::host_too_long:
    case ClientError::bad_reply: return net::Fail(Error(ErrAddressNotSupported).text, e);
    case ClientError::refused: text = "SOCKS error"; break;
    case ClientError::auth_not_offered: text = "auth failed"; break;
  }
  return net::Fail(text, e);
}

// The lengths go out as one byte each; cutting a credential would send another account's name.
bool tooLong(const Credentials& c) { return c.user.size() > 255 || c.password.size() > 255; }

}  // namespace

boost::system::error_code make_error_code(ClientError e) {
  static const ClientCategory category;
  return {static_cast<int>(e), category};
}

boost::asio::awaitable<net::Result<Addr>> ClientHandshake(ClientStyle style, net::Conn& conn, const Addr& target,
                                                          std::uint8_t command,
                                                          const std::optional<Credentials>& credentials) {
  if (!style.offerBoth && credentials && tooLong(*credentials)) co_return fault(ClientError::credentials_too_long);

  std::array<std::uint8_t, 4> greeting{style.version, 1, credentials ? std::uint8_t{2} : std::uint8_t{0}};
  std::size_t greetingSize = 3;
  if (style.offerBoth) greeting = {style.version, 2, 0, 2}, greetingSize = 4;
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(greeting.data(), greetingSize)); ec) co_return net::Fail(ec);

  std::array<std::uint8_t, MaxAddrLen> buf{};
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 2))) co_return net::Fail(ec);
  if (buf[0] != style.version) co_return fault(ClientError::bad_version);

  if (buf[1] == 2) {
    if (!credentials) co_return fault(ClientError::auth_not_offered);
    if (tooLong(*credentials)) co_return fault(ClientError::credentials_too_long);
    std::vector<std::uint8_t> auth{1, static_cast<std::uint8_t>(credentials->user.size())};
    auth.insert(auth.end(), credentials->user.begin(), credentials->user.end());
    auth.push_back(static_cast<std::uint8_t>(credentials->password.size()));
    auth.insert(auth.end(), credentials->password.begin(), credentials->password.end());
    if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(auth)); ec) co_return net::Fail(ec);
    if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buf.data(), 2))) co_return net::Fail(ec);
    if (buf[1] != 0) co_return fault(ClientError::auth_failed);
  } else if (buf[1] != 0) {
    co_return fault(ClientError::no_method);
  }

  std::vector<std::uint8_t> request{style.version, command, 0};
  request.insert(request.end(), target.begin(), target.end());
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(request)); ec) co_return net::Fail(ec);

  // VER, REP, RSV and the bound address's type byte, in one read.
  std::array<std::uint8_t, 4> head{};
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(head))) co_return net::Fail(ec);
  buf[0] = head[3];
  if (style.checkReply && head[0] != style.version) co_return fault(ClientError::bad_version);
  if (style.checkReply && head[1] != 0) co_return net::Fail(Error(head[1]).text, ClientError::refused);
  if (buf[0] != AtypIPv4 && buf[0] != AtypIPv6 && buf[0] != AtypDomainName) co_return fault(ClientError::bad_reply);
  co_return co_await ReadAddrRest(conn, buf);
}

}  // namespace orv::tanglet::socks5
