#include "tanglet/component/dialer/dialer.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tanglet/common/net/addr.h"
#include "tanglet/component/resolver/resolver.h"

namespace orv::tanglet::dialer {
namespace asio = boost::asio;
using asio::ip::tcp;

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
  auto [ec] = co_await socket.async_connect(tcp::endpoint(*ip, *port), asio::as_tuple(asio::use_awaitable));
  if (ec) co_return net::Fail("dial tcp " + net::JoinHostPort(ip->to_string(), portText) + ": " + ec.message(), ec);
  co_return std::move(socket);
}

}  // namespace orv::tanglet::dialer
