#pragma once
// What every upstream adapter shares: its name, the gateway address and kind, and the dial
// that opens the gateway connection before the adapter's own handshake.
#include <memory>
#include <string>

#include "tanglet/constant/ProxyAdapter.h"

namespace orv::tanglet::outbound {

class Base : public constant::ProxyAdapter {
 public:
  Base(std::string name, std::string addr, std::string iface, constant::AdapterType tp, bool udp, int rmark);

  std::string Addr() const override { return addr_; }
  std::string Name() const override { return name_; }
  constant::AdapterType Type() const override { return tp_; }
  bool SupportUDP() const override { return udp_; }
  std::string MarshalJSON() const override;

  // Connects to the gateway (failures: the address, " connect error: " and the cause), switches
  // keep-alive on with a 30-s period and runs StreamConn, closing the connection when it fails.
  boost::asio::awaitable<net::Result<std::shared_ptr<constant::Conn>>> DialContext(constant::Metadata& metadata) override;

 protected:
  std::string name_;
  std::string addr_;
  std::string iface_;
  constant::AdapterType tp_;
  bool udp_;
  int rmark_;
};

}  // namespace orv::tanglet::outbound
