/*
 * Tells a shortage from other accept failures and spaces out the retries, each Wait sleeping for
 * the pause that Next returns.
 */
#include "tanglet/common/net/accept.h"

#include <algorithm>
#include <cerrno>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orv::tanglet::net {
namespace asio = boost::asio;

bool IsResourceShortage(const boost::system::error_code& ec) {
  // no_descriptors is the limit of the process; the system-wide one, ENFILE, is compared as a
  // system code.
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == boost::system::error_code(ENFILE, boost::system::system_category());
}

std::chrono::milliseconds AcceptBackoff::Next() {
  auto now = pause_;
  // Runs 5, 10, 20 and so on to 640 ms; the next doubling, 1280, is cut to 1000.
  pause_ = std::min(pause_ * 2, kMost);
  return now;
}

asio::awaitable<void> AcceptBackoff::Wait(asio::any_io_executor executor) {
  asio::steady_timer timer(executor, Next());
  co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace orv::tanglet::net
