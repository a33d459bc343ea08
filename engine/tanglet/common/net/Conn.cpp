#include "tanglet/common/net/Conn.h"

namespace orv::tanglet::net {

boost::asio::awaitable<boost::system::error_code> ReadFull(Conn& conn, boost::asio::mutable_buffer buffer) {
  while (buffer.size() > 0) {
    auto [ec, n] = co_await conn.Read(buffer);
    if (ec) co_return ec;
    buffer += n;
  }
  co_return boost::system::error_code{};
}

}  // namespace orv::tanglet::net
