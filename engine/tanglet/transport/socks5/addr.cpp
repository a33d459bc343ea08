/*
 * Builds, reads and takes apart SOCKS addresses held as bytes. Text goes through ParseAddr and
 * HostAddr to IPAddr or DomainAddr, while bytes from a connection go through ReadAddr, whose type
 * byte decides how much ReadAddrRest still has to fetch. SplitAddr is the reverse step, and String
 * turns its parts back into text.
 */
#include "tanglet/transport/socks5/addr.h"

#include <algorithm>

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::socks5 {
namespace {

// High byte first, as the wire has it: 443 goes out as 1, 187.
void appendPort(Addr& a, std::uint16_t port) {
  a.push_back(static_cast<std::uint8_t>(port >> 8));
  a.push_back(static_cast<std::uint8_t>(port & 0xff));
}

}  // namespace

net::Failure Error(std::uint8_t code) { return net::Fail("SOCKS error: " + std::to_string(code)); }

Addr IPAddr(const boost::asio::ip::address& ip, std::uint16_t port) {
  Addr a;
  a.reserve(1 + 16 + 2);
  if (net::IsIPv4(ip)) {
    auto v4 = ip.is_v4() ? ip.to_v4() : boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, ip.to_v6());
    auto b = v4.to_bytes();
    a.push_back(AtypIPv4);
    a.insert(a.end(), b.begin(), b.end());
  } else {
    auto b = ip.to_v6().to_bytes();
    a.push_back(AtypIPv6);
    a.insert(a.end(), b.begin(), b.end());
  }
  appendPort(a, port);
  return a;
}

Addr DomainAddr(std::string_view name, std::uint16_t port) {
  Addr a;
  a.reserve(2 + name.size() + 2);
  a.push_back(AtypDomainName);
  a.push_back(static_cast<std::uint8_t>(name.size()));
  a.insert(a.end(), name.begin(), name.end());
  appendPort(a, port);
  return a;
}

std::optional<Addr> ParseAddr(std::string_view hostport) {
  auto split = net::SplitHostPort(hostport);
  if (!split) return std::nullopt;
  auto port = net::ParsePort(split->second);
  if (!port) return std::nullopt;
  // An empty host, which HostAddr would refuse, becomes a type 3 address with a zero length byte;
  // with port 80 the bytes are 3, 0, 0, 80.
  if (split->first.empty()) return DomainAddr("", *port);
  return HostAddr(split->first, *port);
}

std::optional<Addr> HostAddr(std::string_view host, std::uint16_t port) {
  if (auto ip = net::ParseIP(host)) return IPAddr(*ip, port);
  // DomainAddr writes the length in one byte, so longer names have to stop here.
  if (host.empty() || host.size() > 255) return std::nullopt;
  return DomainAddr(host, port);
}

boost::asio::awaitable<net::Result<Addr>> ReadAddr(net::Conn& conn, std::span<std::uint8_t> buffer,
                                                   net::Reading reading) {
  if (buffer.size() < MaxAddrLen) co_return net::Fail("short buffer");
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data(), 1), reading)) co_return net::Fail(ec);
  co_return co_await ReadAddrRest(conn, buffer, reading);
}

boost::asio::awaitable<net::Result<Addr>> ReadAddrRest(net::Conn& conn, std::span<std::uint8_t> buffer,
                                                       net::Reading reading) {
  // Repeated for callers that read the type byte themselves; with MaxAddrLen bytes even a 255-byte
  // name, 259 in all, fits without a further check.
  if (buffer.size() < MaxAddrLen) co_return net::Fail("short buffer");
  std::size_t total = 0;
  switch (buffer[0]) {
    case AtypIPv4: total = 1 + 4 + 2; break;
    case AtypIPv6: total = 1 + 16 + 2; break;
    case AtypDomainName:
      if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data() + 1, 1), reading))
        co_return net::Fail(ec);
      total = 2 + buffer[1] + 2;
      break;
    default: co_return Error(ErrAddressNotSupported);
  }
  // Bytes already in the buffer: the type, and for a name its length too. An 11-byte name has a
  // total of 15, so 13 are left to read.
  std::size_t have = buffer[0] == AtypDomainName ? 2 : 1;
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data() + have, total - have), reading))
    co_return net::Fail(ec);
  co_return Addr(buffer.begin(), buffer.begin() + total);
}

std::optional<AddrParts> SplitAddr(const Addr& a) {
  if (a.empty()) return std::nullopt;
  AddrParts parts;
  std::size_t portAt = 0;
  switch (a[0]) {
    case AtypIPv4: {
      portAt = 1 + 4;
      if (a.size() < portAt + 2) return std::nullopt;
      boost::asio::ip::address_v4::bytes_type b;
      std::copy_n(a.begin() + 1, b.size(), b.begin());
      parts.ip = boost::asio::ip::address_v4(b);
      break;
    }
    case AtypDomainName:
      if (a.size() < 2) return std::nullopt;
      portAt = 2 + a[1];
      // The length byte is held against the real size before the name and port are read; bytes
      // past the port are ignored.
      if (a.size() < portAt + 2) return std::nullopt;
      parts.name.assign(a.begin() + 2, a.begin() + portAt);
      break;
    case AtypIPv6: {
      portAt = 1 + 16;
      if (a.size() < portAt + 2) return std::nullopt;
      boost::asio::ip::address_v6::bytes_type b;
      std::copy_n(a.begin() + 1, b.size(), b.begin());
      parts.ip = boost::asio::ip::address_v6(b);
      break;
    }
    default: return std::nullopt;
  }
  parts.port = static_cast<std::uint16_t>((a[portAt] << 8) | a[portAt + 1]);
  return parts;
}

std::string String(const Addr& a) {
  auto parts = SplitAddr(a);
  if (!parts) return "";
  return net::JoinHostPort(parts->ip ? net::IPText(parts->ip) : parts->name, std::to_string(parts->port));
}

}  // namespace orv::tanglet::socks5
