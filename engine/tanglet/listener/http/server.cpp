#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <fmt/format.h>

#include "lib/log.h"
#include "tanglet/adapter/inbound/inbound.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/head.h"
#include "tanglet/listener/http/client.h"
#include "tanglet/listener/http/http.h"
#include "tanglet/listener/http/message.h"
#include "tanglet/listener/http/upgrade.h"
#include "tanglet/params/ValueContext.h"

namespace orv::tanglet::http {
namespace asio = boost::asio;
namespace bh = boost::beast::http;

namespace {

// The CONNECT answer, written by hand: its fields and their order are fixed.
std::string connectAnswer(unsigned version, const params::ValueContext& values) {
  return fmt::format("HTTP/{}.{} 200 Connection established\r\nC-LocalIp: {}\r\nContent-Length: 0\r\n\r\n", version / 10,
                     version % 10, values.ChooseIp);
}

}  // namespace

asio::awaitable<void> HandleConn(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue,
                                 asio::any_io_executor pipeExecutor) {
  Client client(conn, queue, std::move(pipeExecutor));
  for (;;) {
    RequestParser request;
    request.header_limit(static_cast<std::uint32_t>(net::MaxHeadSize));
    request.body_limit(boost::none);
    auto [ec, n] = co_await bh::async_read_header(conn->socket(), conn->buffer(), request,
                                                  asio::as_tuple(asio::use_awaitable));
    if (ec) break;
    auto& req = request.get();
    bool keepAlive = ProxyKeepAlive(req);

    params::ValueContext values;
    values.SetRemoteIP(conn->RemoteAddr());
    values.SetLocalIP(conn->LocalAddr());

    if (req.method() == bh::verb::connect) {
      auto answer = connectAnswer(req.version(), values);
      auto [wec, w] = co_await conn->Write(asio::buffer(answer));
      if (wec) break;
      // Bytes the client sent behind its request stay in the connection's buffer for the relay.
      orv::log::debug("HTTP Connect {}:{} -> {}", values.RemoteIp, values.RemotePort, std::string_view(req.target()));
      if (!co_await constant::Send(*queue, inbound::NewHTTPS(req.target(), conn))) conn->Close();
      co_return;
    }

    if (WantsUpgrade(req)) {
      co_await ServeUpgrade(client, *conn, request);
      co_return;
    }

    auto target = ParseTarget(req.target());
    std::string host(req[bh::field::host]);
    RemoveHopByHop(req);
    // The Host field, when present, names the host the request goes to.
    host = NormaliseHost(host.empty() ? target.host : host);
    if (request.chunked()) req.chunked(true);  // the body keeps the framing it arrived with
    req.set(bh::field::host, host);
    req.target(target.path);
    unsigned clientVersion = req.version();
    req.version(11);

    Client::Exchange exchange;
    if (!target.scheme.empty() && !host.empty()) {
      if (target.scheme == "http") {
        std::string address = net::SplitHostPort(host) ? host : host + ":80";
        exchange = co_await client.RoundTrip(address, request, keepAlive, clientVersion);
      }
    }
    if (!exchange.answered) {
      // An origin-form target is not a proxy request (400); a request that found no upstream
      // answer gets 502. A body not read to its end leaves the connection unusable.
      unsigned status = target.scheme.empty() || host.empty() ? 400 : 502;
      bool canContinue = keepAlive && request.is_done();
      if (co_await WriteStatus(*conn, clientVersion, status, canContinue) || !canContinue) break;
      continue;
    }
    if (!exchange.reusable) break;
  }
  client.CloseIdle();
  conn->Close();
}

}  // namespace orv::tanglet::http
