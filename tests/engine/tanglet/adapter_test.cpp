// The upstream adapters against scripted gateways, byte for byte, and the dialer's failures.
#include "loopback.h"

#include "tanglet/adapter/outbound/outbound.h"
#include "tanglet/component/dialer/dialer.h"
#include "tanglet/component/resolver/resolver.h"
#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/Pipe.h"
#include "tanglet/common/net/lookup.h"
#include "tanglet/transport/socks5/socks5.h"

using namespace loopback;
namespace out = orv::tanglet::outbound;

namespace {

// One step of a gateway's script: read this many bytes (0: up to the end of an HTTP head), then
// write these.
struct Step {
  // This should match what the engine sends before it waits for an answer. If it is larger, the
  // script hangs until the connection closes; if smaller, the rest spills into the next step's
  // read.
  std::size_t read;
  std::string write;
};

// A gateway that accepts one connection, plays its script, then waits for the engine to close.
// It lives on a strand of its own, and its destructor waits for the script's task to end.
class Gateway {
 public:
  // Port 0 lets the system choose a free port. The acceptor is bound and listening once
  // constructed, so port() is valid and a client may connect even before play() has started the
  // script.
  Gateway(Runner& runner, const std::string& ip)
      : acceptor_(asio::make_strand(runner.ioc), asio::ip::tcp::endpoint(asio::ip::make_address(ip), 0)),
        socket_(acceptor_.get_executor()) {}
  // The runner must still be running its loop here, because this thread blocks until the strand
  // has done the closing. Declaring the Runner before the Gateway in each test gives that order of
  // destruction.
  ~Gateway() {
    std::promise<void> closed;
    // Both sockets are closed on the strand that run() uses them on, so they are not touched from
    // two threads at once. Closing also ends whatever accept or read run() is waiting in, which
    // lets its task finish.
    asio::post(acceptor_.get_executor(), [&] {
      boost::system::error_code ec;
      acceptor_.close(ec);
      socket_.close(ec);
      closed.set_value();
    });
    // The posted lambda refers to closed on this stack frame, so the frame may not go before the
    // lambda has run.
    closed.get_future().wait();
    // The future is valid only once play() has been called. Waiting for it keeps the members alive
    // until the coroutine, which uses them through this, has ended.
    if (finished_.valid()) finished_.wait();
  }
  int port() const { return acceptor_.local_endpoint().port(); }
  void play(std::vector<Step> script) {
    finished_ = asio::co_spawn(acceptor_.get_executor(), run(std::move(script)), asio::use_future);
  }
  // Every byte the engine sent, once the script has been played.
  std::string received() { return done_.get_future().get(); }

 private:
  asio::awaitable<void> run(std::vector<Step> script) {
    std::string got;
    // With as_tuple a failure comes back as a value instead of an exception, so each way out of
    // the loop still reaches set_value below and received() gets an answer.
    auto [aec] = co_await acceptor_.async_accept(socket_, asio::as_tuple(asio::use_awaitable));
    for (const auto& step : script) {
      if (aec) break;
      if (step.read > 0) {
        std::string buf(step.read, '\0');
        auto [ec, n] = co_await asio::async_read(socket_, asio::buffer(buf), asio::as_tuple(asio::use_awaitable));
        // On a short read only the n bytes that arrived are kept. A client that closes without
        // sending anything thus gives an empty text, which is how a test shows that nothing was
        // sent.
        got += buf.substr(0, n);
        if (ec) break;
      } else {
        std::string head;
        // The read may take in bytes beyond the blank line. They stay in head and are added to got
        // too, so anything sent too early shows up in received().
        auto [ec, n] = co_await asio::async_read_until(socket_, asio::dynamic_buffer(head), "\r\n\r\n", asio::as_tuple(asio::use_awaitable));
        got += head;
        if (ec) break;
      }
      if (!step.write.empty()) co_await asio::async_write(socket_, asio::buffer(step.write), asio::as_tuple(asio::use_awaitable));
    }
    // The bytes are handed over before the last read, so received() need not wait for the engine
    // to close. That read ends when the engine closes or sends a byte, or when the destructor
    // closes the socket.
    done_.set_value(got);
    char c;
    co_await socket_.async_read_some(asio::buffer(&c, 1), asio::as_tuple(asio::use_awaitable));
  }
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket socket_;
  // A promise gives out its future only once, so received() can be called once per gateway.
  std::promise<std::string> done_;
  std::future<void> finished_;
};

// Taking int lets a byte above 127 be written plainly; in a list of char, 0xff could be refused as
// narrowing. Ports go in as two bytes, high one first: 0x1f, 0x90 is 31 * 256 + 144 = 8080.
std::string str(std::initializer_list<int> b) { return std::string(b.begin(), b.end()); }

struct Dialled {
  std::string error;     // empty on success
  std::string actualIp;
  std::string firstBytes;  // what the returned connection reads first
};

Dialled dial(Runner& runner, std::shared_ptr<orv::tanglet::constant::ProxyAdapter> adapter, orv::tanglet::constant::Metadata m,
             std::size_t readAfter = 0) {
  // The lambda captures nothing and takes its values as parameters, which are copied into the
  // coroutine's frame and so live as long as it runs. Captures would live only in the lambda
  // object.
  return runner.run([](auto adapter, auto m, std::size_t readAfter) -> asio::awaitable<Dialled> {
    // The adapter records the exit address in this copy of the metadata, so ActualIp is read from
    // m after the call, for a failed dial too.
    auto conn = co_await adapter->DialContext(m);
    // An empty error means success in Dialled, so a failure without a text is turned into "?" to
    // keep the two apart.
    if (!conn) co_return Dialled{conn.error().text.empty() ? "?" : conn.error().text, m.ActualIp, ""};
    std::string first(readAfter, '\0');
    // With readAfter at 0 nothing is read, since a gateway that sends nothing after its reply
    // would leave the read waiting. A read that fails leaves zero bytes in first, which the
    // caller's comparison then shows.
    if (readAfter) co_await orv::tanglet::net::ReadFull(**conn, asio::buffer(first));
    (*conn)->Close();
    co_return Dialled{"", m.ActualIp, first};
  }(adapter, m, readAfter));
}

// An empty ip leaves DstIP unset, so the request has to carry the name; an empty host with an ip
// makes it carry the address.
orv::tanglet::constant::Metadata target(const std::string& host, const std::string& ip, const std::string& port) {
  orv::tanglet::constant::Metadata m;
  m.Host = host;
  if (!ip.empty()) m.DstIP = asio::ip::make_address(ip);
  m.DstPort = port;
  return m;
}

}  // namespace

TEST(SocksClient, AsksForEachKindOfTargetAndReadsExactlyTheReply) {
  Runner runner;
  const std::string reply = str({8, 0, 0, 1, 1, 2, 3, 4, 0, 80});
  // The three requests differ from the fourth byte on: 3 with a length byte and the name, 1 with
  // four address bytes, 4 with sixteen. The port follows, so 443 ends the first as 1, 187 (256 +
  // 187).
  struct Case {
    std::string what;
    orv::tanglet::constant::Metadata m;
    std::string request;
  } cases[] = {
      {"name", target("example.com", "", "443"), str({8, 1, 0, 3, 11}) + "example.com" + str({1, 187})},
      {"ipv4", target("", "10.1.2.3", "8080"), str({8, 1, 0, 1, 10, 1, 2, 3, 0x1f, 0x90})},
      {"ipv6", target("", "2001:db8::7", "22"), str({8, 1, 0, 4, 0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 22})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gateway gw(runner, "127.0.6.1");
    // A reply code of 5 (refused) still counts: the gateway's own answer follows on the relay.
    gw.play({{3, str({8, 0})}, {c.request.size(), str({8, 5, 0, 1, 1, 2, 3, 4, 0, 80}) + "BANNER"}});
    // The 6 is the length of BANNER. If the client took one byte too many or too few of the
    // ten-byte reply, those six bytes would be shifted.
    auto d = dial(runner, out::NewSocks8({{}, "socks5", "127.0.6.1", gw.port()}), c.m, 6);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.actualIp, "1.2.3.4:80");
    EXPECT_EQ(d.firstBytes, "BANNER");
    EXPECT_EQ(gw.received(), str({8, 1, 0}) + c.request);
  }
}

TEST(SocksClient, SendsCredentialsWithVersionByteOne) {
  Runner runner;
  Gateway gw(runner, "127.0.6.2");
  // The login message is 1, then each text behind its own length byte: 4 and user, 6 and secret.
  // Its first byte stays 1 whatever version the greeting carries.
  std::string sub = str({1, 4}) + "user" + str({6}) + "secret";
  std::string request = str({5, 1, 0, 1, 9, 9, 9, 9, 0, 1});
  // The bound address comes as a name this time: type 3, length 2, "gw", then port 0 * 256 + 9,
  // which gives the gw:9 expected below.
  gw.play({{3, str({5, 2})}, {sub.size(), str({1, 0})}, {request.size(), str({5, 0, 0, 3, 2}) + "gw" + str({0, 9})}});
  auto d = dial(runner, out::NewSocks5({{}, "socks5", "127.0.6.2", gw.port(), "user", "secret"}), target("", "9.9.9.9", "1"));
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.actualIp, "gw:9");
  EXPECT_EQ(gw.received(), str({5, 1, 2}) + sub + request);
}

TEST(SocksClient, GatewayRefusalsAndTheirTexts) {
  Runner runner;
  // Each script stops at the answer the client should give up on, and sent lists what it may have
  // written until then. In "credentials rejected" that is the greeting and the five login bytes,
  // but no request. A user name without a password still makes the client offer method 2.
  struct Case {
    std::string what;
    std::string user, pass;
    std::vector<Step> script;
    std::string error;
    std::string sent;
  } cases[] = {
      {"wrong version in method reply", "", "", {{3, str({5, 0})}}, "SOCKS version error", str({8, 1, 0})},
      {"method 2 without credentials", "", "", {{3, str({8, 2})}}, "auth failed", str({8, 1, 0})},
      {"credentials rejected", "u", "p", {{3, str({8, 2})}, {5, str({1, 1})}}, "rejected username/password",
       str({8, 1, 2, 1, 1, 'u', 1, 'p'})},
      {"no acceptable method", "u", "", {{3, str({8, 0xff})}}, "SOCKS need auth", str({8, 1, 2})},
      {"unknown bound address type", "", "", {{3, str({8, 0})}, {10, str({8, 0, 0, 9})}}, "SOCKS error: 8",
       str({8, 1, 0, 8, 1, 0, 1, 1, 1, 1, 1, 0, 1})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gateway gw(runner, "127.0.6.3");
    gw.play(c.script);
    auto d = dial(runner, out::NewSocks8({{}, "socks5", "127.0.6.3", gw.port(), c.user, c.pass}), target("", "1.1.1.1", "1"));
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(gw.received(), c.sent);
  }
}

TEST(SocksClient, CredentialLongerThan255BytesIsAnErrorNotCut) {
  Runner runner;
  Gateway gw(runner, "127.0.6.4");
  // The client gives up by itself, so no answer is scripted. The one-byte read ends at the latest
  // when the connection is closed.
  gw.play({{1, ""}});
  auto d = dial(runner, out::NewSocks8({{}, "socks5", "127.0.6.4", gw.port(), std::string(256, 'u'), "p"}), target("a", "", "1"));
  EXPECT_EQ(d.error, "SOCKS username or password longer than 255 bytes");
}

namespace {

struct Shaken {
  std::string error;  // empty on success
  // Kept beside the text because callers can compare the code with a ClientError value, whereas
  // the text is meant for people.
  boost::system::error_code cause;
};

// One client handshake straight over a connection to the gateway, asking for 1.1.1.1:1.
Shaken shake(Runner& runner, const std::string& ip, int port, orv::tanglet::socks5::ClientStyle style,
             std::optional<orv::tanglet::socks5::Credentials> credentials) {
  return runner.run([](std::string ip, int port, orv::tanglet::socks5::ClientStyle style,
                       std::optional<orv::tanglet::socks5::Credentials> credentials) -> asio::awaitable<Shaken> {
    asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
    // This form throws on failure, so a connect that fails does not pass for a handshake error in
    // Shaken.
    co_await socket.async_connect({asio::ip::make_address(ip), static_cast<std::uint16_t>(port)}, asio::use_awaitable);
    orv::tanglet::net::BufferedConn conn(std::move(socket));
    const auto target = orv::tanglet::socks5::IPAddr(asio::ip::make_address("1.1.1.1"), 1);
    auto bound = co_await orv::tanglet::socks5::ClientHandshake(style, conn, target, 1, credentials);
    conn.Close();
    if (bound) co_return Shaken{};
    co_return Shaken{bound.error().text, bound.error().cause};
  }(ip, port, style, std::move(credentials)));
}

}  // namespace

// The gateways and the proxy check's client share one handshake; these are the places where the two
// ways of speaking it part.
TEST(SocksClient, GatewayAndProgramStylesPartOnlyWhereTheyMust) {
  namespace s5 = orv::tanglet::socks5;
  using E = s5::ClientError;
  Runner runner;
  const auto gateway = s5::GatewayStyle(5);
  const auto program = s5::ProgramStyle;
  const std::string request = str({5, 1, 0, 1, 1, 1, 1, 1, 0, 1});
  const std::string ok = str({5, 0, 0, 1, 2, 2, 2, 2, 0, 2});
  // Empty credentials are not the same as none: the program style is handed this value and offers
  // both methods, while the gateway rows pass nullopt and offer method 0 alone.
  const s5::Credentials none{"", ""};
  // At 256 bytes the name is one more than a single length byte can tell. The gateway style checks
  // this before its greeting, the program style only once the proxy has chosen method 2.
  const s5::Credentials longUser{std::string(256, 'u'), "p"};
  // The first read of a script follows the style: three bytes for the gateway's greeting (5, 1,
  // 0), four for the program's (5, 2, 0, 2). With the wrong count the script and the client would
  // wait for each other.
  struct Case {
    std::string what;
    s5::ClientStyle style;
    std::optional<s5::Credentials> credentials;
    std::vector<Step> script;
    std::string sent, error;
    boost::system::error_code cause;
  } cases[] = {
      {"gateway greets with the one method it has", gateway, std::nullopt, {{3, str({5, 0})}, {request.size(), ok}},
       str({5, 1, 0}) + request, "", {}},
      {"program offers both", program, none, {{4, str({5, 0})}, {request.size(), ok}}, str({5, 2, 0, 2}) + request, "", {}},
      {"gateway takes a refusing reply", gateway, std::nullopt,
       {{3, str({5, 0})}, {request.size(), str({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}, str({5, 1, 0}) + request, "", {}},
      {"program fails on it", program, none, {{4, str({5, 0})}, {request.size(), str({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}},
       str({5, 2, 0, 2}) + request, "SOCKS error: 5", E::refused},
      {"program fails on another reply version", program, none,
       {{4, str({5, 0})}, {request.size(), str({4, 0, 0, 1, 0, 0, 0, 0, 0, 0})}}, str({5, 2, 0, 2}) + request,
       "SOCKS version error", E::bad_version},
      {"gateway refuses a long name before sending", gateway, longUser, {{1, ""}}, "",
       "SOCKS username or password longer than 255 bytes", E::credentials_too_long},
      {"program needs it only when asked", program, longUser, {{4, str({5, 0})}, {request.size(), ok}},
       str({5, 2, 0, 2}) + request, "", {}},
      {"program asked for it fails", program, longUser, {{4, str({5, 2})}}, str({5, 2, 0, 2}),
       "SOCKS username or password longer than 255 bytes", E::credentials_too_long},
      {"both: unknown bound address type", program, none, {{4, str({5, 0})}, {request.size(), str({5, 0, 0, 9})}},
       str({5, 2, 0, 2}) + request, "SOCKS error: 8", E::bad_reply},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gateway gw(runner, "127.0.6.5");
    gw.play(c.script);
    auto got = shake(runner, "127.0.6.5", gw.port(), c.style, c.credentials);
    EXPECT_EQ(got.error, c.error);
    // Rows with an empty cause expect a default error code, which is also what a successful
    // handshake returns.
    EXPECT_EQ(got.cause, c.cause);
    EXPECT_EQ(gw.received(), c.sent);
  }
  // A program's client reports the faults in its own words.
  EXPECT_EQ(make_error_code(E::refused).message(), "socks5: connect refused by the proxy");
}

// The proxy check's client hands the bare socket on after its handshake, and a gateway connection
// is relayed: either way what follows the reply reaches the next reader whole.
TEST(SocksClient, WhatFollowsTheReplyReachesTheNextReader) {
  namespace s5 = orv::tanglet::socks5;
  Runner runner;
  const std::string request = str({5, 1, 0, 1, 1, 1, 1, 1, 0, 1});
  struct Case {
    std::string what;
    s5::ClientStyle style;
    std::optional<s5::Credentials> credentials;
    std::string greeting;
    // A bare reader never sees what the connection holds in its buffer, so in this style the
    // handshake may not read a byte beyond the reply.
    bool bare;  // read from the socket itself rather than through the connection
  } cases[] = {
      {"program style, the bare socket", s5::ProgramStyle, s5::Credentials{"", ""}, str({5, 2, 0, 2}), true},
      {"gateway style, its connection", s5::GatewayStyle(5), std::nullopt, str({5, 1, 0}), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gateway gw(runner, "127.0.6.6");
    // The reply and the first bytes of the relay arrive in one segment.
    gw.play({{c.greeting.size(), str({5, 0})}, {request.size(), str({5, 0, 0, 1, 2, 2, 2, 2, 0, 2}) + "BANNER"}});
    auto first = runner.run([](int port, Case c) -> asio::awaitable<std::string> {
      asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
      co_await socket.async_connect({asio::ip::make_address("127.0.6.6"), static_cast<std::uint16_t>(port)},
                                    asio::use_awaitable);
      orv::tanglet::net::BufferedConn conn(std::move(socket));
      const auto target = s5::IPAddr(asio::ip::make_address("1.1.1.1"), 1);
      auto bound = co_await s5::ClientHandshake(c.style, conn, target, 1, c.credentials);
      std::string got(6, '\0');
      // Every failure is returned as the text itself, so the comparison with BANNER prints the
      // reason instead of throwing out of the coroutine.
      if (!bound) {
        got = "failed: " + bound.error().text;
      } else if (c.bare && conn.buffer().size() > 0) {
        // These bytes would be lost to a reader of the socket. Checking before the read names the
        // fault at once, where the read below would wait for bytes that had already been taken.
        got = "read ahead of a bare socket";
      } else {
        boost::system::error_code ec;
        if (c.bare)
          std::tie(ec, std::ignore) = co_await asio::async_read(conn.socket(), asio::buffer(got), asio::as_tuple(asio::use_awaitable));
        else
          ec = co_await orv::tanglet::net::ReadFull(conn, asio::buffer(got));
        if (ec) got = "read: " + ec.message();
      }
      conn.Close();
      co_return got;
    }(gw.port(), c));
    EXPECT_EQ(first, "BANNER");
    EXPECT_EQ(gw.received(), c.greeting + request);
  }
}

// A gateway connection reads the answers ahead into the handshake's own buffer: however the reply
// is cut into segments, the bound address comes out whole and what follows it is read next.
TEST(SocksClient, GatewayRepliesInAnyPiecesReadAheadWithoutLoss) {
  namespace s5 = orv::tanglet::socks5;
  Runner runner;
  // The name starts at index 5, after the four head bytes and its length 7. So substr(0, 5) ends
  // right behind the length byte, and substr(0, 6) of the ipv4 reply leaves two of its four
  // address bytes for the next piece.
  const std::string name = str({5, 0, 0, 3, 7}) + "gw.test" + str({0x1f, 0x90});
  const std::string ipv4 = str({5, 0, 0, 1, 9, 8, 7, 6, 0, 80});
  struct Case {
    std::string what;
    std::vector<std::string> pieces;  // the method reply, then the reply to the request in pieces
    std::string bound;
  } cases[] = {
      {"name, one segment with what follows", {str({5, 0}), name + "BANNER"}, "gw.test:8080"},
      {"name, cut inside the head", {str({5, 0}), name.substr(0, 2), name.substr(2) + "BANNER"}, "gw.test:8080"},
      {"name, cut after its length byte", {str({5, 0}), name.substr(0, 5), name.substr(5) + "BANNER"}, "gw.test:8080"},
      {"ipv4, cut inside the address", {str({5, 0}), ipv4.substr(0, 6), ipv4.substr(6), "BANNER"}, "9.8.7.6:80"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The test thread plays the gateway on the far end with blocking calls, while the client runs
    // on the loop. Each end has its own strand, so neither holds the other up.
    auto pair = orv::tanglet::net::Pipe(asio::make_strand(runner.ioc), asio::make_strand(runner.ioc));
    ASSERT_TRUE(pair);
    auto [conn, far] = *pair;
    // The client is started on its connection's own executor and left running. Waiting for it here
    // would hang, because this thread has yet to send the answers it needs.
    auto done = asio::co_spawn(
        conn->get_executor(),
        [](std::shared_ptr<orv::tanglet::net::PipeConn> conn) -> asio::awaitable<std::string> {
          const auto target = s5::IPAddr(asio::ip::make_address("1.1.1.1"), 1);
          auto bound = co_await s5::ClientHandshake(s5::GatewayStyle(5), *conn, target, 1, std::nullopt);
          if (!bound) co_return "failed: " + bound.error().text;
          std::string first(6, '\0');
          if (auto ec = co_await orv::tanglet::net::ReadFull(*conn, asio::buffer(first))) co_return "read: " + ec.message();
          co_return s5::String(*bound) + " " + first;
        }(conn),
        asio::use_future);
    // The two sides go in step: the method reply is written only after the three-byte greeting,
    // and the pieces only after the whole ten-byte request has been read.
    std::string greeting(3, '\0');
    asio::read(far->socket(), asio::buffer(greeting));
    asio::write(far->socket(), asio::buffer(c.pieces[0]));
    std::string request(10, '\0');
    asio::read(far->socket(), asio::buffer(request));
    for (std::size_t i = 1; i < c.pieces.size(); ++i) {
      asio::write(far->socket(), asio::buffer(c.pieces[i]));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // so that the pieces arrive apart
    }
    // Getting the result also waits for the coroutine to end, so closing conn further down cannot
    // cut into its reads.
    EXPECT_EQ(done.get(), c.bound + " BANNER");
    EXPECT_EQ(greeting, str({5, 1, 0}));
    EXPECT_EQ(request, str({5, 1, 0, 1, 1, 1, 1, 1, 0, 1}));
    conn->Close();
  }
}

TEST(HttpAdapter, ConnectRequestAndAnswers) {
  Runner runner;
  // The client must accept a head that ends in two bare line feeds and still leave SSH-2 unread.
  // The exit address comes from the C-LocalIp header and stays empty without it. For 407 and 404 a
  // body is added to the error text; for 502 the status line alone is the text.
  struct Case {
    std::string what;
    std::string user, pass;
    std::string answer;
    std::string error, actualIp, first;
  } cases[] = {
      {"200 with exit address and banner", "user", "pass", "HTTP/1.1 200 OK\r\nC-LocalIp: 5.6.7.8:1234\r\n\r\nBANNER", "",
       "5.6.7.8:1234", "BANNER"},
      {"200 with bare line feeds, no exit address", "", "", "HTTP/1.1 200 Connection established\n\nSSH-2", "", "", "SSH-2"},
      {"407 with body", "", "", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\nneed",
       "HTTP need auth msg=need", "", ""},
      {"407 empty", "", "", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n", "HTTP need auth", "", ""},
      {"405", "", "", "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n", "CONNECT method not allowed by proxy", "", ""},
      {"401", "", "", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", "auth fail status=401 Unauthorized", "", ""},
      {"403 empty", "", "", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", "can not connect remote err code=403", "", ""},
      {"404 with body", "", "", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", "can not connect remote err code=404,msg=nope",
       "", ""},
      {"502", "", "", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 3\r\n\r\nbad", "502 Bad Gateway", "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Gateway gw(runner, "127.0.6.5");
    gw.play({{0, c.answer}});
    // The length of first is 0 in the failing rows, so nothing is read after the dial there.
    auto d = dial(runner, out::NewHttp({{}, "http", "127.0.6.5", gw.port(), c.user, c.pass}), target("example.com", "", "443"),
                  c.first.size());
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.actualIp, c.actualIp);
    EXPECT_EQ(d.firstBytes, c.first);
    std::string sent = gw.received();
    // rfind from position 0 matches only at the very start, so this checks that the request begins
    // with these two lines in this order.
    EXPECT_EQ(sent.rfind("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n", 0), 0u) << sent;
    // The two headers go together: both are expected when the row has a user name, which here
    // always comes with a password, and neither is expected otherwise.
    bool credentials = !c.user.empty();
    EXPECT_EQ(sent.find("Proxy-Authorization: Basic dXNlcjpwYXNz\r\n") != std::string::npos, credentials) << sent;
    EXPECT_EQ(sent.find("Proxy-Connection: Keep-Alive\r\n") != std::string::npos, credentials) << sent;
  }
}

TEST(HttpAdapter, UserNameWithoutPasswordSendsNoCredentials) {
  Runner runner;
  Gateway gw(runner, "127.0.6.6");
  gw.play({{0, "HTTP/1.1 200 OK\r\n\r\n"}});
  auto d = dial(runner, out::NewHttp({{}, "http", "127.0.6.6", gw.port(), "user", ""}), target("", "1.2.3.4", "80"));
  EXPECT_EQ(d.error, "");
  // Here the HTTP adapter parts from the SOCKS one, which offers its login method for a user name
  // alone.
  EXPECT_EQ(gw.received().find("Proxy-Authorization"), std::string::npos);
}

TEST(Dialer, FailuresCarryTheGatewayAndTheCause) {
  Runner runner;
  // A port nobody listens on: bind one, then let it go.
  asio::ip::tcp::acceptor probe(runner.ioc, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.6.7"), 0));
  // The number has to be read before the close, since a closed acceptor has no local endpoint.
  int port = probe.local_endpoint().port();
  probe.close();
  auto d = dial(runner, out::NewSocks5({{}, "socks5", "127.0.6.7", port}), target("a", "", "1"));
  std::string prefix = "127.0.6.7:" + std::to_string(port) + " connect error: ";
  // Only the start is compared, as what follows it is the dialer's own account of the cause.
  EXPECT_EQ(d.error.rfind(prefix, 0), 0u) << d.error;

  // An empty text stands for a successful dial, so each comparison with a message also proves that
  // the dial failed.
  auto failure = [&](std::string network, std::string address) {
    auto r = runner.run([](std::string n, std::string a) -> asio::awaitable<std::string> {
      auto s = co_await orv::tanglet::dialer::DialContext(n, a);
      co_return s ? "" : s.error().text;
    }(network, address));
    return r;
  };
  EXPECT_EQ(failure("tcp", "127.0.6.7:" + std::to_string(port)),
            "dial tcp 127.0.6.7:" + std::to_string(port) + ": Connection refused");
  // The network word is judged as well as the address: "ip" fails with a well-formed address,
  // "tcp" with an IPv6 literal, and "tcp6" even for localhost.
  EXPECT_EQ(failure("ip", "127.0.6.7:1"), "network invalid");
  EXPECT_EQ(failure("tcp", "[::1]:1"), "ip version error");
  EXPECT_EQ(failure("tcp6", "localhost:1"), "ipv6 disabled");
  EXPECT_NE(failure("tcp", "no-port"), "");
}

TEST(Resolver, LiteralsNeedNoLookupAndNamesResolveToIPv4) {
  Runner runner;
  auto lookup = [&](std::string host) {
    return runner.run([](std::string h) -> asio::awaitable<orv::tanglet::net::Result<std::vector<asio::ip::address_v4>>> {
      co_return co_await orv::tanglet::resolver::LookupIPv4(h);
    }(host));
  };
  auto literal = lookup("127.0.6.8");
  ASSERT_TRUE(literal);
  EXPECT_EQ(*literal, std::vector{asio::ip::make_address_v4("127.0.6.8")});
  auto local = lookup("localhost");
  ASSERT_TRUE(local) << local.error().text;
  // The address is searched for and not compared with the whole list, because what else localhost
  // resolves to depends on the machine.
  EXPECT_NE(std::find(local->begin(), local->end(), asio::ip::make_address_v4("127.0.0.1")), local->end());
  // The ending .invalid is reserved for names that do not exist, so this lookup is bound to fail.
  EXPECT_FALSE(lookup("no-such-host.invalid"));
}

// An answer is sent from the C library's thread while its waiter may already have ended with it:
// the loop that waited goes right after each answer, and no lookup may touch anything of it later
// (the sanitizers see a channel ended after its io_context).
TEST(Resolver, AnAnswerOutlivesNothingOfTheLoopThatWaited) {
  for (int round = 0; round < 400; ++round) {
    // A fresh runner per round is destroyed at the end of that round, right after the answer. Only
    // so does each lookup get its chance to touch a loop that is gone; one runner for all rounds
    // would test nothing of this.
    Runner runner;
    // Even rounds look up a known name and odd ones a missing name, so that both the answer and
    // the failure are sent as the loop ends.
    const bool known = round % 2 == 0;
    auto found = runner.run([](bool known) -> asio::awaitable<bool> {
      auto answer = co_await orv::tanglet::resolver::LookupIPv4(known ? "localhost" : "no-such-host.invalid");
      co_return bool(answer);
    }(known));
    ASSERT_EQ(found, known);
  }
}

// The dialer and the web client look names up through one resolver; each keeps its own words for
// a failure: the dialer's text for the local client, the web client's error code.
TEST(Resolver, DialerAndWebClientShareOneLookup) {
  Runner runner;
  using Answer = boost::system::result<std::vector<asio::ip::address_v4>>;
  auto plain = [&](std::string host) {
    return runner.run([](std::string h) -> asio::awaitable<Answer> {
      co_return co_await orv::tanglet::net::LookupIPv4(h);
    }(host));
  };
  auto dialer = [&](std::string host) {
    return runner.run([](std::string h) -> asio::awaitable<orv::tanglet::net::Result<std::vector<asio::ip::address_v4>>> {
      co_return co_await orv::tanglet::resolver::LookupIPv4(h);
    }(host));
  };
  auto local = plain("localhost");
  ASSERT_TRUE(local) << local.error().message();
  auto viaDialer = dialer("localhost");
  ASSERT_TRUE(viaDialer);
  EXPECT_EQ(*local, *viaDialer);

  auto missing = plain("no-such-host.invalid");
  ASSERT_FALSE(missing);
  auto missingViaDialer = dialer("no-such-host.invalid");
  ASSERT_FALSE(missingViaDialer);
  // The dialer wraps the resolver's error code unchanged, whatever text it puts beside it.
  EXPECT_EQ(missingViaDialer.error().cause, missing.error());
  // Which failure comes back depends on the machine's resolver: it may report an error, or an
  // answer without a usable address. Both are accepted, each with its own text.
  if (missing.error() == orv::tanglet::net::LookupError::no_address)
    EXPECT_EQ(missingViaDialer.error().text, "couldn't find ip");
  else
    EXPECT_EQ(missingViaDialer.error().text, "lookup no-such-host.invalid: " + missing.error().message());
}

TEST(HttpAdapter, NonAsciiNamesGoOutInTheirAsciiForm) {
  Runner runner;
  Gateway gw(runner, "127.0.6.9");
  gw.play({{0, "HTTP/1.1 200 OK\r\n\r\n"}});
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // c of "cher" would become part of \xbc.
  auto d = dial(runner, out::NewHttp({{}, "http", "127.0.6.9", gw.port()}), target("b\xc3\xbc" "cher.example", "", "443"));
  EXPECT_EQ(d.error, "");
  // The converted name has to stand in both the request line and the Host header.
  EXPECT_EQ(gw.received().rfind("CONNECT xn--bcher-kva.example:443 HTTP/1.1\r\nHost: xn--bcher-kva.example:443\r\n", 0), 0u);
}
