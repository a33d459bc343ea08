// Reopening, closing and starting the local proxy ports. They answer at once; the port work
// itself belongs to the listener table.
#include "Proxy/Api.h"
#include "Proxy/User.h"
#include "lib/lib.h"
#include "lib/log.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> ResetProxyPort(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(0, "OK", "reset finished");
}

boost::asio::awaitable<http::Answer> CloseProxy(Runtime& rt, const http::Request&) {
  log::line("Close->");
  rt.relayEnabled = false;
  co_return lib::JsonReturn(0, "OK", "close done");
}

boost::asio::awaitable<http::Answer> StartProxy(Runtime& rt, const http::Request&) {
  log::line("Start ..");
  co_await LoadUserInfoAsync(rt);
  rt.relayEnabled = true;
  co_return lib::JsonReturn(0, "OK", "start ..");
}

}  // namespace orv::proxy
