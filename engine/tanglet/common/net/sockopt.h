#pragma once
#include <chrono>

#include <boost/asio/ip/tcp.hpp>

namespace orv::tanglet::net {

// Switches TCP keep-alive on; a non-zero period also sets the idle time and the probe interval.
void SetKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds period = std::chrono::seconds{0});

// Raises the soft limit of open files to the hard limit, so that a busy listener does not run out
// of descriptors long before the system would. Called once at start-up; returns the new limit.
long RaiseOpenFileLimit();

}  // namespace orv::tanglet::net
