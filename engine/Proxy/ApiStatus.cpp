/*
 * Answers a status request with a fixed success text and the current ProxyServer gateway.
 */
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> GetServerStatus(Runtime& rt, const http::Request&) {
  const std::string gateway = rt.gateways.snapshot().ProxyServer;
  co_return lib::JsonReturn(0, "Started successfully", gateway);
}

}  // namespace orv::proxy
