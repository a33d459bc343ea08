#include "tanglet/listener/http/forward.h"

#include <array>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "tanglet/common/net/head.h"

namespace orv::tanglet::http {
namespace asio = boost::asio;
namespace bh = boost::beast::http;

namespace {

constexpr std::size_t BodyChunk = 32 * 1024;

auto asTuple() { return asio::as_tuple(asio::use_awaitable); }

struct BodyOutcome {
  boost::system::error_code ec;
  bool headWritten = false;
};

// The serializer's message is the parser's own, so each chunk read into the body buffer is the
// next chunk written out. Each chunk is what has arrived so far, so a body that comes in pieces
// (a stream of events, a slow download) reaches the other side as it comes. The head goes out at
// once when nothing of the body came with it; otherwise with the first chunk, in one write.
template <bool isRequest, class In, class Out>
asio::awaitable<BodyOutcome> relay(In& in, boost::beast::flat_buffer& inBuffer, bh::parser<isRequest, bh::buffer_body>& p,
                                   Out& out) {
  auto chunk = std::make_unique<std::array<char, BodyChunk>>();
  bh::serializer<isRequest, bh::buffer_body> sr{p.get()};
  if (inBuffer.size() == 0 && !p.is_done()) {
    if (auto [ec, n] = co_await bh::async_write_header(out, sr, asTuple()); ec) co_return BodyOutcome{ec, false};
  }
  // A body that runs until the sender closes may end in a reset rather than a clean end of
  // stream (a socket pair closed with our request still unread in it): what came before counts.
  const bool untilClose = !p.chunked() && !p.content_length();
  boost::system::error_code readError;
  do {
    auto& body = p.get().body();
    if (!p.is_done()) {
      body.data = chunk->data();
      body.size = chunk->size();
      auto [ec, n] = co_await bh::async_read_some(in, inBuffer, p, asTuple());
      if (ec == bh::error::need_buffer) ec = {};
      if (ec && untilClose && !isRequest) {
        boost::system::error_code eofError;
        p.put_eof(eofError);
        ec = eofError;
      }
      if (ec) readError = ec;
      body.size = chunk->size() - body.size;
      body.data = body.size ? chunk->data() : nullptr;  // an empty buffer would be sent as a chunk of its own
      body.more = !p.is_done();
      if (body.size == 0 && body.more) {
        // Nothing of the body yet (a chunk's size line, say), or the sender failed: an empty chunk
        // would end the body for the other side, so only the head goes out, if it has not.
        if (!sr.is_header_done())
          if (auto [wec, w] = co_await bh::async_write_header(out, sr, asTuple()); wec) co_return BodyOutcome{wec, false};
        if (readError) co_return BodyOutcome{readError, true};
        continue;
      }
    } else {
      body.data = nullptr;
      body.size = 0;
      body.more = false;
    }
    auto [ec, n] = co_await bh::async_write(out, sr, asTuple());
    if (ec == bh::error::need_buffer) ec = {};
    if (ec) co_return BodyOutcome{ec, sr.is_header_done()};
    if (readError) co_return BodyOutcome{readError, true};
  } while (!sr.is_done());
  co_return BodyOutcome{{}, true};
}

}  // namespace

asio::awaitable<SendOutcome> SendRequest(net::PipeConn& pipe, net::BufferedConn& client, RequestParser& request) {
  auto r = co_await relay(client.socket(), client.buffer(), request, pipe.socket());
  co_return SendOutcome{r.ec, request.is_done()};
}

asio::awaitable<net::Result<std::unique_ptr<ResponseParser>>> ReadResponseHead(net::PipeConn& pipe, bool headRequest) {
  for (;;) {
    auto head = co_await net::ReadHead(pipe);
    if (!head) co_return head.error();
    auto parser = std::make_unique<ResponseParser>();
    parser->body_limit(boost::none);
    parser->header_limit(static_cast<std::uint32_t>(net::MaxHeadSize));
    if (headRequest) parser->skip(true);
    boost::system::error_code ec;
    parser->put(asio::buffer(*head), ec);
    if (ec == bh::error::need_more) ec = {};
    if (ec || !parser->is_header_done()) co_return net::Fail("malformed HTTP response", ec);
    unsigned status = parser->get().result_int();
    if (status >= 100 && status < 200 && status != 101) continue;
    co_return std::move(parser);
  }
}

asio::awaitable<WriteOutcome> WriteResponse(net::BufferedConn& client, net::PipeConn& pipe, ResponseParser& response) {
  auto r = co_await relay(pipe.socket(), pipe.buffer(), response, client.socket());
  co_return WriteOutcome{r.ec, r.headWritten};
}

}  // namespace orv::tanglet::http
