#pragma once
// Reads an HTTP message head (start line and header fields) from a buffered stream, accepting
// lines that end with a bare LF as well as CRLF: the engine core's refusal text ends its lines
// with LF alone, and it must reach the local client as the 401 it is. The head comes back with
// CRLF line ends for a strict parser; body bytes read past it stay in the stream's buffer.
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::net {

inline constexpr std::size_t MaxHeadSize = 64 * 1024;

// The length of the head (blank line included) at the start of data, or 0 while incomplete.
std::size_t HeadLength(std::string_view data);

// The head with every line ending turned into CRLF.
std::string NormaliseHead(std::string_view head);

template <class Socket>
boost::asio::awaitable<Result<std::string>> ReadHead(StreamConn<Socket>& conn) {
  for (;;) {
    auto& buf = conn.buffer();
    std::string_view data(static_cast<const char*>(buf.data().data()), buf.size());
    if (std::size_t n = HeadLength(data)) {
      std::string head = NormaliseHead(data.substr(0, n));
      buf.consume(n);
      co_return head;
    }
    if (data.size() >= MaxHeadSize) co_return Fail("http: header too large");
    if (auto ec = co_await conn.Fill()) co_return Fail(ec);
  }
}

}  // namespace orv::tanglet::net
