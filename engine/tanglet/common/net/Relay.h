#pragma once
#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/Conn.h"

namespace orv::tanglet::net {

// Copies both ways between the client connection and a pipe end until either direction ends;
// the end of one direction ends the other. Neither connection is closed here.
boost::asio::awaitable<void> Relay(Conn& client, Conn& pipe);

}  // namespace orv::tanglet::net
