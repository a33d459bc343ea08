#pragma once
// What is known about one proxied connection: the inbound kind, the target, the two ends of the
// local connection, and the exit address the upstream reported.
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace orv::tanglet::constant {

using IP = std::optional<boost::asio::ip::address>;

enum class NetWork : int { TCP = 0, UDP = 1 };

enum class Type : int { HTTP = 2, HTTPCONNECT = 3, SOCKS4 = 4, SOCKS5 = 5, REDIR = 6, TPROXY = 7 };

enum class DNSMode : int { Normal = 0, FakeIP = 1, Mapping = 2 };

std::string NetWorkName(NetWork n);
std::string TypeName(Type t);
std::string DNSModeName(DNSMode m);

struct Metadata {
  constant::NetWork NetWork = constant::NetWork::TCP;
  constant::Type Type = constant::Type::HTTP;
  IP SrcIP;
  IP DstIP;
  std::string SrcPort;
  IP LocIP;
  std::string LocPort;
  std::string ActualIp;
  std::string DstPort;
  std::string Host;
  constant::DNSMode DNSMode = constant::DNSMode::Normal;
  std::string ProcessPath;
  std::string SpecialProxy;

  // The target as host:port (a host holding ":" in square brackets).
  std::string RemoteAddress() const;
  // The SOCKS address type to ask an upstream for: 3 (name), 1 (IPv4) or 4 (IPv6).
  std::uint8_t AddrType() const;
  // The target host text.
  std::string String() const;
  // The record as a JSON object, for log lines.
  std::string MarshalJSON() const;
};

}  // namespace orv::tanglet::constant
