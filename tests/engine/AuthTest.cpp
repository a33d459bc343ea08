// Batch authentication: one call per region group in the order SG, DE, US (sessions of other
// regions are not sent), one call with an empty region for the unlimited plan, and the answers
// written back into the sessions by session id.
#include <list>
#include <map>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Proxy/Auth.h"

namespace {

namespace asio = boost::asio;
using asio::awaitable;
using asio::ip::tcp;

// Completions yield a tuple whose first element is the error code instead of throwing, so a closed
// socket or acceptor ends the loops below with a plain co_return.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// One call as the fake gateway decoded it. The port is not read from the frame: it is that of the
// listener which accepted the connection, so a case can tell 6100 from 6102.
struct Seen {
  std::string method;
  std::string region;
  bool isLimit = false;
  std::vector<std::string> sns;
  int port = 0;
};

// Prefixes the text with its length as four big-endian bytes: 300 bytes give 00 00 01 2C, and an
// empty text gives four zero bytes.
std::string part(const std::string& t) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(t.size() >> shift));
  return out + t;
}

// Answers every SessionBatchAuth with one element per listed session: code 1, or -2 for Sn "refuse".
awaitable<void> serveOne(tcp::socket socket, std::vector<Seen>& seen, int port) {
  for (;;) {
    std::uint8_t head[16];
    auto [e1, n1] = co_await asio::async_read(socket, asio::buffer(head), kTuple);
    if (e1) co_return;
    // The last four bytes of the 16-byte header are the big-endian body length; bytes 4 to 11 are
    // needed again for the reply.
    const std::uint32_t length = (head[12] << 24) | (head[13] << 16) | (head[14] << 8) | head[15];
    std::string body(length, '\0');
    auto [e2, n2] = co_await asio::async_read(socket, asio::buffer(body), kTuple);
    if (e2) co_return;
    // The position lives in the mutable lambda, so each call returns the next length-prefixed
    // piece and moves on by 4 + n bytes.
    auto take = [&body, at = std::size_t{0}]() mutable {
      const std::uint32_t n = (std::uint8_t(body[at]) << 24) | (std::uint8_t(body[at + 1]) << 16) |
                              (std::uint8_t(body[at + 2]) << 8) | std::uint8_t(body[at + 3]);
      std::string t = body.substr(at + 4, n);
      at += 4 + n;
      return t;
    };
    // Initializers of separate declarators run left to right, so the pieces are taken in wire
    // order. Passing the same calls as function arguments would lose that guarantee.
    std::string path = take(), method = take(), meta = take(), payload = take();
    const auto arg = nlohmann::json::from_msgpack(payload);
    Seen s{method, arg["ServerRegion"], arg["IsLimit"], {}, port};
    nlohmann::json reply = nlohmann::json::array();
    for (const auto& session : arg["List"]) {
      s.sns.push_back(session["Sn"]);
      reply.push_back({{"SessionId", session["SessionId"]}, {"Code", session["Sn"] == "refuse" ? -2 : 1}});
    }
    // Recorded before the answer is written, so the call is already listed when the client
    // resumes.
    seen.push_back(std::move(s));
    const auto bytes = nlohmann::json::to_msgpack(reply);
    const std::string answerBody = part(path) + part(method) + part("") + part(std::string(bytes.begin(), bytes.end()));
    // The reply header is these four bytes, the request's bytes 4 to 11 echoed back, and the
    // length that part() writes: 4 + 8 + 4 = 16. The brace list keeps the zero byte, at which a
    // string literal would end.
    std::string frame = {0x08, 0x00, static_cast<char>(0x80), 0x30};
    frame.append(head + 4, head + 12);
    frame += part(answerBody);
    co_await asio::async_write(socket, asio::buffer(frame), kTuple);
  }
}

awaitable<void> gateway(tcp::acceptor& acceptor, std::vector<Seen>& seen, int port) {
  for (;;) {
    auto [ec, socket] = co_await acceptor.async_accept(kTuple);
    if (ec) co_return;
    // Each connection gets its own coroutine, so an open one does not keep the next from being
    // accepted.
    asio::co_spawn(acceptor.get_executor(), serveOne(std::move(socket), seen, port), asio::detached);
  }
}

orv::proxy::Session session(const char* sn, const char* region) {
  orv::proxy::Session s;
  s.Sn = sn;
  s.SessionId = std::string("id-") + sn;
  s.ServerRegion = region;
  return s;
}

// The gateways and the client share one io_context that runs only on the test's thread, so seen
// needs no lock.
class BatchAuth : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case its own loopback address: ctest runs the cases side by side on the same ports.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    host = "127.77.3." + std::to_string(9 + std::string_view("OUA").find(name[0]));
    for (int port : {6100, 6102}) {
      // The gateway coroutine keeps a reference to its acceptor while suspended; a std::list does
      // not move the first one when the second is added.
      acceptors.emplace_back(io, tcp::endpoint(asio::ip::make_address(host), port));
      asio::co_spawn(io, gateway(acceptors.back(), seen, port), asio::detached);
    }
    gateways.SetDebugAddress(host + ":6000");
    gateways.SetProxyServer("unused", 6000);
    for (const char* region : {"DE", "US", "SG"}) gateways.SetProxyServerRegion("unused", 6000, region);
    gateways.SetUnlimitServer(host);
    auth.SetRpcX(io.get_executor(), "__rpc_error__");
  }

  // The gateways wait in accept without end, so the stop is what lets run_for return early; the
  // ten seconds only bound a call that hangs. The sessions are captured by reference and hold the
  // answers afterwards.
  void run(std::vector<orv::proxy::Session>& sessions, bool unlimited) {
    asio::co_spawn(io, [&]() -> awaitable<void> {
      co_await auth.refreshApiUserSn(sessions, unlimited);
      io.stop();
    }, asio::detached);
    io.run_for(std::chrono::seconds(10));
  }

  std::string host;
  asio::io_context io;
  std::list<tcp::acceptor> acceptors;
  std::vector<Seen> seen;
  orv::lib::Printer out;
  const orv::proxy::Account account{"alice", "pw"};
  // The printer and the account must stay declared above the members that are built from them,
  // since members are initialized in declaration order.
  orv::proxy::GatewayTable gateways{out};
  orv::proxy::Auth auth{account, gateways, out};
};

TEST_F(BatchAuth, OneCallPerRegionGroupInOrder) {
  std::vector<orv::proxy::Session> sessions = {session("a", "US"), session("b", "SG"), session("c", "FR"),
                                               session("refuse", "SG"), session("d", "DE")};
  // FR belongs to no group, so this text and the zero code checked below show that an unsent
  // session is not written to.
  sessions[2].BindStatus = "as the caller left it";
  run(sessions, false);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].region, "SG");
  // Within a group the sessions keep the caller's order, although the groups themselves do not
  // follow it.
  EXPECT_EQ(seen[0].sns, (std::vector<std::string>{"b", "refuse"}));
  EXPECT_EQ(seen[1].region, "DE");
  EXPECT_EQ(seen[2].region, "US");
  for (const auto& s : seen) {
    EXPECT_EQ(s.method, "SessionBatchAuth");
    EXPECT_EQ(s.port, 6100);
    EXPECT_FALSE(s.isLimit);
  }
  EXPECT_EQ(sessions[0].ReturnCode, 1);
  EXPECT_EQ(sessions[0].BindStatus, "success");
  EXPECT_EQ(sessions[0].ReturnSession, "alice---a--id-a----0--AUTH");
  EXPECT_EQ(sessions[3].ReturnCode, -2);
  EXPECT_EQ(sessions[3].BindMessage, "not find this user");
  EXPECT_EQ(sessions[2].ReturnCode, 0);
  EXPECT_EQ(sessions[2].BindStatus, "as the caller left it");
  EXPECT_EQ(sessions[2].ReturnSession, "");
}

TEST_F(BatchAuth, UnlimitedPlanIsOneCallWithAnEmptyRegion) {
  std::vector<orv::proxy::Session> sessions = {session("a", "US"), session("b", "FR")};
  run(sessions, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].region, "");
  EXPECT_TRUE(seen[0].isLimit);
  EXPECT_EQ(seen[0].port, 6102);
  // The FR session is sent here too, because this plan does not split the list by region.
  EXPECT_EQ(seen[0].sns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(sessions[1].ReturnCode, 1);
}

TEST_F(BatchAuth, AFailedCallMarksItsGroup) {
  for (auto& a : acceptors) a.close();  // nothing listens: every attempt fails
  std::vector<orv::proxy::Session> sessions = {session("a", "SG"), session("b", "US")};
  run(sessions, false);
  // Both sessions are marked, so the failure of the SG call does not keep the US group from
  // getting its own result.
  for (const auto& s : sessions) {
    EXPECT_EQ(s.ReturnCode, 0);
    EXPECT_EQ(s.BindStatus, "auth error");
    EXPECT_NE(s.BindMessage.find("Connection refused"), std::string::npos) << s.BindMessage;
  }
}

}  // namespace
