/*
 * Sets socket and process limits through system calls, where a refused change leaves the old
 * setting in force.
 */
#include "tanglet/common/net/sockopt.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace orv::tanglet::net {

void SetKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds period) {
  boost::system::error_code ec;
  socket.set_option(boost::asio::socket_base::keep_alive(true), ec);
  // Without a positive period the system's own probe timing stays.
  if (period.count() <= 0 || ec) return;
  int secs = static_cast<int>(period.count());
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &secs, sizeof secs);
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &secs, sizeof secs);
}

long RaiseOpenFileLimit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return -1;
  if (lim.rlim_cur < lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    // lim takes the raised value only once the system accepts it, so a refusal returns the old
    // soft limit.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return static_cast<long>(lim.rlim_cur);
}

}  // namespace orv::tanglet::net
