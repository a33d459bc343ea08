/*
 * Fills a buffer over as many partial reads as it takes, or stops at the first error.
 */
#include "tanglet/common/net/Conn.h"

namespace orv::tanglet::net {

boost::asio::awaitable<boost::system::error_code> ReadFull(Conn& conn, boost::asio::mutable_buffer buffer,
                                                           Reading reading) {
  while (buffer.size() > 0) {
    auto [ec, n] = reading == Reading::ahead ? co_await conn.ReadAhead(buffer) : co_await conn.Read(buffer);
    if (ec) co_return ec;
    // Drops the filled front, so the next read lands behind it.
    buffer += n;
  }
  co_return boost::system::error_code{};
}

}  // namespace orv::tanglet::net
