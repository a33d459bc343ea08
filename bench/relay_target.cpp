// The far end of the relay benchmark, on a loopback address:
//   bulk port: every 8-byte big-endian count it reads is answered with that many bytes, until EOF;
//   answer port: reads one HTTP request, answers a short 200 and closes.
// usage: relay_target ADDRESS BULK_PORT ANSWER_PORT [THREADS]

#include "http_message.h"

#include <boost/asio.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using asio::awaitable;
using asio::ip::tcp;

namespace {

constexpr std::size_t chunk = 256 * 1024;
constexpr std::size_t max_request = 64 * 1024;
// Shared by the bulk connections on all threads without a lock, since it is never written after
// start-up. Its length equals the largest single write, so no write reads past it.
const std::vector<char> payload(chunk, 'x');

// Serves counts one after another on a connection. Errors land in `ec` through `tok` instead of
// being thrown, so the client's EOF ends the coroutine quietly.
awaitable<void> bulk(tcp::socket s) {
  boost::system::error_code ec;
  auto tok = asio::redirect_error(asio::use_awaitable, ec);
  std::array<unsigned char, 8> head{};
  for (;;) {
    co_await asio::async_read(s, asio::buffer(head), tok);
    if (ec) co_return;
    std::uint64_t left = 0;
    // Most significant byte first: 00 00 00 00 00 04 00 01 gives 262145, sent as one write of
    // 262144 bytes and one of 1. A count of zero sends nothing and the next count is read.
    for (auto b : head) left = left << 8 | b;
    while (left > 0) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk));
      co_await asio::async_write(s, asio::buffer(payload.data(), n), tok);
      if (ec) co_return;
      left -= n;
    }
  }
}

awaitable<void> answer(tcp::socket s) {
  static constexpr std::string_view reply =
      "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  boost::system::error_code ec;
  auto tok = asio::redirect_error(asio::use_awaitable, ec);
  std::string in;
  std::array<char, 4096> buf{};
  for (;;) {
    if (auto size = bench::message_size(in); size && in.size() >= *size) break;
    // Tested between reads, so `in` can pass the limit by at most one 4096-byte buffer before the
    // connection is dropped without an answer.
    if (in.size() > max_request) co_return;
    const std::size_t n = co_await s.async_read_some(asio::buffer(buf), tok);
    if (ec) co_return;
    in.append(buf.data(), n);
  }
  co_await asio::async_write(s, asio::buffer(reply), tok);
  // Ends the sending side, so the client sees EOF behind the reply; the socket closes when the
  // coroutine's frame goes.
  s.shutdown(tcp::socket::shutdown_send, ec);
}

// Accepts for the life of the process. The acceptor is taken by value because the coroutine
// outlives the call that starts it; each connection then runs on its own.
template <class Handler>
awaitable<void> serve(tcp::acceptor acceptor, Handler handler) {
  for (;;) {
    auto [ec, s] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (ec) {
      // Out of descriptors: back off instead of spinning, the harness sized the limit.
      asio::steady_timer pause(acceptor.get_executor(), std::chrono::milliseconds(10));
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    s.set_option(tcp::no_delay(true), ec);
    asio::co_spawn(acceptor.get_executor(), handler(std::move(s)), asio::detached);
  }
}

tcp::acceptor listen(asio::io_context& ioc, const asio::ip::address& address, const char* port) {
  tcp::acceptor a(ioc);
  const tcp::endpoint ep(address, static_cast<unsigned short>(std::atoi(port)));
  a.open(ep.protocol());
  // Has to come before bind, so that a restart can take the port while old connections linger in
  // TIME_WAIT.
  a.set_option(tcp::acceptor::reuse_address(true));
  a.bind(ep);
  a.listen(4096);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: relay_target ADDRESS BULK_PORT ANSWER_PORT [THREADS]\n");
    return 2;
  }
  try {
    asio::io_context ioc;
    const auto address = asio::ip::make_address(argv[1]);
    asio::co_spawn(ioc, serve(listen(ioc, address, argv[2]), bulk), asio::detached);
    asio::co_spawn(ioc, serve(listen(ioc, address, argv[3]), answer), asio::detached);
    const int threads = argc > 4 ? std::max(1, std::atoi(argv[4])) : 4;
    std::vector<std::jthread> pool;
    // The main thread runs the loop too: the default 4 means three threads here, and 0 is raised
    // to 1.
    for (int i = 1; i < threads; ++i) pool.emplace_back([&ioc] { ioc.run(); });
    ioc.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "relay_target: %s\n", e.what());
    return 1;
  }
}
