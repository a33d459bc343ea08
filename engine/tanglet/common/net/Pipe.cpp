/*
 * Connects two local stream sockets, each bound to its own executor, and hands them back as shared
 * PipeConn objects.
 */
#include "tanglet/common/net/Pipe.h"

#include <boost/asio/local/connect_pair.hpp>

namespace orv::tanglet::net {

boost::system::result<std::pair<std::shared_ptr<PipeConn>, std::shared_ptr<PipeConn>>> Pipe(
    boost::asio::any_io_executor first, boost::asio::any_io_executor second) {
  boost::asio::local::stream_protocol::socket a(first), b(second);
  boost::system::error_code ec;
  boost::asio::local::connect_pair(a, b, ec);
  // Returning here destroys both sockets, which closes whatever was opened.
  if (ec) return ec;
  return std::pair{std::make_shared<PipeConn>(std::move(a)), std::make_shared<PipeConn>(std::move(b))};
}

}  // namespace orv::tanglet::net
