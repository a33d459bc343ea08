#pragma once
// Moving one HTTP message at a time between the client connection and a pipe end, with the body
// streamed through a fixed buffer: no body is ever held whole, and no size limit applies to it.
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;
using ResponseParser = boost::beast::http::response_parser<boost::beast::http::buffer_body>;

struct SendOutcome {
  boost::system::error_code ec;
  bool bodyRead = false;  // the client's request body was read to its end
};

// Writes the request held by the parser (header already read from client) to the pipe, then its
// body as it arrives from the client, in the framing it arrived with.
boost::asio::awaitable<SendOutcome> SendRequest(net::PipeConn& pipe, net::BufferedConn& client, RequestParser& request);

// Reads the answer's head from the pipe, skipping interim 1xx answers other than 101; lines that
// end with a bare LF are accepted. The body is left for WriteResponse.
boost::asio::awaitable<net::Result<std::unique_ptr<ResponseParser>>> ReadResponseHead(net::PipeConn& pipe, bool headRequest);

// Writes the answer's head as it now stands, then streams its body from the pipe to the client.
// A failure on either side is reported in ec.
struct WriteOutcome {
  boost::system::error_code ec;
  bool headWritten = false;  // the client has part of this answer: no other answer may follow
};
boost::asio::awaitable<WriteOutcome> WriteResponse(net::BufferedConn& client, net::PipeConn& pipe, ResponseParser& response);

}  // namespace orv::tanglet::http
