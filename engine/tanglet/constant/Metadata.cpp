/*
 * Turns a connection's record into text: enum names, the target address and a JSON object. A host
 * name takes precedence over the destination IP wherever the target is written or its address type
 * chosen.
 */
#include "tanglet/constant/Metadata.h"

#include <nlohmann/json.hpp>

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::constant {

std::string NetWorkName(enum NetWork n) { return n == NetWork::TCP ? "tcp" : "udp"; }

std::string TypeName(enum Type t) {
  switch (t) {
    case Type::HTTP: return "HTTP";
    case Type::HTTPCONNECT: return "HTTP Connect";
    case Type::SOCKS4: return "Socks4";
    case Type::SOCKS5: return "Socks5";
    case Type::REDIR: return "Redir";
    case Type::TPROXY: return "TProxy";
  }
  // Reached by values outside the enumerators, such as 0 or 1, since Type starts at 2.
  return "Unknown";
}

std::string DNSModeName(enum DNSMode m) {
  switch (m) {
    case DNSMode::Normal: return "normal";
    case DNSMode::FakeIP: return "fake-ip";
    case DNSMode::Mapping: return "redir-host";
  }
  return "unknown";
}

std::string Metadata::RemoteAddress() const {
  // Host "example.com" with DstPort "443" gives "example.com:443", even when DstIP is set.
  return net::JoinHostPort(Host.empty() ? net::IPText(DstIP) : Host, DstPort);
}

std::uint8_t Metadata::AddrType() const {
  // With neither a host nor an IP the answer is still the name type.
  if (!Host.empty() || !DstIP) return 3;
  return net::IsIPv4(*DstIP) ? 1 : 4;
}

std::string Metadata::String() const { return Host.empty() ? net::IPText(DstIP) : Host; }

std::string Metadata::MarshalJSON() const {
  // The ordered variant keeps the keys in the order they are set below.
  nlohmann::ordered_json j;
  j["network"] = NetWorkName(NetWork);
  j["type"] = TypeName(Type);
  j["sourceIP"] = net::IPText(SrcIP);
  j["destinationIP"] = net::IPText(DstIP);
  j["sourcePort"] = SrcPort;
  j["localIP"] = net::IPText(LocIP);
  j["localPort"] = LocPort;
  j["actualIp"] = ActualIp;
  j["destinationPort"] = DstPort;
  j["host"] = Host;
  j["dnsMode"] = DNSModeName(DNSMode);
  j["processPath"] = ProcessPath;
  j["specialProxy"] = SpecialProxy;
  return j.dump();
}

}  // namespace orv::tanglet::constant
