/*
 * Holds the settings that upstream adapters share and opens a connection in two stages: a TCP dial
 * to the gateway, then the derived class's StreamConn over that same connection.
 */
#include "tanglet/adapter/outbound/base.h"

#include <nlohmann/json.hpp>

#include "tanglet/common/net/sockopt.h"
#include "tanglet/component/dialer/dialer.h"

namespace orv::tanglet::outbound {

Base::Base(std::string name, std::string addr, std::string iface, constant::AdapterType tp, bool udp, int rmark)
    : name_(std::move(name)), addr_(std::move(addr)), iface_(std::move(iface)), tp_(tp), udp_(udp), rmark_(rmark) {}

std::string Base::MarshalJSON() const {
  nlohmann::ordered_json j;
  j["type"] = constant::AdapterTypeName(tp_);
  return j.dump();
}

boost::asio::awaitable<net::Result<std::shared_ptr<constant::Conn>>> Base::DialContext(constant::Metadata& metadata) {
  auto socket = co_await dialer::DialContext("tcp", addr_);
  if (!socket) co_return net::Fail(addr_ + " connect error: " + socket.error().text, socket.error().cause);
  net::SetKeepAlive(*socket, std::chrono::seconds{30});
  auto gateway = std::make_shared<net::BufferedConn>(std::move(*socket));
  // StreamConn gets a copy of the pointer, so gateway is still valid below and a failed handshake
  // can be closed at once, whoever else holds it.
  auto conn = co_await StreamConn(gateway, metadata);
  if (!conn) gateway->Close();
  co_return conn;
}

}  // namespace orv::tanglet::outbound
