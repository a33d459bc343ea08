// The gateway client's concurrency: calls sharing one connection are matched to their answers by
// sequence number whatever order the answers come in, and the session table's lock hands itself
// on in order without holding a thread.
#include <array>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "Proxy/SessionTable.h"
#include "lib/utils/rpc/RpcClient.h"

namespace {

namespace asio = boost::asio;
using asio::awaitable;
using asio::ip::tcp;

std::string answerFrame(std::uint64_t seq, const std::string& payload) {
  auto text = [](const std::string& t) {
    std::string out = {0, 0, 0, static_cast<char>(t.size())};
    return out + t;
  };
  const std::string body = text("FeeManager") + text("SessionAuth") + text("") + text(payload);
  std::string head = {0x08, 0x00, static_cast<char>(0x80), 0x30};
  for (int shift = 56; shift >= 0; shift -= 8) head.push_back(static_cast<char>(seq >> shift));
  head += {0, 0, 0, static_cast<char>(body.size())};
  return head + body;
}

// Reads two requests, then answers the second first; each answer carries its request's payload.
awaitable<void> reversingGateway(tcp::acceptor& acceptor) {
  auto socket = co_await acceptor.async_accept(asio::use_awaitable);
  std::vector<std::pair<std::uint64_t, std::string>> requests;
  for (int i = 0; i < 2; ++i) {
    std::array<std::uint8_t, 16> head{};
    co_await asio::async_read(socket, asio::buffer(head), asio::use_awaitable);
    std::uint64_t seq = 0;
    for (int b = 4; b < 12; ++b) seq = (seq << 8) | head[b];
    const std::uint32_t length = (head[12] << 24) | (head[13] << 16) | (head[14] << 8) | head[15];
    std::string body(length, '\0');
    co_await asio::async_read(socket, asio::buffer(body), asio::use_awaitable);
    requests.emplace_back(seq, body.substr(body.size() - 1));  // the one-byte payload
  }
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    const std::string frame = answerFrame(it->first, it->second);
    co_await asio::async_write(socket, asio::buffer(frame), asio::use_awaitable);
  }
  asio::steady_timer hold(socket.get_executor(), std::chrono::seconds(5));
  co_await hold.async_wait(asio::as_tuple(asio::use_awaitable));
}

// Two calls at once to a reversing gateway on 127.0.0.1, addressed as host:port; each call's result.
std::vector<std::string> twoCallsThroughReversingGateway(const std::string& host) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  const std::string address = host + ":" + std::to_string(acceptor.local_endpoint().port());
  orv::rpc::RpcClient client(io.get_executor(), {});
  asio::co_spawn(io, reversingGateway(acceptor), asio::detached);

  std::vector<std::string> got(2);
  int done = 0;
  for (int i = 0; i < 2; ++i) {
    asio::co_spawn(io, [&, i]() -> awaitable<void> {
      std::string method = "SessionAuth";
      std::string payload(1, static_cast<char>('a' + i));
      auto r = co_await client.call(address, std::move(method), std::move(payload), std::chrono::seconds(3));
      got[i] = r ? r->payload : "error: " + r.error().text;
      if (++done == 2) io.stop();
    }, asio::detached);
  }
  io.run_for(std::chrono::seconds(4));
  return got;
}

TEST(RpcClient, ConcurrentCallsShareOneConnectionAndGetTheirOwnAnswers) {
  EXPECT_EQ(twoCallsThroughReversingGateway("127.0.0.1"), (std::vector<std::string>{"a", "b"}));
}

// A gateway given by name is looked up (IPv4) off the I/O thread before it is dialled.
TEST(RpcClient, GatewayGivenByNameIsLookedUp) {
  EXPECT_EQ(twoCallsThroughReversingGateway("localhost"), (std::vector<std::string>{"a", "b"}));
}

TEST(SessionTable, OneHolderAtATimeInArrivalOrder) {
  asio::io_context io;
  orv::proxy::SessionTable table(io.get_executor());
  std::vector<int> order;
  auto first = table.tryLock();
  ASSERT_TRUE(first);
  EXPECT_FALSE(table.tryLock()) << "the lock is taken";
  for (int i = 1; i <= 3; ++i) {
    asio::co_spawn(io, [&, i]() -> awaitable<void> {
      auto hold = co_await table.lock();
      order.push_back(i);
      orv::proxy::Session s;
      s.Port = 50000 + i;
      hold.put(s);
      asio::steady_timer t(io, std::chrono::milliseconds(10));
      co_await t.async_wait(asio::use_awaitable);  // held across a suspension
    }, asio::detached);
  }
  io.run_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(order.empty()) << "waiters wait while the lock is held, without holding the thread";
  first.reset();
  io.run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  auto last = table.tryLock();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->all().size(), 3u);
}

}  // namespace
