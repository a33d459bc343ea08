/*
 * Keeps the current gateway addresses behind one mutex. Setters format "host:port" and store it
 * under the lock, and readers work on a copy, so choosing an address needs no lock. A debug
 * address is only remembered when set and takes effect in later calls that set the default or a
 * regional gateway.
 */
#include "Proxy/GatewayTable.h"

#include <fmt/format.h>

namespace orv::proxy {

void GatewayTable::SetDebugAddress(std::string address) {
  std::lock_guard lock(mutex_);
  debugAddress_ = std::move(address);
}

void GatewayTable::SetProxyServer(std::string_view host, int port) {
  std::lock_guard lock(mutex_);
  gateways_.ProxyServer = debugAddress_.empty() ? fmt::format("{}:{}", host, port) : debugAddress_;
}

void GatewayTable::SetProxyServerRegion(std::string_view host, int port, std::string_view region) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    auto& g = gateways_;
    const std::string address = fmt::format("{}:{}", host, port);
    if (region == "DE") g.EUProxyServer = address;
    else if (region == "US") g.NAProxyServer = address;
    else if (region == "SG") g.ASProxyServer = address;
    // Runs after the region's own assignment so that the debug address wins for all three regions.
    if (!debugAddress_.empty()) g.EUProxyServer = g.NAProxyServer = g.ASProxyServer = debugAddress_;
    line = fmt::format("Auth= ProxyServer:{} NAProxyServer:{} ASProxyServer:{} EUProxyServer:{} UnlimitProxyServer:{}",
                       g.ProxyServer, g.NAProxyServer, g.ASProxyServer, g.EUProxyServer, g.UnlimitProxyServer);
  }
  // Printed after the lock is released, so slow output does not hold up readers.
  out_.print(std::move(line));
}

void GatewayTable::SetUnlimitServer(std::string_view host) {
  std::lock_guard lock(mutex_);
  gateways_.UnlimitProxyServer = fmt::format("{}:{}", host, kUnlimitPort);
}

Gateways GatewayTable::snapshot() const {
  std::lock_guard lock(mutex_);
  return gateways_;
}

bool GatewayTable::noDefault() const {
  std::lock_guard lock(mutex_);
  return gateways_.ProxyServer.empty();
}

// snapshot takes the mutex itself, which is not recursive, so it must not be held here.
std::string GatewayTable::GetFlowProxyServer(std::string_view region) const {
  return flowDataAddress(snapshot(), region);
}

}  // namespace orv::proxy
