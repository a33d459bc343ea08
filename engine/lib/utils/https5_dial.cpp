// The web client's default way to connect: IPv4 only, names looked up off the I/O threads.

#include <algorithm>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/utils/https5.h"
#include "tanglet/common/net/lookup.h"

namespace orv::utils {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::address_v4;
using boost::system::error_code;
using boost::system::result;

// Gives the first socket that connects, or the error of the last address tried. It sets no time
// limit of its own and relies on being cancelled.
asio::awaitable<result<tcp::socket>> DialDirect(std::string host, std::uint16_t port) {
  std::vector<address_v4> addresses;
  error_code notLiteral;
  auto literal = asio::ip::make_address(host, notLiteral);
  if (!notLiteral) {
    if (!literal.is_v4()) co_return make_error_code(WebError::ip_version);
    addresses.push_back(literal.to_v4());
  } else {
    auto found = co_await tanglet::net::LookupIPv4(host);
    if (!found) co_return found.error();
    addresses = std::move(*found);
  }

  // Stays the result when the lookup succeeds with an empty list.
  error_code last = make_error_code(WebError::no_address);
  for (const auto& address : addresses) {
    // Each address gets a fresh socket, on the awaiting coroutine's executor as DialFunction
    // demands.
    tcp::socket socket(co_await asio::this_coro::executor);
    auto [ec] = co_await socket.async_connect({address, port}, asio::as_tuple(asio::use_awaitable));
    if (!ec) co_return std::move(socket);
    last = ec;
    // A cancelled connect means the caller has given up; trying the next address would delay the
    // prompt end it expects.
    if (ec == asio::error::operation_aborted) break;
  }
  co_return last;
}

}  // namespace orv::utils
