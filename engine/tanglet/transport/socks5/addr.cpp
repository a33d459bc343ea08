#include "tanglet/transport/socks5/addr.h"

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::socks5 {

net::Failure Error(std::uint8_t code) { return net::Fail("SOCKS error: " + std::to_string(code)); }

std::optional<Addr> ParseAddr(std::string_view hostport) {
  auto split = net::SplitHostPort(hostport);
  if (!split) return std::nullopt;
  const auto& host = split->first;
  auto port = net::ParsePort(split->second);
  if (!port) return std::nullopt;

  Addr a;
  if (auto ip = net::ParseIP(host)) {
    if (net::IsIPv4(*ip)) {
      auto v4 = ip->is_v4() ? ip->to_v4() : boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, ip->to_v6());
      auto b = v4.to_bytes();
      a.push_back(AtypIPv4);
      a.insert(a.end(), b.begin(), b.end());
    } else {
      auto b = ip->to_v6().to_bytes();
      a.push_back(AtypIPv6);
      a.insert(a.end(), b.begin(), b.end());
    }
  } else {
    if (host.size() > 255) return std::nullopt;
    a.push_back(AtypDomainName);
    a.push_back(static_cast<std::uint8_t>(host.size()));
    a.insert(a.end(), host.begin(), host.end());
  }
  a.push_back(static_cast<std::uint8_t>(*port >> 8));
  a.push_back(static_cast<std::uint8_t>(*port & 0xff));
  return a;
}

boost::asio::awaitable<net::Result<Addr>> ReadAddr(net::Conn& conn, std::span<std::uint8_t> buffer) {
  if (buffer.size() < MaxAddrLen) co_return net::Fail("short buffer");
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data(), 1))) co_return net::Fail(ec);
  std::size_t total = 0;
  switch (buffer[0]) {
    case AtypIPv4: total = 1 + 4 + 2; break;
    case AtypIPv6: total = 1 + 16 + 2; break;
    case AtypDomainName:
      if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data() + 1, 1))) co_return net::Fail(ec);
      total = 2 + buffer[1] + 2;
      break;
    default: co_return Error(ErrAddressNotSupported);
  }
  std::size_t have = buffer[0] == AtypDomainName ? 2 : 1;
  if (auto ec = co_await net::ReadFull(conn, boost::asio::buffer(buffer.data() + have, total - have)))
    co_return net::Fail(ec);
  co_return Addr(buffer.begin(), buffer.begin() + total);
}

std::string String(const Addr& a) {
  if (a.empty()) return "";
  std::string host;
  std::size_t portAt = 0;
  switch (a[0]) {
    case AtypIPv4: {
      boost::asio::ip::address_v4::bytes_type b;
      std::copy_n(a.begin() + 1, 4, b.begin());
      host = boost::asio::ip::address_v4(b).to_string();
      portAt = 5;
      break;
    }
    case AtypDomainName:
      host.assign(a.begin() + 2, a.begin() + 2 + a[1]);
      portAt = 2 + a[1];
      break;
    case AtypIPv6: {
      boost::asio::ip::address_v6::bytes_type b;
      std::copy_n(a.begin() + 1, 16, b.begin());
      host = net::IPText(boost::asio::ip::address(boost::asio::ip::address_v6(b)));
      portAt = 17;
      break;
    }
    default: return "";
  }
  if (a.size() < portAt + 2) return "";
  return net::JoinHostPort(host, std::to_string((a[portAt] << 8) | a[portAt + 1]));
}

}  // namespace orv::tanglet::socks5
