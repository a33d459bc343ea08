/*
 * Turns accepted sockets into HTTP conversations. serve accepts in a loop and spawns a detached
 * connection coroutine per socket; that coroutine reads a message, has answer produce the reply,
 * writes it and goes round again while the connection is kept alive. The connections share one
 * Router by const reference and read it without a lock, so routes and guard must be in place
 * before serving starts.
 */
#include "lib/http/Server.h"

#include <exception>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "lib/log.h"
#include "tanglet/common/net/accept.h"

namespace orv::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;

namespace {

// An awaited operation hands back its error code in a tuple instead of throwing, so the loops
// below can sort failures by kind.
constexpr auto kUseTuple = asio::as_tuple(asio::use_awaitable);

Answer notFound() { return {404, "text/plain", "404 page not found"}; }

// The result points into the message's header fields, so the message must outlive it. A target of
// "/a?x=1#f" gives path "/a" and the query field x=1; without "?" the whole target is the path.
Request makeRequest(const bhttp::request<bhttp::string_body>& message, const asio::ip::address& peer) {
  Request r;
  r.method = message.method();
  r.peer = peer;
  r.headers = &message.base();
  std::string_view target = message.target();
  std::size_t q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) {
    std::string_view query = target.substr(q + 1);
    r.query = parseUrlEncoded(query.substr(0, query.find('#')));
  }
  return r;
}

// The route is looked up first, so an unknown one gets 404 without the guard being asked.
asio::awaitable<Answer> answer(const Router& router, const bhttp::request<bhttp::string_body>& message,
                               const asio::ip::address& peer) {
  Request request = makeRequest(message, peer);
  const Handler* handler = router.find(request.method, request.path);
  if (handler == nullptr) co_return notFound();
  if (router.guard())
    if (auto refusal = router.guard()(request)) co_return std::move(*refusal);
  // Parsed after the guard has agreed, so a refused request costs no body parsing and a guard sees
  // an empty form.
  if (request.method == verb::post) request.form = parseFormBody(request.header("Content-Type"), message.body());
  try {
    co_return co_await (*handler)(request);
  } catch (const std::exception& e) {
    log::line("handler of {} failed: {}", request.path, e.what());
  } catch (...) {
    log::line("handler of {} failed", request.path);
  }
  // Reached after either catch; the empty content type means that no such header is sent.
  co_return Answer{500, {}, {}};
}

asio::awaitable<void> connection(tcp::socket socket, const Router& router, Limits limits) {
  boost::system::error_code ec;
  // This fails when the peer has already gone, and then there is nobody to serve.
  const auto peer = socket.remote_endpoint(ec).address();
  if (ec) co_return;
  beast::tcp_stream stream(std::move(socket));
  // Lives across requests because one read may already take in the start of the next request.
  beast::flat_buffer buffer(limits.headerBytes + limits.bodyBytes);
  for (;;) {
    // A parser takes a single message, so every turn needs a fresh one.
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(limits.bodyBytes);
    stream.expires_after(limits.readTimeout);
    auto [readError, readBytes] = co_await bhttp::async_read(stream, buffer, parser, kUseTuple);
    if (readError) {
      // An oversized request gets 413 or 431; other read errors, among them a timeout or the
      // peer's close, end the connection without an answer.
      if (readError == bhttp::error::body_limit || readError == bhttp::error::header_limit) {
        bhttp::response<bhttp::string_body> refusal{readError == bhttp::error::body_limit
                                                        ? bhttp::status::payload_too_large
                                                        : bhttp::status::request_header_fields_too_large,
                                                    11};
        // The rest of the refused request is still unread, so no further request could be found on
        // this connection.
        refusal.keep_alive(false);
        refusal.prepare_payload();
        stream.expires_after(limits.readTimeout);
        co_await bhttp::async_write(stream, refusal, kUseTuple);
      }
      break;
    }
    const auto& message = parser.get();
    Answer a = co_await answer(router, message, peer);

    bhttp::response<bhttp::string_body> response{static_cast<bhttp::status>(a.status), message.version()};
    if (!a.contentType.empty()) response.set(bhttp::field::content_type, a.contentType);
    response.body() = std::move(a.body);
    response.keep_alive(message.keep_alive());
    response.prepare_payload();
    // The handler may have outlasted the deadline set for the read; without a new one the write
    // could time out at once.
    stream.expires_after(limits.readTimeout);
    auto [writeError, written] = co_await bhttp::async_write(stream, response, kUseTuple);
    if (writeError || !response.keep_alive()) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace

// The view points into the message, and field names match without regard to case.
std::string_view Request::header(std::string_view name) const {
  if (headers == nullptr) return {};
  auto it = headers->find(name);
  return it == headers->end() ? std::string_view{} : std::string_view(it->value());
}

bool Request::hasHeader(std::string_view name) const { return headers != nullptr && headers->find(name) != headers->end(); }

void Router::add(verb method, std::string path, Handler handler) {
  routes_.insert_or_assign({method, std::move(path)}, std::move(handler));
}

// Method and path must match exactly. The pointer stays good while other routes are added, since
// map nodes do not move.
const Handler* Router::find(verb method, std::string_view path) const {
  auto it = routes_.find(std::pair{method, std::string(path)});
  return it == routes_.end() ? nullptr : &it->second;
}

asio::awaitable<boost::system::error_code> serve(tcp::acceptor& acceptor, const Router& router, Limits limits) {
  auto executor = co_await asio::this_coro::executor;
  tanglet::net::AcceptBackoff backoff;
  for (;;) {
    // With a strand of its own, a connection's reads, writes and timeouts never run at the same
    // time, even when several threads drive the executor.
    auto strand = asio::make_strand(executor);
    auto [ec, socket] = co_await acceptor.async_accept(strand, kUseTuple);
    // A client that gave up before its connection was taken is no failure of serving.
    if (ec == asio::error::connection_aborted) continue;
    if (ec) {
      if (!tanglet::net::IsResourceShortage(ec)) co_return ec;
      // Out of descriptors or memory for a moment: wait instead of giving up the interface.
      log::line("accept failed: {}", ec.message());
      co_await backoff.Wait(executor);
      continue;
    }
    backoff.Succeeded();
    asio::co_spawn(strand, connection(std::move(socket), router, limits), asio::detached);
  }
}

}  // namespace orv::http
