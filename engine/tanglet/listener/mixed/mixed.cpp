#include "tanglet/listener/mixed/mixed.h"

#include <algorithm>
#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/log.h"
#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/sockopt.h"
#include "tanglet/listener/http/http.h"
#include "tanglet/listener/socks/socks.h"

namespace orv::tanglet::mixed {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

boost::system::error_code openOn(tcp::acceptor& a, const tcp::endpoint& ep, bool dualStack) {
  boost::system::error_code ec;
  a.open(ep.protocol(), ec);
  if (ec) return ec;
  a.set_option(asio::socket_base::reuse_address(true), ec);
  if (dualStack) a.set_option(asio::ip::v6_only(false), ec);
  a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) a.close();
  return ec;
}

// Running out of descriptors makes every accept fail at once until one is freed; pause instead
// of spinning on the failure.
bool isResourceShortage(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec.value() == ENFILE;
}

}  // namespace

Listener::Listener(tcp::acceptor acceptor, std::string addr, asio::any_io_executor executor, ConnHomes homes)
    : listener_(std::move(acceptor)), addr_(std::move(addr)), executor_(std::move(executor)), homes_(std::move(homes)) {}

net::Result<std::shared_ptr<Listener>> New(asio::any_io_executor executor, std::string_view address,
                                           std::shared_ptr<constant::ConnQueue> queue, ConnExecutors connExecutors) {
  // Each connection on a strand of its own, so its coroutines never race on its sockets.
  if (!connExecutors) connExecutors = [executor] { return asio::any_io_executor(asio::make_strand(executor)); };
  return New(executor, address, [queue = std::move(queue), connExecutors = std::move(connExecutors)] {
    return ConnHome{connExecutors(), queue};
  });
}

net::Result<std::shared_ptr<Listener>> New(asio::any_io_executor executor, std::string_view address, ConnHomes homes) {
  auto split = net::SplitHostPort(address);
  if (!split) return net::Fail("address " + std::string(address) + ": missing port in address");
  auto port = net::ParsePort(split->second);
  if (!port) return net::Fail("address " + std::string(address) + ": invalid port");

  auto strand = asio::make_strand(executor);
  tcp::acceptor acceptor(strand);
  boost::system::error_code ec;
  if (split->first.empty()) {
    // Every interface: an IPv6 socket that also takes IPv4, or IPv4 alone where IPv6 is missing.
    ec = openOn(acceptor, tcp::endpoint(tcp::v6(), *port), true);
    if (ec) ec = openOn(acceptor, tcp::endpoint(tcp::v4(), *port), false);
  } else {
    auto ip = net::ParseIP(split->first);
    if (!ip) return net::Fail("address " + std::string(address) + ": not an IP address");
    ec = openOn(acceptor, tcp::endpoint(*ip, *port), false);
  }
  if (ec) return net::Fail("listen tcp " + std::string(address) + ": " + ec.message(), ec);

  auto listener = std::make_shared<Listener>(std::move(acceptor), std::string(address), executor, std::move(homes));
  asio::co_spawn(strand, listener->acceptLoop(), asio::detached);
  return listener;
}

void Listener::Close() {
  closed_ = true;
  asio::post(listener_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ec;
    self->listener_.close(ec);
  });
}

tcp::endpoint Listener::LocalEndpoint() const {
  boost::system::error_code ec;
  return listener_.local_endpoint(ec);
}

asio::awaitable<void> Listener::acceptLoop() {
  auto self = shared_from_this();
  auto strand = co_await asio::this_coro::executor;
  std::chrono::milliseconds pause{5};
  for (;;) {
    auto home = homes_();
    auto [ec, socket] = co_await listener_.async_accept(home.executor, asio::as_tuple(asio::use_awaitable));
    if (!ec) {
      pause = std::chrono::milliseconds{5};
      asio::co_spawn(home.executor, HandleConn(std::move(socket), std::move(home.queue), executor_), asio::detached);
      continue;
    }
    if (closed_ || !listener_.is_open()) co_return;
    if (isResourceShortage(ec)) {
      orv::log::debug("accept on {}: {}; retrying in {} ms", addr_, ec.message(), pause.count());
      asio::steady_timer timer(strand, pause);
      co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
      pause = std::min(pause * 2, std::chrono::milliseconds{1000});
    }
  }
}

asio::awaitable<void> HandleConn(tcp::socket socket, std::shared_ptr<constant::ConnQueue> queue,
                                 asio::any_io_executor executor) {
  net::SetKeepAlive(socket);
  auto conn = std::make_shared<net::BufferedConn>(std::move(socket));
  if (auto ec = co_await conn->Fill()) {
    conn->Close();
    co_return;
  }
  auto first = static_cast<const std::uint8_t*>(conn->buffer().data().data())[0];
  switch (first) {
    case 4: co_await socks::HandleSocks4(conn, queue); break;
    case 5: co_await socks::HandleSocks5(conn, queue); break;
    case 6: co_await socks::HandleSocks6(conn, queue); break;
    case 8: co_await socks::HandleSocks8(conn, queue); break;
    default: co_await http::HandleConn(conn, queue, executor); break;
  }
}

}  // namespace orv::tanglet::mixed
