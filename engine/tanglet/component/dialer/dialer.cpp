#include "tanglet/component/dialer/dialer.h"

#include <cerrno>
#include <tuple>

#include <sys/socket.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tanglet/common/net/addr.h"
#include "tanglet/component/resolver/resolver.h"

namespace orv::tanglet::dialer {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Asio's own connect asks the system twice once the socket turns writable (a poll, then the
// socket's error); a TCP socket turns writable only once its connect has ended, so the error alone
// tells how.
asio::awaitable<boost::system::error_code> connect(tcp::socket& socket, const tcp::endpoint& to) {
  boost::system::error_code ec;
  socket.open(to.protocol(), ec);
  if (!ec) socket.native_non_blocking(true, ec);
  if (ec) co_return ec;
  if (::connect(socket.native_handle(), to.data(), static_cast<socklen_t>(to.size())) == 0) co_return ec;
  if (errno != EINPROGRESS) co_return boost::system::error_code(errno, asio::error::get_system_category());
  std::tie(ec) = co_await socket.async_wait(tcp::socket::wait_write, asio::as_tuple(asio::use_awaitable));
  if (ec) co_return ec;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) ec.assign(error, asio::error::get_system_category());
  co_return ec;
}

}  // namespace

asio::awaitable<net::Result<tcp::socket>> DialContext(std::string_view network, std::string_view address) {
  bool v4 = network == "tcp" || network == "tcp4";
  bool v6 = network == "tcp6";
  if (!v4 && !v6) co_return net::Fail("network invalid");
  auto split = net::SplitHostPort(address);
  if (!split) co_return net::Fail("address " + std::string(address) + ": missing port in address");
  auto& portText = split->second;
  auto port = net::ParsePort(portText);
  if (!port) co_return net::Fail("address " + std::string(address) + ": invalid port");

  if (v6) {
    auto ip = co_await resolver::ResolveIPv6(split->first);
    co_return ip ? net::Fail("ipv6 disabled") : ip.error();
  }
  // In the dual-stack race of "tcp" the IPv6 attempt fails at once without resolving, so the
  // outcome is always the IPv4 attempt's.
  auto ip = co_await resolver::ResolveIPv4(split->first);
  if (!ip) co_return ip.error();

  tcp::socket socket(co_await asio::this_coro::executor);
  if (auto ec = co_await connect(socket, tcp::endpoint(*ip, *port)))
    co_return net::Fail("dial tcp " + net::JoinHostPort(ip->to_string(), portText) + ": " + ec.message(), ec);
  co_return std::move(socket);
}

}  // namespace orv::tanglet::dialer
