// Test-only stand-in for the engine core: opens one mixed listener, takes every connection record
// from its queue and relays it, either straight to the record's target or through the upstream
// adapter named on the command line. Each record is described on standard output, so tests can
// check what the listener recorded and what the adapter wrote back.
//
//   tanglet_harness --listen HOST:PORT [--upstream direct|http|socks5|socks8]
//                   [--server HOST --port N --user U --password P] [--refuse TEXT]
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "tanglet/adapter/outbound/outbound.h"
#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/sockopt.h"
#include "tanglet/component/dialer/dialer.h"
#include "tanglet/constant/ConnContext.h"
#include "tanglet/listener/mixed/mixed.h"

namespace asio = boost::asio;
namespace tg = orv::tanglet;

namespace {

// Keyed by the option's name without its dashes. Reading through [] gives an empty string for an
// option that was not passed.
std::map<std::string, std::string> options;
std::mutex outMutex;

// Coroutines on several threads report here, so the lock keeps lines whole; endl flushes, so a
// test reading a pipe sees each line at once.
void say(const std::string& line) {
  std::lock_guard lock(outMutex);
  std::cout << line << std::endl;
}

// The engine core's refusal: bare LF line ends, no length header.
std::string refusal(const std::string& message) {
  return "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\nWWW-Authenticate: Basic realm=\"mere_quill\"\n\n" +
         message;
}

asio::awaitable<void> pump(tg::net::Conn& from, tg::net::Conn& to) {
  std::vector<char> buf(64 * 1024);
  for (;;) {
    auto [ec, n] = co_await from.Read(asio::buffer(buf));
    if (ec) {
      // The end of input closes only the writing side of the other connection: a client that has
      // finished sending can still receive its answer through the opposite pump. Any other error
      // closes it fully.
      if (ec == asio::error::eof) to.CloseWrite();
      else to.Close();
      co_return;
    }
    auto [wec, w] = co_await to.Write(asio::buffer(buf.data(), n));
    if (wec) {
      from.Close();
      co_return;
    }
  }
}

asio::awaitable<tg::net::Result<std::shared_ptr<tg::net::Conn>>> dial(tg::constant::Metadata& m) {
  const std::string kind = options["upstream"];
  if (kind == "direct") {
    auto socket = co_await tg::dialer::DialContext("tcp", m.RemoteAddress());
    if (!socket) co_return socket.error();
    // The bare socket is wrapped so that both ways of dialling give the same connection type.
    co_return std::make_shared<tg::net::BufferedConn>(std::move(*socket));
  }
  std::shared_ptr<tg::constant::ProxyAdapter> adapter;
  // Every upstream but "direct" needs a numeric --port; stoi throws on an empty text.
  int port = std::stoi(options["port"]);
  if (kind == "http") {
    adapter = tg::outbound::NewHttp({{}, "http", options["server"], port, options["user"], options["password"]});
  } else {
    tg::outbound::Socks5Option o{{}, "socks5", options["server"], port, options["user"], options["password"]};
    // Any name other than direct, http and socks5 ends up as socks8.
    adapter = kind == "socks5" ? tg::outbound::NewSocks5(o) : tg::outbound::NewSocks8(o);
  }
  auto conn = co_await adapter->DialContext(m);
  if (!conn) co_return conn.error();
  co_return std::shared_ptr<tg::net::Conn>(*conn);
}

asio::awaitable<void> serve(std::shared_ptr<tg::constant::ConnContext> record) {
  auto local = record->Conn();
  auto m = record->Metadata();
  // With --refuse nothing is dialled and no record line is printed.
  if (options.count("refuse")) {
    co_await local->Write(asio::buffer(refusal("errorMsg: " + options["refuse"])));
    // The refusal carries no length, so closing the connection is what marks its end.
    local->Close();
    co_return;
  }
  auto upstream = co_await dial(*m);
  // Printed after the dial, so that what the adapter wrote into the metadata shows up, and also
  // when the dial failed.
  say("record type=" + tg::constant::TypeName(m->Type) + " host=" + m->Host + " dstip=" + tg::net::IPText(m->DstIP) +
      " dstport=" + m->DstPort + " locport=" + m->LocPort + " src=" + tg::net::IPText(m->SrcIP) + " actual=" + m->ActualIp +
      (upstream ? "" : " error=" + upstream.error().text));
  if (!upstream) {
    co_await local->Write(asio::buffer(refusal("dialErr: " + upstream.error().text)));
    local->Close();
    co_return;
  }
  using namespace asio::experimental::awaitable_operators;
  auto& up = **upstream;
  // Waits for both directions. The pumps return on errors instead of throwing, so one ending does
  // not cancel the other.
  co_await (pump(*local, up) && pump(up, *local));
  up.Close();
  local->Close();
}

asio::awaitable<void> consume(std::shared_ptr<tg::constant::ConnQueue> queue) {
  for (;;) {
    auto [ec, record] = co_await queue->async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    // Fetched in a statement of its own: the order of evaluating arguments is not fixed, so inside
    // the call below the record might already have been moved from.
    auto executor = record->Conn()->get_executor();
    // Detached, so the next record is taken without waiting for this connection to end.
    asio::co_spawn(executor, serve(std::move(record)), asio::detached);
  }
}

}  // namespace

int main(int argc, char** argv) {
  options["upstream"] = "direct";
  // Arguments are read in pairs: "--upstream http" sets options["upstream"] to "http", replacing
  // the default. A last option without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key.rfind("--", 0) == 0) options[key.substr(2)] = argv[i + 1];
  }
  tg::net::RaiseOpenFileLimit();
  asio::io_context ioc;
  auto queue = std::make_shared<tg::constant::ConnQueue>(ioc.get_executor(), tg::constant::ConnQueueCapacity);
  auto listener = tg::mixed::New(ioc.get_executor(), options["listen"], queue);
  if (!listener) {
    std::cerr << listener.error().text << std::endl;
    return 1;
  }
  asio::co_spawn(ioc, consume(queue), asio::detached);
  say("listening " + (*listener)->Addr());
  std::vector<std::thread> threads;
  // Three threads run the one context, so connections can be served in parallel.
  for (int i = 0; i < 3; ++i) threads.emplace_back([&] { ioc.run(); });
  for (auto& t : threads) t.join();
}
