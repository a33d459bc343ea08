#pragma once
// The one way the upstream adapters reach a gateway: resolve its IPv4 addresses, pick one at
// random, connect. IPv6 is never resolved nor connected to.
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::dialer {

// network "tcp" or "tcp4" (IPv4), "tcp6" (fails: IPv6 is switched off); anything else fails with
// "network invalid". The socket is made on the calling coroutine's executor; the operating
// system's connect time-out applies.
boost::asio::awaitable<net::Result<boost::asio::ip::tcp::socket>> DialContext(std::string_view network,
                                                                              std::string_view address);

}  // namespace orv::tanglet::dialer
