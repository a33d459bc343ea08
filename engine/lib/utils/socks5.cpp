#include "lib/utils/socks5.h"

#include <vector>

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>

#include "lib/log.h"
#include "tanglet/transport/socks5/addr.h"

namespace orv::utils {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

class Socks5Category : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "socks5"; }
  std::string message(int ev) const override {
    switch (static_cast<Socks5Error>(ev)) {
      case Socks5Error::bad_version: return "socks5: unexpected protocol version";
      case Socks5Error::no_method: return "socks5: no acceptable authentication methods";
      case Socks5Error::auth_failed: return "socks5: username/password authentication failed";
      case Socks5Error::credentials_too_long: return "socks5: user name or password too long";
      case Socks5Error::host_too_long: return "socks5: host name too long";
      case Socks5Error::refused: return "socks5: connect refused by the proxy";
      case Socks5Error::bad_reply: return "socks5: malformed reply";
    }
    return "socks5 error";
  }
};

// An end of stream in the middle of a handshake reads as the answer cut short.
error_code shortRead(error_code ec) {
  if (ec == asio::error::eof) return make_error_code(WebError::unexpected_eof);
  return ec;
}

asio::awaitable<error_code> readExact(tcp::socket& s, std::uint8_t* into, std::size_t n) {
  auto [ec, got] = co_await asio::async_read(s, asio::buffer(into, n), kNoThrow);
  co_return shortRead(ec);
}

asio::awaitable<error_code> writeAll(tcp::socket& s, const std::vector<std::uint8_t>& bytes) {
  auto [ec, n] = co_await asio::async_write(s, asio::buffer(bytes), kNoThrow);
  co_return ec;
}

// RFC 1929: version 1, ULEN, UNAME, PLEN, PASSWD; answer version, status (0 success).
asio::awaitable<error_code> authenticate(tcp::socket& s, const Socks5Proxy& proxy) {
  if (proxy.user.size() > 255 || proxy.password.size() > 255) co_return make_error_code(Socks5Error::credentials_too_long);
  std::vector<std::uint8_t> out{0x01, static_cast<std::uint8_t>(proxy.user.size())};
  out.insert(out.end(), proxy.user.begin(), proxy.user.end());
  out.push_back(static_cast<std::uint8_t>(proxy.password.size()));
  out.insert(out.end(), proxy.password.begin(), proxy.password.end());
  if (auto ec = co_await writeAll(s, out)) co_return ec;
  std::vector<std::uint8_t> in(2);
  if (auto ec = co_await readExact(s, in.data(), in.size())) co_return ec;
  if (in[1] != 0x00) co_return make_error_code(Socks5Error::auth_failed);
  co_return error_code{};
}

// The CONNECT request's address, written as the listeners write theirs: an IP literal as type 1
// (IPv4, also in its IPv4-mapped IPv6 form) or 4, a name as type 3.
bool writeAddress(std::vector<std::uint8_t>& out, const std::string& host, std::uint16_t port) {
  error_code notLiteral;
  auto literal = asio::ip::make_address(host, notLiteral);
  if (notLiteral && (host.empty() || host.size() > 255)) return false;
  auto address = notLiteral ? tanglet::socks5::DomainAddr(host, port) : tanglet::socks5::IPAddr(literal, port);
  out.insert(out.end(), address.begin(), address.end());
  return true;
}

asio::awaitable<error_code> handshake(tcp::socket& s, const Socks5Proxy& proxy, const std::string& host,
                                      std::uint16_t port) {
  // Offered: no authentication and user name/password.
  const std::vector<std::uint8_t> greeting{0x05, 0x02, 0x00, 0x02};
  if (auto ec = co_await writeAll(s, greeting)) co_return ec;
  std::vector<std::uint8_t> choice(2);
  if (auto ec = co_await readExact(s, choice.data(), choice.size())) co_return ec;
  if (choice[0] != 0x05) co_return make_error_code(Socks5Error::bad_version);
  if (choice[1] == 0x02) {
    if (auto ec = co_await authenticate(s, proxy)) co_return ec;
  } else if (choice[1] != 0x00) {
    co_return make_error_code(Socks5Error::no_method);
  }
  std::vector<std::uint8_t> request{0x05, 0x01, 0x00};
  if (!writeAddress(request, host, port)) co_return make_error_code(Socks5Error::host_too_long);
  if (auto ec = co_await writeAll(s, request)) co_return ec;
  std::vector<std::uint8_t> head(4);
  if (auto ec = co_await readExact(s, head.data(), head.size())) co_return ec;
  if (head[0] != 0x05) co_return make_error_code(Socks5Error::bad_version);
  if (head[1] != 0x00) co_return make_error_code(Socks5Error::refused);
  std::size_t rest = 0;
  switch (head[3]) {
    case 0x01: rest = 4; break;
    case 0x04: rest = 16; break;
    case 0x03: {
      std::uint8_t length = 0;
      if (auto ec = co_await readExact(s, &length, 1)) co_return ec;
      rest = length;
      break;
    }
    default: co_return make_error_code(Socks5Error::bad_reply);
  }
  std::vector<std::uint8_t> bound(255 + 2);
  co_return co_await readExact(s, bound.data(), rest + 2);  // the bound address and port, unused
}

}  // namespace

error_code make_error_code(Socks5Error e) {
  static const Socks5Category category;
  return {static_cast<int>(e), category};
}

asio::awaitable<boost::system::result<tcp::socket>> DialSocks5(Socks5Proxy proxy, std::string host,
                                                               std::uint16_t port) {
  tcp::socket socket(co_await asio::this_coro::executor);
  auto [ec] = co_await socket.async_connect(proxy.address, kNoThrow);
  if (ec) co_return ec;
  if (auto failed = co_await handshake(socket, proxy, host, port)) co_return failed;
  co_return std::move(socket);
}

asio::awaitable<boost::system::result<std::string>> GetProxysock5(WebClient client, std::string url,
                                                                 std::chrono::seconds timeout, Socks5Proxy proxy) {
  WebRequest request;
  request.url = std::move(url);
  request.closeAfter = true;
  request.bareLineFeeds = true;  // the engine's refusal answer ends its lines with LF alone
  request.timeout = timeout;
  auto viaProxy = client.WithDial([proxy = std::move(proxy)](std::string host, std::uint16_t port) {
    return DialSocks5(proxy, std::move(host), port);
  });
  auto reply = co_await Fetch(std::move(viaProxy), std::move(request));
  if (!reply) {
    log::line("socks5 Do fail,err:{}", reply.error().message());
    co_return reply.error();
  }
  std::ostringstream raw;
  raw << *reply;
  std::string shown = raw.str();
  boost::algorithm::trim(shown);
  log::line("Raw Response:{}", shown);
  log::line("socks5 status:{}", reply->result_int());
  co_return std::move(reply->body());
}

}  // namespace orv::utils
