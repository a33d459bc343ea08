#include "tanglet/adapter/inbound/inbound.h"

#include "tanglet/common/net/addr.h"
#include "tanglet/context/ConnContext.h"

namespace orv::tanglet::inbound {
namespace {

std::string trimTrailingDots(std::string host) {
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

std::string portText(std::uint8_t hi, std::uint8_t lo) { return std::to_string((hi << 8) | lo); }

void setTarget(constant::Metadata& m, const socks5::Addr& a) {
  if (a.empty()) return;
  switch (a[0]) {
    case socks5::AtypIPv4: {
      boost::asio::ip::address_v4::bytes_type b;
      std::copy_n(a.begin() + 1, 4, b.begin());
      m.DstIP = boost::asio::ip::address_v4(b);
      m.DstPort = portText(a[5], a[6]);
      break;
    }
    case socks5::AtypDomainName: {
      std::size_t len = a[1];
      m.Host = trimTrailingDots(std::string(a.begin() + 2, a.begin() + 2 + len));
      m.DstPort = portText(a[2 + len], a[3 + len]);
      break;
    }
    case socks5::AtypIPv6: {
      boost::asio::ip::address_v6::bytes_type b;
      std::copy_n(a.begin() + 1, 16, b.begin());
      m.DstIP = boost::asio::ip::address_v6(b);
      m.DstPort = portText(a[17], a[18]);
      break;
    }
    default: break;
  }
}

void setEnds(constant::Metadata& m, const net::Conn& conn) {
  if (auto remote = net::SplitHostPort(conn.RemoteAddr())) {
    m.SrcIP = net::ParseIP(remote->first);
    m.SrcPort = remote->second;
  }
  if (auto local = net::SplitHostPort(conn.LocalAddr())) {
    m.LocIP = net::ParseIP(local->first);
    m.LocPort = local->second;
  }
}

std::shared_ptr<constant::Metadata> make(constant::Type kind) {
  auto m = std::make_shared<constant::Metadata>();
  m->NetWork = constant::NetWork::TCP;
  m->Type = kind;
  return m;
}

}  // namespace

std::shared_ptr<constant::ConnContext> NewSocket(const socks5::Addr& target, std::shared_ptr<net::Conn> conn,
                                                 constant::Type kind) {
  auto m = make(kind);
  setTarget(*m, target);
  setEnds(*m, *conn);
  return std::make_shared<context::ConnContext>(std::move(m), std::move(conn));
}

std::shared_ptr<constant::ConnContext> NewHTTPS(std::string_view requestTarget, std::shared_ptr<net::Conn> conn) {
  auto m = make(constant::Type::HTTPCONNECT);
  std::string host, port = "80";
  if (auto split = net::SplitHostPort(requestTarget)) {
    host = split->first;
    port = split->second;
  } else {
    host = std::string(requestTarget);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  }
  m->Host = trimTrailingDots(host);
  m->DstIP = net::ParseIP(m->Host);
  m->DstPort = port;
  setEnds(*m, *conn);
  return std::make_shared<context::ConnContext>(std::move(m), std::move(conn));
}

std::shared_ptr<constant::ConnContext> NewHTTP(const socks5::Addr& target, const net::Conn& source,
                                               std::shared_ptr<net::Conn> pipeEnd) {
  auto m = make(constant::Type::HTTP);
  setTarget(*m, target);
  setEnds(*m, source);
  return std::make_shared<context::ConnContext>(std::move(m), std::move(pipeEnd));
}

}  // namespace orv::tanglet::inbound
