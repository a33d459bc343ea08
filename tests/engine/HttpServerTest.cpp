/*
 * Runs the HTTP server on a loopback address with two I/O threads and talks to it over blocking
 * client sockets. The fixture registers its routes and starts listening before the threads run, so
 * each case can connect at once. The /echo route returns what the server parsed, /throw fails, and
 * /gate stays suspended until the test opens it. Small limits let the cases reach the size and
 * time bounds quickly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <boost/asio/write.hpp>

#include "lib/http/Server.h"

using namespace std::string_literals;

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;
using orv::http::Answer;
using orv::http::Request;
using orv::http::verb;

namespace {

// Every pair ends in a semicolon, so an empty list gives an empty text and an echo of nothing
// reads "||".
std::string describe(const orv::http::Fields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) out += k + "=" + v + ";";
  return out;
}

class HttpServer : public ::testing::Test {
 protected:
  void SetUp() override {
    router.add(verb::post, "/throw", [](const Request&) -> asio::awaitable<Answer> {
      throw std::runtime_error("handler broke");
      // Never reached, but co_return is what makes the lambda a coroutine, so the exception
      // surfaces when the handler is awaited and not while it is being called.
      co_return Answer{};
    });
    router.add(verb::post, "/echo", [](const Request& r) -> asio::awaitable<Answer> {
      co_return Answer{200, "text/plain", describe(r.form) + "|" + describe(r.query) + "|" + std::string(r.header("X-Tag"))};
    });
    router.add(verb::post, "/gate", [this](const Request&) -> asio::awaitable<Answer> {
      asio::steady_timer tick(co_await asio::this_coro::executor);
      gateEntered = true;
      while (!gateOpen) {
        // Waiting on a timer suspends the handler and gives its thread back; a blocking sleep
        // would occupy one of the two I/O threads.
        tick.expires_after(std::chrono::milliseconds(10));
        co_await tick.async_wait(asio::use_awaitable);
      }
      co_return Answer{200, "text/plain", "through"};
    });
    acceptor.open(tcp::v4());
    // Port 0 asks the system for a free port, which is read back below for the clients.
    acceptor.bind({asio::ip::make_address("127.77.31.9"), 0});
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    orv::http::Limits limits;
    // The cases rely on these values: 3000 header bytes exceed 2048, 5000 body bytes exceed 4096,
    // and a silent peer is dropped after about a second.
    limits.headerBytes = 2048;
    limits.bodyBytes = 4096;
    limits.readTimeout = std::chrono::seconds(1);
    asio::co_spawn(io, orv::http::serve(acceptor, router, limits), asio::detached);
    for (auto& t : threads) t = std::thread([this] { io.run(); });
  }

  void TearDown() override {
    // The accept loop always has work pending, so run() would not return by itself and the joins
    // would hang. The threads must be joined before the members they use are destroyed.
    io.stop();
    for (auto& t : threads) t.join();
  }

  tcp::socket connect() {
    // The client's own io_context is never run; the blocking calls do not need it.
    tcp::socket s(client);
    s.connect({asio::ip::make_address("127.77.31.9"), port});
    return s;
  }

  // Takes the socket by reference so that a case can send several requests over one connection.
  // The buffer is local, which suits one response per request.
  static bhttp::response<bhttp::string_body> exchange(tcp::socket& s, const std::string& raw) {
    asio::write(s, asio::buffer(raw));
    boost::beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> response;
    bhttp::read(s, buffer, response);
    return response;
  }

  bhttp::response<bhttp::string_body> post(const std::string& target, const std::string& body = "",
                                           const std::string& type = "application/x-www-form-urlencoded") {
    auto s = connect();
    return exchange(s, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  orv::http::Router router;
  asio::io_context io;
  asio::io_context client;
  tcp::acceptor acceptor{io};
  unsigned short port = 0;
  // Set by an I/O thread and read by the test's thread, with gateOpen going the other way, hence
  // the atomics.
  std::atomic<bool> gateEntered{false};
  std::atomic<bool> gateOpen{false};
  std::thread threads[2];
};

}  // namespace

TEST_F(HttpServer, UnknownRoutesAndMethodsGet404) {
  // A known path with the wrong method gets 404 as well, not 405.
  for (const auto& raw : {"GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"s, "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"s}) {
    auto s = connect();
    auto r = exchange(s, raw);
    EXPECT_EQ(r.result_int(), 404);
    EXPECT_EQ(r.body(), "404 page not found");
  }
}

TEST_F(HttpServer, FailedHandlerGets500AndServingGoesOn) {
  EXPECT_EQ(post("/throw").result_int(), 500);
  auto r = post("/echo?q=1", "a=2");
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_EQ(r.body(), "a=2;|q=1;|");
}

TEST_F(HttpServer, FormsQueriesAndHeadersReachTheHandler) {
  std::string multipart =
      "--zz\r\nContent-Disposition: form-data; name=\"port\"\r\n\r\n50001\r\n"
      "--zz\r\nContent-Disposition: form-data; name=\"lang\"\r\n\r\nen\r\n--zz--\r\n";
  // In the query both %20 and a plus decode to a blank, so y comes back as a single space.
  EXPECT_EQ(post("/echo?x=a%20b&y=+", multipart, "multipart/form-data; boundary=zz").body(), "port=50001;lang=en;|x=a b;y= ;|");
  EXPECT_EQ(post("/echo", "port=1", "text/plain").body(), "||");
  // A broken multipart body still reaches the handler, only with no fields.
  EXPECT_EQ(post("/echo", "--zz\r\nbroken", "multipart/form-data; boundary=zz").body(), "||");
  auto s = connect();
  EXPECT_EQ(exchange(s, "POST /echo HTTP/1.1\r\nHost: x\r\nX-Tag: t1\r\nContent-Length: 0\r\n\r\n").body(), "||t1");
}

TEST_F(HttpServer, KeptAliveConnectionServesSeveralRequests) {
  auto s = connect();
  for (int i = 0; i < 3; ++i) {
    auto r = exchange(s, "POST /echo?i=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(r.body(), "|i=" + std::to_string(i) + ";|");
    // The server must also announce that it keeps the connection, not merely leave it open.
    EXPECT_TRUE(r.keep_alive());
  }
}

TEST_F(HttpServer, AWaitingHandlerDoesNotHoldUpOthers) {
  // The request blocks its caller until the gate opens, so it needs a thread of its own.
  auto waiting = std::async(std::launch::async, [this] { return post("/gate").body(); });
  while (!gateEntered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Many requests pass while the gate handler is suspended; there are only two I/O threads.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(post("/echo", "n=1").body(), "n=1;||");
  // A zero wait only polls: the gate request must still be pending after the others have been
  // answered.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // Has to come before get(), which would otherwise wait for an answer that cannot arrive.
  gateOpen = true;
  EXPECT_EQ(waiting.get(), "through");
}

TEST_F(HttpServer, OversizedRequestsAreRefused) {
  EXPECT_EQ(post("/echo", std::string(5000, 'a')).result_int(), 413);
  auto s = connect();
  EXPECT_EQ(exchange(s, "POST /echo HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(3000, 'b') + "\r\n\r\n").result_int(), 431);
  // Refusing the two requests must leave the server able to answer a new connection.
  EXPECT_EQ(post("/echo", "a=1").body(), "a=1;||");
}

TEST_F(HttpServer, IdleConnectionIsClosed) {
  auto s = connect();
  char byte;
  boost::system::error_code ec;
  s.read_some(asio::buffer(&byte, 1), ec);  // returns once the server gives up on the silent peer
  // End of stream means an orderly close; a reset connection would give a different error.
  EXPECT_EQ(ec, asio::error::eof);
}
