#pragma once
// SOCKS handlers of the mixed listener: run the handshake on a sniffed connection and queue at
// most one record. They return once the record is queued or the connection is given up.
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/constant/ConnContext.h"

namespace orv::tanglet::socks {

boost::asio::awaitable<void> HandleSocks4(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue);
// The SOCKS family with version byte 5, 6 or 8; every version records kind 5.
boost::asio::awaitable<void> HandleSocks(std::uint8_t version, std::shared_ptr<net::BufferedConn> conn,
                                         std::shared_ptr<constant::ConnQueue> queue);
boost::asio::awaitable<void> HandleSocks5(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue);
boost::asio::awaitable<void> HandleSocks6(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue);
boost::asio::awaitable<void> HandleSocks8(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue);

}  // namespace orv::tanglet::socks
