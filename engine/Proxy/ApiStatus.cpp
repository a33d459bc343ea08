#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> GetServerStatus(Runtime& rt, const http::Request&) {
  std::string gateway;
  {
    std::lock_guard lock(rt.auth.mutex);
    gateway = rt.auth.ProxyServer;
  }
  co_return lib::JsonReturn(0, "Started successfully", gateway);
}

}  // namespace orv::proxy
