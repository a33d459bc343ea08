// The relay between a client and an upstream connection, on in-memory socket pairs: the test holds
// the far ends and plays client and upstream.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>
#include <thread>

#include <boost/asio.hpp>

#include "lib/functionsV2.h"
#include "lib/leakybuf.h"
#include "tanglet/common/net/Pipe.h"
#include "tanglet/common/net/Relay.h"

namespace {
namespace asio = boost::asio;
using orv::tanglet::net::PipeConn;

struct Ends {
  std::shared_ptr<PipeConn> near, far;
};

// A relay between two socket pairs, run on its own io_context.
class Relay {
 public:
  Relay() {
    for (auto* e : {&client, &upstream}) {
      auto pair = orv::tanglet::net::Pipe(asio::make_strand(io), asio::make_strand(io));
      EXPECT_TRUE(pair);
      e->near = pair->first;
      e->far = pair->second;
    }
  }
  ~Relay() {
    io.stop();
    worker.join();
  }

  std::future<orv::lib::RelayResult> start(std::optional<std::chrono::seconds> deadline = std::nullopt) {
    return asio::co_spawn(client.near->get_executor(),
                          orv::lib::ioBindV2(*upstream.near, *client.near, pool, enabled, deadline), asio::use_future);
  }
  // The far ends are driven blocking, from the test's thread.
  static void send(Ends& e, const std::string& text) { asio::write(e.far->socket(), asio::buffer(text)); }
  static std::string receive(Ends& e, std::size_t n) {
    std::string out(n, '\0');
    boost::system::error_code ec;
    asio::read(e.far->socket(), asio::buffer(out), ec);
    return ec ? "error: " + ec.message() : out;
  }
  static bool atEnd(Ends& e) {
    char c;
    boost::system::error_code ec;
    e.far->socket().read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }

  // Before the loop, whose relays may hold its buffers until the loop is gone.
  orv::lib::LeakyBuf pool{orv::lib::kRelayBufferSize, orv::lib::kRelayBuffersIdle};
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
  std::thread worker{[this] { io.run(); }};
  std::atomic<bool> enabled{true};
  Ends client, upstream;
};

TEST(RelayTest, CopiesBothWaysAtOnceAndEitherEndClosesBoth) {
  for (bool clientFirst : {true, false}) {
    SCOPED_TRACE(clientFirst ? "client closes" : "upstream closes");
    Relay fresh;
    auto done = fresh.start();
    // A request the upstream answers before the client is done sending: nothing waits for more.
    fresh.send(fresh.client, "GET /");
    EXPECT_EQ(fresh.receive(fresh.upstream, 5), "GET /");
    fresh.send(fresh.upstream, "200 OK");
    EXPECT_EQ(fresh.receive(fresh.client, 6), "200 OK");
    std::string bulk(1 << 20, 'x');
    auto writer = std::async(std::launch::async, [&] { fresh.send(fresh.upstream, bulk); });
    EXPECT_EQ(fresh.receive(fresh.client, bulk.size()), bulk);
    writer.get();

    (clientFirst ? fresh.client : fresh.upstream).far->socket().shutdown(asio::socket_base::shutdown_send);
    auto result = done.get();
    EXPECT_EQ(result.error, asio::error::eof);
    EXPECT_TRUE(fresh.atEnd(fresh.client));
    EXPECT_TRUE(fresh.atEnd(fresh.upstream));
  }
}

// What the client sent, or its end, before the relay started is taken at once and not waited for.
TEST(RelayTest, WhatTheClientDidBeforeTheRelayStartedIsNotLost) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "client already closed" : "request already sent");
    Relay r;
    r.send(r.client, "early");
    if (closed) r.client.far->socket().shutdown(asio::socket_base::shutdown_send);
    auto done = r.start();
    EXPECT_EQ(r.receive(r.upstream, 5), "early");
    if (!closed) {
      r.send(r.upstream, "answer");
      EXPECT_EQ(r.receive(r.client, 6), "answer");
      r.send(r.client, "later");
      EXPECT_EQ(r.receive(r.upstream, 5), "later");
      r.client.far->socket().shutdown(asio::socket_base::shutdown_send);
    }
    EXPECT_EQ(done.get().error, asio::error::eof);
    EXPECT_TRUE(r.atEnd(r.client));
    EXPECT_TRUE(r.atEnd(r.upstream));
  }
}

TEST(RelayTest, SwitchedOffRelayForwardsNothingMoreAndCloses) {
  Relay r;
  auto done = r.start();
  r.send(r.client, "one");
  EXPECT_EQ(r.receive(r.upstream, 3), "one");
  r.enabled = false;
  r.send(r.client, "two");
  auto result = done.get();
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(r.atEnd(r.upstream));  // "two" never arrives
  EXPECT_TRUE(r.atEnd(r.client));
}

TEST(RelayTest, DeadlineCutsABusyRelay) {
  Relay r;
  auto done = r.start(std::chrono::seconds{0});
  EXPECT_EQ(done.get().error, asio::error::timed_out);
  EXPECT_TRUE(r.atEnd(r.client));
  EXPECT_TRUE(r.atEnd(r.upstream));
}

// The upgrade path's relay: both ways until either ends, and neither connection is closed by it.
TEST(RelayTest, PlainRelayLeavesBothConnectionsOpen) {
  Relay r;
  auto done = asio::co_spawn(r.client.near->get_executor(), orv::tanglet::net::Relay(*r.client.near, *r.upstream.near),
                             asio::use_future);
  r.send(r.client, "ping");
  EXPECT_EQ(r.receive(r.upstream, 4), "ping");
  r.send(r.upstream, "pong");
  EXPECT_EQ(r.receive(r.client, 4), "pong");
  r.upstream.far->socket().shutdown(asio::socket_base::shutdown_send);
  done.get();
  // Still writable both ways: closing is the caller's business.
  auto written = asio::co_spawn(
      r.client.near->get_executor(),
      [&]() -> asio::awaitable<bool> {
        auto a = co_await r.client.near->Write(asio::buffer("x", 1));
        auto b = co_await r.upstream.near->Write(asio::buffer("y", 1));
        co_return !std::get<0>(a) && !std::get<0>(b);
      },
      asio::use_future);
  EXPECT_TRUE(written.get());
  EXPECT_EQ(r.receive(r.client, 1), "x");
  EXPECT_EQ(r.receive(r.upstream, 1), "y");
}

// A pooled copy leases a buffer only while bytes are on their way: waiting for more holds none.
TEST(RelayTest, PooledCopyHoldsNoBufferWhileIdle) {
  Relay r;
  orv::lib::LeakyBuf pool(16, 4);
  orv::tanglet::net::CopyOptions options{
      .pool = &pool, .bufferSize = pool.bufSize(), .enabled = &r.enabled, .name = {}};
  auto done = asio::co_spawn(r.client.near->get_executor(),
                             orv::tanglet::net::Copy(*r.upstream.near, *r.client.near, options), asio::use_future);
  std::string text(40, 'a');
  r.send(r.client, text);
  EXPECT_EQ(r.receive(r.upstream, text.size()), text);
  // Leased, returned, leased again: one buffer, back in the pool once the last write has resumed
  // the copy (which can come just after the bytes arrived).
  for (int i = 0; i < 2000 && pool.idle() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(pool.idle(), 1u);
  r.client.far->socket().shutdown(asio::socket_base::shutdown_send);
  auto result = done.get();
  EXPECT_EQ(result.error, asio::error::eof);
  EXPECT_EQ(result.bytes, text.size());
}

// A write larger than the socket takes at once goes out whole and in order, and reports every
// byte; a write to a peer that has gone fails instead of reporting its bytes as sent.
TEST(ConnWrite, LargeWritesArriveWholeAndWritesToAGonePeerFail) {
  Relay r;
  std::string big(4u << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4093);
  auto write = [&](std::string_view bytes) {
    return asio::co_spawn(
        r.client.near->get_executor(),
        [&r, bytes]() -> asio::awaitable<orv::tanglet::net::IoResult> {
          co_return co_await r.client.near->Write(asio::buffer(bytes.data(), bytes.size()));
        },
        asio::use_future);
  };
  auto written = write(big);
  EXPECT_EQ(r.receive(r.client, big.size()), big);
  auto [ec, n] = written.get();
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(n, big.size());

  r.client.far->Close();
  auto [gone, sent] = write("after").get();
  EXPECT_TRUE(gone);
  EXPECT_EQ(sent, 0u);
}

TEST(LeakyBufTest, ReusesReturnedBuffersAndKeepsNoMoreThanItsCap) {
  orv::lib::LeakyBuf pool(64, 2);
  std::set<std::byte*> kept;
  {
    auto a = pool.Get(), b = pool.Get(), c = pool.Get();
    EXPECT_EQ(a.bytes().size(), 64u);
    // Returned in reverse order: c and b fill the pool, a is dropped.
    kept = {b.bytes().data(), c.bytes().data()};
  }
  EXPECT_EQ(pool.idle(), 2u);
  auto again = pool.Get(), again2 = pool.Get();
  EXPECT_EQ((std::set<std::byte*>{again.bytes().data(), again2.bytes().data()}), kept);
  EXPECT_EQ(pool.idle(), 0u);
}

}  // namespace
