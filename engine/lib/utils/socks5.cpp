#include "lib/utils/socks5.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>

#include "lib/log.h"
#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/transport/socks5/socks5.h"

namespace orv::utils {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

// An end of stream in the middle of a handshake reads as the answer cut short.
error_code shortRead(error_code ec) {
  if (ec == asio::error::eof) return make_error_code(WebError::unexpected_eof);
  return ec;
}

}  // namespace

asio::awaitable<boost::system::result<tcp::socket>> DialSocks5(Socks5Proxy proxy, std::string host,
                                                               std::uint16_t port) {
  tcp::socket socket(co_await asio::this_coro::executor);
  auto [ec] = co_await socket.async_connect(proxy.address, kNoThrow);
  if (ec) co_return ec;
  auto target = tanglet::socks5::HostAddr(host, port);
  if (!target) co_return make_error_code(Socks5Error::host_too_long);
  tanglet::net::BufferedConn conn(std::move(socket));
  // Named: a temporary in a co_await's arguments is not destroyed reliably by this compiler.
  const std::optional<tanglet::socks5::Credentials> credentials{{proxy.user, proxy.password}};
  auto bound = co_await tanglet::socks5::ClientHandshake(tanglet::socks5::ProgramStyle, conn, *target,
                                                         tanglet::socks5::CmdConnect, credentials);
  if (!bound) co_return bound.error().cause ? shortRead(bound.error().cause) : make_error_code(Socks5Error::bad_reply);
  // The handshake reads exactly its bytes, so nothing of the answer waits in the connection's buffer.
  co_return std::move(conn.socket());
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
