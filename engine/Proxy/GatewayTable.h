#pragma once
// The gateway addresses ("host:port") the engine relays and authenticates through: set at start-up,
// refreshed from the service's region list and by unlimited-plan binds, read by every connection.
// Its lock is its own and is never held across a suspension or while taking another lock.
#include <mutex>
#include <string>
#include <string_view>

#include "Proxy/Gateways.h"
#include "lib/Printer.h"

namespace orv::proxy {

class GatewayTable {
 public:
  // The table's line for standard output goes through out, which outlives it.
  explicit GatewayTable(lib::Printer& out) : out_(out) {}

  // In debug mode every gateway address is this one ("ip:port"); set before the gateways.
  void SetDebugAddress(std::string address);
  void SetProxyServer(std::string_view host, int port);
  // "DE", "US" and "SG" set their region's gateway; prints the whole table.
  void SetProxyServerRegion(std::string_view host, int port, std::string_view region);
  // Files the unlimited plan's server as host:6002.
  void SetUnlimitServer(std::string_view host);

  // A copy of every address, taken under the lock.
  Gateways snapshot() const;
  // No default gateway address (yet): nothing can be relayed.
  bool noDefault() const;
  std::string GetFlowProxyServer(std::string_view region) const;

 private:
  lib::Printer& out_;
  mutable std::mutex mutex_;
  Gateways gateways_;         // guarded by mutex_
  std::string debugAddress_;  // guarded by mutex_
};

}  // namespace orv::proxy
