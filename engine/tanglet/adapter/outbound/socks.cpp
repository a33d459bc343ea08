/*
 * Opens a tunnel through a SOCKS gateway, with one class serving versions 5 and 8. StreamConn
 * turns the metadata's target into a SOCKS address and runs the CONNECT handshake on the
 * connection it is given. The bound address from the gateway's answer goes into the metadata as
 * text. On an error the gateway is left open for the caller to close.
 */
#include "tanglet/adapter/outbound/base.h"
#include "tanglet/adapter/outbound/outbound.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/transport/socks5/socks5.h"
#include "tanglet/transport/socks8/socks8.h"

namespace orv::tanglet::outbound {
namespace {

// The metadata's target as a SOCKS address; a name is at most 255 bytes here.
socks5::Addr targetOf(const constant::Metadata& m) {
  // A port that does not parse is sent as 0 instead of failing the call.
  std::uint16_t port = net::ParsePort(m.DstPort).value_or(0);
  if (m.AddrType() == socks5::AtypDomainName) return socks5::DomainAddr(m.Host, port);
  // Needs DstIP to be set for every target that is not a domain name.
  return socks5::IPAddr(*m.DstIP, port);
}

class Socks final : public Base {
 public:
  Socks(std::uint8_t version, const Socks5Option& o)
      : Base(o.Name, net::JoinHostPort(o.Server, std::to_string(o.Port)), o.Basic.Interface, constant::AdapterType::Socks5,
             o.UDP, o.Basic.RoutingMark),
        version_(version), user_(o.UserName), pass_(o.Password) {}

  boost::asio::awaitable<net::Result<std::shared_ptr<constant::Conn>>> StreamConn(std::shared_ptr<net::BufferedConn> gateway,
                                                                                  constant::Metadata& metadata) override {
    std::optional<socks5::Credentials> credentials;
    // An empty password is still offered as long as there is a user name.
    if (!user_.empty()) credentials = socks5::Credentials{user_, pass_};
    // A name too long for its one length byte cannot be asked for.
    if (metadata.Host.size() > 255) co_return socks5::Error(socks5::ErrAddressNotSupported);
    auto target = targetOf(metadata);
    // The version byte selects the handshake's style and is all that separates the two kinds here.
    auto bound = co_await socks5::ClientHandshake(socks5::GatewayStyle(version_), *gateway, target, socks5::CmdConnect, credentials);
    if (!bound) co_return bound.error();
    metadata.ActualIp = socks5::String(*bound);
    co_return std::make_shared<constant::Conn>(gateway, name_);
  }

 private:
  std::uint8_t version_;
  std::string user_;
  std::string pass_;
};

}  // namespace

std::shared_ptr<constant::ProxyAdapter> NewSocks5(const Socks5Option& option) {
  return std::make_shared<Socks>(socks5::Version, option);
}

// This adapter also reports the type Socks5, which the shared constructor fixes.
std::shared_ptr<constant::ProxyAdapter> NewSocks8(const Socks8Option& option) {
  return std::make_shared<Socks>(socks8::Version, option);
}

}  // namespace orv::tanglet::outbound
