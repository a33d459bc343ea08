#pragma once
// The UDP socket towards the client's report port (127.0.0.1), on which batch binds are reported.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

namespace orv::proxy {

class UdpReporter {
 public:
  // Connects to 127.0.0.1:port; a port outside 1..65535 is an invalid argument.
  boost::system::error_code Connect(boost::asio::io_context& io, std::int64_t port);
  // Sends one report; nothing before Connect succeeded. A full socket buffer drops the report
  // rather than hold up an engine thread.
  void Send(std::string_view report);

 private:
  std::mutex mutex_;  // the socket is used from the interface's threads
  std::unique_ptr<boost::asio::ip::udp::socket> socket_;
};

}  // namespace orv::proxy
