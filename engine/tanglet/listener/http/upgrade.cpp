/*
 * Sends an upgrade request in origin form through a freshly dialled pipe and lets the answer
 * decide what follows: a raw relay after 101, an ordinary response otherwise. The client
 * connection serves no further request in either case. A failed dial or an unreadable answer
 * closes it with no status written.
 */
#include "tanglet/listener/http/upgrade.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "tanglet/common/net/Relay.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/listener/http/message.h"

namespace orv::tanglet::http {
namespace bh = boost::beast::http;

boost::asio::awaitable<void> ServeUpgrade(Client& client, net::BufferedConn& conn, RequestParser& request) {
  auto& req = request.get();
  // Not RemoveHopByHop: Connection and Upgrade have to reach the server, or it would not see that
  // a switch is wanted.
  RemoveProxyFields(req);
  auto target = ParseTarget(req.target());
  std::string host(req[bh::field::host]);
  host = NormaliseHost(host.empty() ? target.host : host);
  req.set(bh::field::host, host);
  req.target(target.path);
  req.version(11);

  // The dial address needs a port: "a" becomes "a:80", while "a:81" stays as it is.
  std::string address = net::SplitHostPort(host) ? host : host + ":80";
  auto pipe = co_await client.Dial("tcp", address);
  if (!pipe) {
    conn.Close();
    co_return;
  }
  auto& up = **pipe;
  co_await SendRequest(up, conn, request);
  // Read even when the write failed: the engine core may have refused and closed first.
  auto answer = co_await ReadResponseHead(up, false);
  if (answer) {
    auto& rp = **answer;
    RemoveProxyFields(rp.get());
    if (rp.get().result_int() == 101) {
      // The head only; whatever follows it is the upgraded protocol, relayed raw.
      bh::response<bh::empty_body> head{rp.get().base()};
      // The serializer refers to head and the write refers to the serializer, so both must live
      // until the co_await ends.
      bh::response_serializer<bh::empty_body> hs{head};
      auto [ec, n] = co_await bh::async_write_header(conn.socket(), hs, boost::asio::as_tuple(boost::asio::use_awaitable));
      if (!ec) co_await net::Relay(conn, up);
    } else {
      co_await WriteResponse(conn, up, rp);
    }
  }
  up.Close();
  conn.Close();
}

}  // namespace orv::tanglet::http
