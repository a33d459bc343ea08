// The proxy check's pieces: how an outcome is read, the check URL's forms, and the SOCKS5 client's
// bytes against a scripted proxy.
#include <array>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "Proxy/Check.h"
#include "lib/utils/bare_lf.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace orv::proxy;

TEST(CheckOutcome, ReadsTheErrorTextInTableOrder) {
  struct Row {
    std::optional<std::string> error;
    int code;
    std::string msg;
  };
  // An error text can still mean a pass, whatever its letter case. "dial tcp: i/o timeout" passes,
  // but "Context Deadline Exceeded (timeout)" fails. A pass replaces the text with OK; a failure
  // returns it unchanged.
  const Row rows[] = {
      {std::nullopt, 0, "OK"},
      {"context deadline exceeded", -1, "context deadline exceeded"},
      // The time-out list is read first, also when an answered fragment is there as well.
      {"Context Deadline Exceeded (timeout)", -1, "Context Deadline Exceeded (timeout)"},
      {"gateway: IP Forbidden", 0, "OK"},
      {"ip banned access", 0, "OK"},
      {"read: unexpected EOF", 0, "OK"},
      {"dial tcp: i/o timeout", 0, "OK"},
      {"Connection refused", -1, "Connection refused"},
      {"auth fail status=401 Unauthorized", -1, "auth fail status=401 Unauthorized"},
  };
  for (const auto& row : rows) {
    auto got = classifyCheck(row.error);
    EXPECT_EQ(got.code, row.code) << row.error.value_or("none");
    EXPECT_EQ(got.msg, row.msg);
    EXPECT_EQ(got.passed, row.code == 0);
  }
}

TEST(CheckUrl, ValidityAndScheme) {
  // A bare path and a host without a scheme count as valid too, so validity alone does not promise
  // a host to connect to.
  for (const char* good : {"http://a.example/ip", "https://a.example", "/path", "a.example/ip?x=1"})
    EXPECT_TRUE(isValidURL(good)) << good;
  // Without a scheme the first segment cannot hold a colon, so a host with a port needs "http://".
  for (const char* bad : {"%zz", "a b", "http://[::1", "127.0.0.1:81/x"}) EXPECT_FALSE(isValidURL(bad)) << bad;
  EXPECT_EQ(chooseScheme("https://a.example/x"), "https://a.example/x");
  EXPECT_EQ(chooseScheme("a.example/ip"), "http://a.example/ip");
}

TEST(CheckTarget, OnlyThisEnginesListenersOnLoopbackOrTheMachinesAddress) {
  const auto listening = [](std::int64_t port) { return port == 40001; };
  const std::pair<const char*, const char*> accepted[] = {
      {"127.0.0.1:40001", "127.0.0.1:40001"},
      {"127.3.4.5: 40001 ", "127.3.4.5:40001"},
      {"localhost:40001", "127.0.0.1:40001"},
      {"192.168.7.20:40001", "192.168.7.20:40001"},  // the machine's own address
  };
  for (const auto& [proxy, endpoint] : accepted) {
    auto got = ownListener(proxy, "192.168.7.20", listening);
    ASSERT_TRUE(got) << proxy;
    EXPECT_EQ(got->address().to_string() + ":" + std::to_string(got->port()), endpoint);
  }
  for (const char* refused : {"192.168.7.21:40001", "8.8.8.8:40001", "127.0.0.1:40002", "127.0.0.1:0",
                              "127.0.0.1:70001", "127.0.0.1", "127.0.0.1:40001:9", "127.0.0.1:x",
                              "host.example:40001", "", ":40001"})
    EXPECT_FALSE(ownListener(refused, "192.168.7.20", listening)) << refused;
  // Without a machine address only loopback qualifies.
  EXPECT_FALSE(ownListener("192.168.7.20:40001", "", listening));
}

TEST(BareLineFeeds, HeaderLinesGetCrLfAndTheBodyStaysAsItIs) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"HTTP/1.1 401 Unauthorized\nA: b\n\nerrorMsg: x\ny\n"},
       "HTTP/1.1 401 Unauthorized\r\nA: b\r\n\r\nerrorMsg: x\ny\n"},
      {{"HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody\n"}, "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody\n"},
      // Split anywhere, also between CR and LF and inside the empty line.
      {{"HTTP/1.1 200 OK\r", "\nA: b\n", "\r", "\nbo\n"}, "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbo\n"},
  };
  for (const auto& [pieces, expected] : cases) {
    // The rewriter carries state from one feed to the next, so each case needs a fresh one. In the
    // last case the CR ending the first piece and the LF opening the second form a single line
    // end, and once the split empty line has closed the headers, the LF after "bo" stays bare.
    orv::utils::BareLfRewriter rewriter;
    std::string out;
    for (const auto& p : pieces) rewriter.feed(p.data(), p.size(), out);
    EXPECT_EQ(out, expected);
  }
}

// A proxy that reads the greeting, answers with `method`, then (for method 2) the RFC 1929
// exchange with `authStatus`, then CONNECT with `reply` (cut short when `cutAfter` bytes are sent).
struct Script {
  std::uint8_t method = 0x00;
  std::uint8_t authStatus = 0x00;
  // By default CONNECT succeeds with a one-letter name as the bound address: type 3, length 1,
  // 'h', then port 0x0050, which is 80.
  std::vector<std::uint8_t> reply{0x05, 0x00, 0x00, 0x03, 0x01, 'h', 0x00, 0x50};
};

// The client's raw bytes by phase. The auth part stays empty unless the script picks method 2, and
// connect stays empty when the authentication is turned down.
struct Seen {
  std::vector<std::uint8_t> greeting, auth, connect;
};

asio::awaitable<void> playProxy(tcp::acceptor& acceptor, Script script, Seen& seen) {
  auto socket = co_await acceptor.async_accept(asio::use_awaitable);
  // Appends exactly n bytes, so later counts can be worked out from bytes already stored. It
  // captures by reference and is itself a coroutine, so the lambda has to be a named local that
  // outlives each await.
  auto readSome = [&](std::vector<std::uint8_t>& into, std::size_t n) -> asio::awaitable<void> {
    std::vector<std::uint8_t> buf(n);
    co_await asio::async_read(socket, asio::buffer(buf), asio::use_awaitable);
    into.insert(into.end(), buf.begin(), buf.end());
  };
  co_await readSome(seen.greeting, 4);
  std::array<std::uint8_t, 2> choice{0x05, script.method};
  co_await asio::async_write(socket, asio::buffer(choice), asio::use_awaitable);
  if (script.method == 0x02) {
    // The lengths arrive inside the message, hence three reads. For "bob" and "pw" they take 2
    // bytes (version, user length 3), then 3 + 1 = 4 (the name and the password length), then 2.
    co_await readSome(seen.auth, 2);
    co_await readSome(seen.auth, seen.auth[1] + 1);
    co_await readSome(seen.auth, seen.auth.back());
    std::array<std::uint8_t, 2> status{0x01, script.authStatus};
    co_await asio::async_write(socket, asio::buffer(status), asio::use_awaitable);
    if (script.authStatus != 0) co_return;
  }
  co_await readSome(seen.connect, 5);
  // The fifth byte read above already belongs to the address. For a name it is the length, so
  // "a.example" leaves 9 + 2 = 11 bytes; IPv4 leaves 3 + 2 = 5 and IPv6 15 + 2 = 17, the 2 being
  // the port.
  co_await readSome(seen.connect, seen.connect[3] == 0x03 ? seen.connect[4] + 2u : seen.connect[3] == 1 ? 5u : 17u);
  // The socket closes when this coroutine ends, so a shortened reply is followed by end of stream.
  co_await asio::async_write(socket, asio::buffer(script.reply), asio::use_awaitable);
}

struct DialResult {
  boost::system::error_code error;
  Seen seen;
};

DialResult dial(const Script& script, std::string host, std::string user = "u", std::string password = "pw") {
  asio::io_context io;
  // Port 0 lets the system choose a free port, and the acceptor listens as soon as it is
  // constructed, so the client can connect before playProxy has run.
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  DialResult out;
  // The handler drops what playProxy throws when the client hangs up early; the outcome is judged
  // from the client's side.
  asio::co_spawn(io, playProxy(acceptor, script, out.seen), [](std::exception_ptr) {});
  orv::utils::Socks5Proxy proxy{acceptor.local_endpoint(), std::move(user), std::move(password)};
  // The arguments are taken by value, so the coroutine owns them across suspensions. The socket is
  // dropped on return and only the error code is kept.
  auto errorOf = [](orv::utils::Socks5Proxy p, std::string h) -> asio::awaitable<boost::system::error_code> {
    auto socket = co_await orv::utils::DialSocks5(std::move(p), std::move(h), 80);
    co_return socket ? boost::system::error_code{} : socket.error();
  };
  auto done = asio::co_spawn(io, errorOf(proxy, std::move(host)), asio::use_future);
  // Both coroutines progress only inside run(), so get() has to come after it; waiting on the
  // future first would block this thread for good.
  io.run();
  out.error = done.get();
  return out;
}

TEST(Socks5Client, OffersBothMethodsAndSendsNamesAndLiterals) {
  auto named = dial({}, "a.example");
  EXPECT_FALSE(named.error) << named.error.message();
  // Version 5, two methods offered: 0 for no authentication and 2 for user name and password.
  EXPECT_EQ(named.seen.greeting, (std::vector<std::uint8_t>{0x05, 0x02, 0x00, 0x02}));
  EXPECT_EQ(named.seen.connect, (std::vector<std::uint8_t>{0x05, 0x01, 0x00, 0x03, 9, 'a', '.', 'e', 'x', 'a', 'm',
                                                           'p', 'l', 'e', 0x00, 0x50}));
  auto literal = dial({}, "10.1.2.3");
  EXPECT_EQ(literal.seen.connect, (std::vector<std::uint8_t>{0x05, 0x01, 0x00, 0x01, 10, 1, 2, 3, 0x00, 0x50}));
  // The IPv4-mapped form goes out as the plain IPv4 address, as the listeners write it.
  auto mapped = dial({}, "::ffff:10.1.2.3");
  EXPECT_EQ(mapped.seen.connect, (std::vector<std::uint8_t>{0x05, 0x01, 0x00, 0x01, 10, 1, 2, 3, 0x00, 0x50}));
  auto v6 = dial({}, "::1");
  EXPECT_EQ(v6.seen.connect, (std::vector<std::uint8_t>{0x05, 0x01, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0, 0, 1, 0x00, 0x50}));
  // An empty name reports the same error as one that is too long. The length field is one byte, so
  // 255 is the largest that fits and 256 is the first to fail.
  EXPECT_EQ(dial({}, "").error, orv::utils::Socks5Error::host_too_long);
  EXPECT_EQ(dial({}, std::string(256, 'a')).error, orv::utils::Socks5Error::host_too_long);
}

TEST(Socks5Client, AuthenticatesWhenAskedAndReportsFailures) {
  Script asks;
  asks.method = 0x02;
  auto ok = dial(asks, "a.example", "bob", "pw");
  EXPECT_FALSE(ok.error);
  // Each text follows its own length byte: 3 before "bob" and 2 before "pw".
  EXPECT_EQ(ok.seen.auth, (std::vector<std::uint8_t>{0x01, 3, 'b', 'o', 'b', 2, 'p', 'w'}));

  asks.authStatus = 0x01;
  EXPECT_EQ(dial(asks, "a.example").error, orv::utils::Socks5Error::auth_failed);

  Script refuses;
  refuses.reply = {0x05, 0x05, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(dial(refuses, "a.example").error, orv::utils::Socks5Error::refused);

  Script cut;
  // Type 1 promises four address bytes and two port bytes, but only one byte follows before the
  // close.
  cut.reply = {0x05, 0x00, 0x00, 0x01, 0};  // the bound address cut short
  EXPECT_EQ(dial(cut, "a.example").error.message(), "unexpected EOF");
}

}  // namespace
