/*
 * Accepts TCP connections and hands each to the SOCKS or HTTP handler that its first byte selects.
 * Both New overloads build the acceptors, open one listening socket, and only then start an accept
 * loop per acceptor, each on that acceptor's own executor. A loop asks its acceptor for a home
 * before every accept, so the new socket is created on the executor its handler will run on.
 * Handlers are detached and hold no reference to the Listener, so they outlive it.
 */
#include "tanglet/listener/mixed/mixed.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <unistd.h>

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
#include "tanglet/common/net/accept.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/sockopt.h"
#include "tanglet/listener/http/http.h"
#include "tanglet/listener/socks/socks.h"

namespace orv::tanglet::mixed {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Leaves the acceptor listening on success and closed on failure, which lets open try the same
// acceptor again with IPv4.
boost::system::error_code openOn(tcp::acceptor& a, const tcp::endpoint& ep, bool dualStack) {
  boost::system::error_code ec;
  a.open(ep.protocol(), ec);
  if (ec) return ec;
  a.set_option(asio::socket_base::reuse_address(true), ec);
  if (dualStack) a.set_option(asio::ip::v6_only(false), ec);
  a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  // Closed without passing ec, so the caller still gets the bind or listen error.
  if (ec) a.close();
  return ec;
}

}  // namespace

Listener::Listener(std::string addr, asio::any_io_executor executor) : addr_(std::move(addr)), executor_(std::move(executor)) {}

namespace {

// Opens the listening socket of address on acceptor, or gives why not.
net::Result<void> open(tcp::acceptor& acceptor, std::string_view address) {
  auto split = net::SplitHostPort(address);
  if (!split) return net::Fail("address " + std::string(address) + ": missing port in address");
  auto port = net::ParsePort(split->second);
  if (!port) return net::Fail("address " + std::string(address) + ": invalid port");
  boost::system::error_code ec;
  if (split->first.empty()) {
    // Every interface: an IPv6 socket that also takes IPv4, or IPv4 alone where IPv6 is missing.
    ec = openOn(acceptor, tcp::endpoint(tcp::v6(), *port), true);
    // Overwrites ec: when both attempts fail, the IPv4 error is the one reported.
    if (ec) ec = openOn(acceptor, tcp::endpoint(tcp::v4(), *port), false);
  } else {
    // Only a literal IP is taken here; a host name is refused, not looked up.
    auto ip = net::ParseIP(split->first);
    if (!ip) return net::Fail("address " + std::string(address) + ": not an IP address");
    ec = openOn(acceptor, tcp::endpoint(*ip, *port), false);
  }
  if (ec) return net::Fail("listen tcp " + std::string(address) + ": " + ec.message(), ec);
  return {};
}

}  // namespace

net::Result<std::shared_ptr<Listener>> New(asio::any_io_executor executor, std::string_view address,
                                           std::shared_ptr<constant::ConnQueue> queue, ConnExecutors connExecutors) {
  // Each connection on a strand of its own, so its coroutines never race on its sockets.
  if (!connExecutors) connExecutors = [executor] { return asio::any_io_executor(asio::make_strand(executor)); };
  auto listener = std::make_shared<Listener>(std::string(address), executor);
  auto& first = listener->acceptors_.emplace_back(
      std::unique_ptr<Listener::Acceptor>(new Listener::Acceptor{
          tcp::acceptor(asio::make_strand(executor)),
          [queue = std::move(queue), connExecutors = std::move(connExecutors)] {
            // Runs once per accept, so by default each connection gets a new strand, while all of
            // them share the one queue.
            return ConnHome{connExecutors(), queue};
          }}));
  // No loop has been started yet, so a failure here simply drops the listener.
  if (auto opened = open(first->socket, address); !opened) return opened.error();
  listener->start();
  return listener;
}

net::Result<std::shared_ptr<Listener>> New(asio::any_io_executor executor, std::string_view address,
                                           const std::vector<ConnHome>& homes) {
  if (homes.empty()) return New(std::move(executor), address, nullptr);
  auto listener = std::make_shared<Listener>(std::string(address), executor);
  // Acceptor and connections share the home's executor: the same home is returned for every
  // accept.
  for (const auto& home : homes)
    listener->acceptors_.push_back(
        std::unique_ptr<Listener::Acceptor>(new Listener::Acceptor{tcp::acceptor(home.executor), [home] { return home; }}));
  auto& first = listener->acceptors_.front()->socket;
  if (auto opened = open(first, address); !opened) return opened.error();
  // The others take connections from the same listening socket, each through a descriptor of its own.
  const auto protocol = first.local_endpoint().protocol();
  // The duplicates must be assigned with the protocol the first socket really has, which is IPv4
  // if open fell back from IPv6. With three homes, indexes 1 and 2 get a duplicate and index 0
  // keeps the original.
  for (std::size_t i = 1; i < listener->acceptors_.size(); ++i) {
    boost::system::error_code ec;
    // Each acceptor closes the descriptor it holds, so they cannot share one number. The kernel
    // socket behind them is shared and goes on listening until the last descriptor is closed.
    const int fd = ::dup(first.native_handle());
    if (fd < 0) ec.assign(errno, boost::system::system_category());
    else listener->acceptors_[i]->socket.assign(protocol, fd, ec);
    if (ec) {
      // assign takes ownership only when it succeeds, so a descriptor it refused is still ours to
      // close. fd is negative when dup itself failed.
      if (fd >= 0) ::close(fd);
      for (auto& a : listener->acceptors_) a->socket.close(ec);
      return net::Fail("listen tcp " + std::string(address) + ": " + ec.message(), ec);
    }
  }
  listener->start();
  return listener;
}

void Listener::start() {
  // The loop keeps a reference to its Acceptor; the vector holds pointers and does not change
  // after start, so the reference stays good while the Listener lives.
  for (auto& a : acceptors_) asio::co_spawn(a->socket.get_executor(), acceptLoop(*a), asio::detached);
}

void Listener::Close() {
  // Set before the closes are posted, so a loop woken by its aborted accept finds it true and
  // ends. Atomic because the caller may be on another thread.
  closed_ = true;
  for (auto& a : acceptors_) {
    // The captured self keeps the socket reference valid until the close has run. Close returns
    // before that, so the port may still be taken for a moment.
    asio::post(a->socket.get_executor(), [self = shared_from_this(), &socket = a->socket] {
      boost::system::error_code ec;
      socket.close(ec);
    });
  }
}

tcp::endpoint Listener::LocalEndpoint() const {
  boost::system::error_code ec;
  // With an address such as ":0" this tells which port the system chose. After Close it gives a
  // default endpoint with port 0 instead of throwing.
  return acceptors_.front()->socket.local_endpoint(ec);
}

asio::awaitable<void> Listener::acceptLoop(Acceptor& acceptor) {
  // Keeps the Listener and its acceptors alive while the loop is suspended.
  auto self = shared_from_this();
  auto& listener = acceptor.socket;
  auto executor = co_await asio::this_coro::executor;
  net::AcceptBackoff backoff;
  tcp::endpoint peer;  // as accept reports it
  for (;;) {
    // Asked anew each round, because the queue pointer is moved out of home once a connection is
    // accepted.
    auto home = acceptor.home();
    auto [ec, socket] = co_await listener.async_accept(home.executor, peer, asio::as_tuple(asio::use_awaitable));
    if (!ec) {
      backoff.Succeeded();
      asio::co_spawn(home.executor, HandleConn(std::move(socket), std::move(home.queue), executor_, peer), asio::detached);
      continue;
    }
    // Also ends a loop that was in its pause during Close: the next accept fails on the closed
    // socket and lands here. Errors that are neither this nor a shortage are retried at once.
    if (closed_ || !listener.is_open()) co_return;
    // Out of descriptors: pause instead of spinning on the failure.
    if (net::IsResourceShortage(ec)) {
      orv::log::debug("accept on {}: {}; retrying in {} ms", addr_, log::lazy([&error = ec] { return error.message(); }),
                      backoff.pause().count());
      co_await backoff.Wait(executor);
    }
  }
}

asio::awaitable<void> HandleConn(tcp::socket socket, std::shared_ptr<constant::ConnQueue> queue,
                                 asio::any_io_executor executor, std::optional<tcp::endpoint> peer) {
  net::SetKeepAlive(socket);
  auto conn = std::make_shared<net::BufferedConn>(std::move(socket));
  if (peer) conn->KnowRemote(*peer);
  if (auto ec = co_await conn->Fill()) {
    conn->Close();
    co_return;
  }
  // Fill has to succeed first, as an empty buffer has no byte to read. The byte is only looked at,
  // not consumed, so the chosen handler still sees the whole handshake.
  auto first = static_cast<const std::uint8_t*>(conn->buffer().data().data())[0];
  // An HTTP request starts with a method letter, such as 'G' (71), so it cannot collide with these
  // small version numbers. Any other value, 7 for instance, is also left to the HTTP parser.
  switch (first) {
    case 4: co_await socks::HandleSocks4(conn, queue); break;
    case 5: co_await socks::HandleSocks5(conn, queue); break;
    case 6: co_await socks::HandleSocks6(conn, queue); break;
    case 8: co_await socks::HandleSocks8(conn, queue); break;
    default: co_await http::HandleConn(conn, queue, executor); break;
  }
}

}  // namespace orv::tanglet::mixed
