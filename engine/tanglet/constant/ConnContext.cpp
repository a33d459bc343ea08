#include "tanglet/constant/ConnContext.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orv::tanglet::constant {

boost::asio::awaitable<bool> Send(ConnQueue& queue, std::shared_ptr<ConnContext> record) {
  // With room on the queue the record goes on it without a turn of the sender's loop.
  if (queue.try_send(boost::system::error_code{}, record)) co_return true;
  auto [ec] = co_await queue.async_send(boost::system::error_code{}, std::move(record),
                                        boost::asio::as_tuple(boost::asio::use_awaitable));
  co_return !ec;
}

}  // namespace orv::tanglet::constant
