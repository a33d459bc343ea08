#pragma once
#include <boost/asio/awaitable.hpp>

#include "tanglet/listener/http/client.h"

namespace orv::tanglet::http {

// A request asking for a protocol upgrade: forwarded once through a pipe of its own; after a
// 101 answer the client connection and the pipe are relayed raw. Both are closed at the end.
boost::asio::awaitable<void> ServeUpgrade(Client& client, net::BufferedConn& conn, RequestParser& request);

}  // namespace orv::tanglet::http
