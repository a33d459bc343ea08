/*
 * Connects a loopback UDP socket to the given port and sends reports through it. The new socket is
 * made and connected outside the lock and swapped in under it, so a failed Connect leaves an
 * earlier socket in use.
 */
#include "Proxy/UdpReporter.h"

#include <boost/asio/buffer.hpp>
#include <boost/system/errc.hpp>

namespace orv::proxy {
namespace asio = boost::asio;

boost::system::error_code UdpReporter::Connect(asio::io_context& io, std::int64_t port) {
  if (port <= 0 || port > 65535) return make_error_code(boost::system::errc::invalid_argument);
  auto socket = std::make_unique<asio::ip::udp::socket>(io);
  boost::system::error_code ec;
  socket->connect({asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)}, ec);
  if (ec) return ec;
  socket->non_blocking(true, ec);
  std::lock_guard lock(mutex_);
  socket_ = std::move(socket);
  return {};
}

void UdpReporter::Send(std::string_view report) {
  std::lock_guard lock(mutex_);
  if (!socket_) return;
  boost::system::error_code ec;
  socket_->send(asio::buffer(report), 0, ec);
}

}  // namespace orv::proxy
