#pragma once
// In-memory connection pairs: the HTTP listener's client writes requests into one end, the
// engine core relays the other end to the upstream like any client connection.
#include <memory>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/system/result.hpp>

#include "tanglet/common/net/BufferedConn.h"

namespace orv::tanglet::net {

// Both ends of a new pair; each end is driven from its own executor.
boost::system::result<std::pair<std::shared_ptr<PipeConn>, std::shared_ptr<PipeConn>>> Pipe(
    boost::asio::any_io_executor first, boost::asio::any_io_executor second);

}  // namespace orv::tanglet::net
