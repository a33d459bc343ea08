#include "tanglet/common/net/Relay.h"

#include <array>

#include <boost/asio/experimental/awaitable_operators.hpp>

namespace orv::tanglet::net {
namespace {

constexpr std::size_t RelayBufferSize = 32 * 1024;

boost::asio::awaitable<void> copy(Conn& to, Conn& from) {
  auto buffer = std::make_unique<std::array<char, RelayBufferSize>>();
  for (;;) {
    auto [rec, n] = co_await from.Read(boost::asio::buffer(*buffer));
    if (rec) co_return;
    auto [wec, w] = co_await to.Write(boost::asio::buffer(buffer->data(), n));
    if (wec) co_return;
  }
}

}  // namespace

boost::asio::awaitable<void> Relay(Conn& client, Conn& pipe) {
  using namespace boost::asio::experimental::awaitable_operators;
  // Whichever copy ends first cancels the other's pending read or write.
  co_await (copy(pipe, client) || copy(client, pipe));
}

}  // namespace orv::tanglet::net
