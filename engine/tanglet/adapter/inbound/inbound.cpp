/*
 * Turns a finished client handshake into a connection record. Fresh TCP metadata gets its target
 * from a SOCKS address or an HTTP request target, and its source and local ends from the client's
 * connection. It is then paired with the connection that will carry the data.
 */
#include "tanglet/adapter/inbound/inbound.h"

#include "tanglet/common/net/addr.h"
#include "tanglet/context/ConnContext.h"

namespace orv::tanglet::inbound {
namespace {

// "example.com." becomes "example.com"; a host made of dots alone ends up empty.
std::string trimTrailingDots(std::string host) {
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

// An unknown type sets no target; the handshakes only make well-formed addresses.
void setTarget(constant::Metadata& m, const socks5::Addr& a) {
  auto target = socks5::SplitAddr(a);
  if (!target) return;
  m.DstIP = target->ip;
  m.Host = trimTrailingDots(std::move(target->name));
  m.DstPort = std::to_string(target->port);
}

void setEnds(constant::Metadata& m, const net::Conn& conn) {
  // Each end is filled on its own: an address that does not split leaves its two fields as they
  // were created.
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
  // Must come before the return, which moves conn away.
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
    // Without a split-off port, "[::1]" becomes "::1", the form without brackets that ParseIP gets
    // below. The size test comes first because front() and back() need a non-empty string.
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
