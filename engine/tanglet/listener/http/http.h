#pragma once
// The HTTP proxy side of the mixed listener: CONNECT tunnels and plain requests.
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/constant/ConnContext.h"

namespace orv::tanglet::http {

// Serves one client connection until it is closed or handed over. A CONNECT is answered at once
// and queued as a record of kind 3. Plain requests are forwarded through in-memory pipes whose
// other ends are queued as records of kind 2; pipeExecutor runs those ends.
boost::asio::awaitable<void> HandleConn(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue,
                                        boost::asio::any_io_executor pipeExecutor);

}  // namespace orv::tanglet::http
