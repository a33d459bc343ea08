// Connection records, SOCKS addresses and the text forms the engine core reads from them.
#include <gtest/gtest.h>

#include "tanglet/adapter/inbound/inbound.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/head.h"
#include "tanglet/common/net/idna.h"
#include "tanglet/constant/adapters.h"
#include "tanglet/params/ValueContext.h"
#include "tanglet/transport/socks5/addr.h"

namespace tg = orv::tanglet;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A connection that only reports fixed addresses.
class FixedConn : public tg::net::Conn {
 public:
  // The texts are kept as given and never parsed here, so a test can pass one that is no
  // host:port, such as "pipe".
  FixedConn(std::string local, std::string remote) : local_(std::move(local)), remote_(std::move(remote)) {}
  // An empty executor: nothing can be run on it, so this class suits only code that leaves the
  // connection idle.
  boost::asio::any_io_executor get_executor() override { return {}; }
  // Finishes at once with a default result and leaves the buffer untouched.
  boost::asio::awaitable<tg::net::IoResult> Read(boost::asio::mutable_buffer) override { co_return tg::net::IoResult{}; }
  boost::asio::awaitable<tg::net::IoResult> Write(boost::asio::const_buffer) override { co_return tg::net::IoResult{}; }
  void CloseWrite() override {}
  void Close() override {}
  std::string LocalAddr() const override { return local_; }
  std::string RemoteAddr() const override { return remote_; }

 private:
  std::string local_, remote_;
};

// The two ends differ in address family and port, so a record that swapped local and remote would
// fail the checks.
std::shared_ptr<FixedConn> conn() { return std::make_shared<FixedConn>("127.0.0.1:50000", "[::1]:4321"); }

}  // namespace

TEST(ParseAddr, EncodesEachKindOfHost) {
  struct Case {
    std::string in;
    // No value means the text must be refused.
    std::optional<Bytes> out;
  } cases[] = {
      {"1.2.3.4:80", Bytes{1, 1, 2, 3, 4, 0, 80}},
      {"[::ffff:1.2.3.4]:443", Bytes{1, 1, 2, 3, 4, 1, 187}},
      {"[::1]:1", Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
      {"ab.c:65535", Bytes{3, 4, 'a', 'b', '.', 'c', 255, 255}},
      {"a:65536", std::nullopt},
      {"a:-1", std::nullopt},
      {"a:", std::nullopt},
      {"nohost", std::nullopt},
      {"::1:80", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tg::socks5::ParseAddr(c.in), c.out) << c.in;

  std::string longest(255, 'x');
  auto a = tg::socks5::ParseAddr(longest + ":1");
  ASSERT_TRUE(a);
  // The longest form is a 255-byte name: 1 type byte, 1 length byte, 255 name bytes and 2 port
  // bytes, 259 in all.
  EXPECT_EQ(a->size(), tg::socks5::MaxAddrLen);
  EXPECT_EQ(tg::socks5::String(*a), longest + ":1");
  // 256 doesn't fit in the one length byte, so the name is refused and not cut.
  EXPECT_FALSE(tg::socks5::ParseAddr(std::string(256, 'x') + ":1"));
}

TEST(ParseAddr, StringGivesTheTextBack) {
  // Holds for texts already in their shortest form. A mapped address would come back as plain
  // IPv4, since ParseAddr encodes it as type 1.
  for (std::string text : {"1.2.3.4:80", "[2001:db8::1]:8080", "example.com:443"})
    EXPECT_EQ(tg::socks5::String(*tg::socks5::ParseAddr(text)), text);
}

TEST(ParseAddr, CutShortOrUnknownAddressesGiveNoTarget) {
  // Each is cut at a different place: nothing at all, a port missing one byte, a name without its
  // length, a length of 5 with only four bytes behind it, and a short IPv6 address. The last has
  // full length but the unknown type 2.
  for (const Bytes& a : {Bytes{}, Bytes{1, 1, 2, 3, 4, 0}, Bytes{3}, Bytes{3, 5, 'a', 'b', 0, 80}, Bytes{4, 0, 0, 1},
                         Bytes{2, 1, 2, 3, 4, 0, 80}}) {
    EXPECT_EQ(tg::socks5::String(a), "") << a.size();
    // A bad address still yields a record. Its target fields are simply empty, so code using a
    // record can't assume that a target is set.
    auto m = tg::inbound::NewSocket(a, conn(), tg::constant::Type::SOCKS5)->Metadata();
    EXPECT_EQ(m->Host, "");
    EXPECT_FALSE(m->DstIP);
    EXPECT_EQ(m->DstPort, "");
  }
}

TEST(NewSocket, FillsTargetAndConnectionEnds) {
  struct Case {
    std::string target;
    std::string host, dstip, port, remote;
    std::uint8_t atyp;
  } cases[] = {
      {"10.0.0.1:8080", "", "10.0.0.1", "8080", "10.0.0.1:8080", 1},
      {"[2001:db8::2]:443", "", "2001:db8::2", "443", "[2001:db8::2]:443", 4},
  };
  for (const auto& c : cases) {
    auto r = tg::inbound::NewSocket(*tg::socks5::ParseAddr(c.target), conn(), tg::constant::Type::SOCKS5);
    auto& m = *r->Metadata();
    EXPECT_EQ(m.Host, c.host);
    EXPECT_EQ(tg::net::IPText(m.DstIP), c.dstip);
    EXPECT_EQ(m.DstPort, c.port);
    EXPECT_EQ(m.RemoteAddress(), c.remote);
    // With no host name the type follows the address: 1 for IPv4, 4 for IPv6.
    EXPECT_EQ(m.AddrType(), c.atyp);
    EXPECT_EQ(m.ActualIp, "");
    EXPECT_EQ(tg::constant::TypeName(m.Type), "Socks5");
    // The local end of conn() fills LocIP and LocPort, the remote end SrcIP and SrcPort. The
    // brackets around ::1 are gone from the record.
    EXPECT_EQ(m.LocPort, "50000");
    EXPECT_EQ(tg::net::IPText(m.LocIP), "127.0.0.1");
    EXPECT_EQ(tg::net::IPText(m.SrcIP), "::1");
    EXPECT_EQ(m.SrcPort, "4321");
  }
}

TEST(NewSocket, DropsEveryTrailingDotOfAName) {
  // The length counts the dots: 11 bytes of "example.com" plus 2 make 13.
  Bytes a{3, 13};
  for (char c : std::string("example.com..")) a.push_back(c);
  a.push_back(0);
  a.push_back(80);
  auto m = tg::inbound::NewSocket(a, conn(), tg::constant::Type::SOCKS4)->Metadata();
  EXPECT_EQ(m->Host, "example.com");
  EXPECT_EQ(m->AddrType(), 3);
  EXPECT_EQ(m->RemoteAddress(), "example.com:80");
  // The kind comes from the argument, not from the address, which has the same layout for both
  // SOCKS versions.
  EXPECT_EQ(tg::constant::TypeName(m->Type), "Socks4");
}

TEST(NewHTTPS, ReadsTheConnectTarget) {
  struct Case {
    std::string target, host, dstip, port, remote;
    std::uint8_t atyp;
  } cases[] = {
      {"[::1]:443", "::1", "::1", "443", "[::1]:443", 3},
      {"example.org", "example.org", "<nil>", "80", "example.org:80", 3},
      {"example.org.:8443", "example.org", "<nil>", "8443", "example.org:8443", 3},
      {"1.2.3.4:22", "1.2.3.4", "1.2.3.4", "22", "1.2.3.4:22", 3},
  };
  // A target without a port gets 80. An address literal fills both Host and DstIP, unlike in
  // NewSocket, and because Host is set the address type is 3 even for 1.2.3.4.
  for (const auto& c : cases) {
    auto r = tg::inbound::NewHTTPS(c.target, conn());
    auto& m = *r->Metadata();
    EXPECT_EQ(m.Host, c.host) << c.target;
    EXPECT_EQ(tg::net::IPText(m.DstIP), c.dstip) << c.target;
    EXPECT_EQ(m.DstPort, c.port) << c.target;
    EXPECT_EQ(m.RemoteAddress(), c.remote) << c.target;
    EXPECT_EQ(m.AddrType(), c.atyp) << c.target;
    EXPECT_EQ(tg::constant::TypeName(m.Type), "HTTP Connect");
  }
}

TEST(NewHTTP, TakesAddressesFromTheClientNotThePipe) {
  FixedConn pipe("pipe", "pipe");
  auto source = conn();
  // The source is passed by reference and gives only its addresses; the pipe is shared and becomes
  // the record's connection, as the last check shows.
  auto r = tg::inbound::NewHTTP(*tg::socks5::ParseAddr("example.net:80"), *source, std::make_shared<FixedConn>(pipe));
  auto& m = *r->Metadata();
  EXPECT_EQ(m.LocPort, "50000");
  EXPECT_EQ(m.SrcPort, "4321");
  EXPECT_EQ(m.Host, "example.net");
  EXPECT_EQ(tg::constant::TypeName(m.Type), "HTTP");
  EXPECT_EQ(r->Conn()->RemoteAddr(), "pipe");
}

TEST(Metadata, TextsOfAnEmptyTargetAndOfMappedAddresses) {
  tg::constant::Metadata m;
  EXPECT_EQ(m.String(), "<nil>");
  // With neither a host nor an address the type falls back to 3, the one for names.
  EXPECT_EQ(m.AddrType(), 3);
  m.DstIP = boost::asio::ip::make_address("::ffff:9.8.7.6");
  m.DstPort = "1";
  // The mapped address is shown and classed as plain IPv4, so the type is 1 and not 4.
  EXPECT_EQ(m.String(), "9.8.7.6");
  EXPECT_EQ(m.AddrType(), 1);
  EXPECT_EQ(m.RemoteAddress(), "9.8.7.6:1");
}

TEST(Records, EachGetsItsOwnVersion4Id) {
  auto a = tg::inbound::NewHTTPS("a:1", conn());
  auto b = tg::inbound::NewHTTPS("a:1", conn());
  EXPECT_NE(a->ID(), b->ID());
  // A version 4 UUID has 4 in the high half of byte 6 and the bits 10 at the top of byte 8. A byte
  // 8 of 0xa5, for example, shifted right by 6 gives 2.
  EXPECT_EQ(a->ID()[6] >> 4, 4);
  EXPECT_EQ(a->ID()[8] >> 6, 2);
}

TEST(Names, KindsAndChains) {
  // Values outside the known kinds must give a text too, so a number cast to the enum is safe to
  // print.
  EXPECT_EQ(tg::constant::TypeName(static_cast<tg::constant::Type>(9)), "Unknown");
  EXPECT_EQ(tg::constant::AdapterTypeName(tg::constant::AdapterType::Http), "Http");
  EXPECT_EQ(tg::constant::AdapterTypeName(tg::constant::AdapterType::Socks5), "Socks5");
  EXPECT_EQ(tg::constant::AdapterTypeName(static_cast<tg::constant::AdapterType>(14)), "Unknown");
  tg::constant::Chain c;
  EXPECT_EQ(c.String(), "");
  c.push_back("first");
  EXPECT_EQ(c.String(), "first");
  c.push_back("mid");
  c.push_back("last");
  // Only the two ends are shown: the last entry, then the first in brackets. "mid" is left out,
  // and a single entry has no brackets.
  EXPECT_EQ(c.String(), "last[first]");
}

TEST(ValueContext, KeepsIpTextsAndIgnoresWhatDoesNotSplit) {
  tg::params::ValueContext v;
  v.SetRemoteIP("[::ffff:127.0.0.1]:99");
  v.SetLocalIP("name:80");
  EXPECT_EQ(v.RemoteIp, "127.0.0.1");
  EXPECT_EQ(v.RemotePort, "99");
  // The host and port are handled separately: a name is no IP and gives "<nil>", but its port is
  // still kept.
  EXPECT_EQ(v.LocalIp, "<nil>");
  EXPECT_EQ(v.LocalPort, "80");
  v.SetRemoteIP("garbage");
  // A text that doesn't split into host and port changes nothing, so the earlier address stays.
  EXPECT_EQ(v.RemoteIp, "127.0.0.1");
}

TEST(HttpHead, AcceptsBareLineFeeds) {
  std::string refusal = "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain\n\nerrorMsg: x";
  std::size_t n = tg::net::HeadLength(refusal);
  // The length includes the blank line, so the rest begins exactly at the body.
  EXPECT_EQ(refusal.substr(n), "errorMsg: x");
  EXPECT_EQ(tg::net::NormaliseHead(refusal.substr(0, n)), "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\n\r\n");
  // 17 bytes of status line, 6 of header and 2 of blank line make 25.
  EXPECT_EQ(tg::net::HeadLength("HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody"), 25u);
  // Zero means the blank line has not arrived yet, so a caller must read more before it parses.
  EXPECT_EQ(tg::net::HeadLength("HTTP/1.1 200 OK\r\nA: b\r\n"), 0u);
}

TEST(ToASCII, PunycodeForNonAsciiLabelsOnly) {
  struct Case {
    // The literals are split after \xbc because a hex escape takes every hex digit that follows,
    // and the c of "cher" is one.
    std::string in, out;
  } cases[] = {
      {"example.com", "example.com"},
      {"b\xc3\xbc" "cher.example", "xn--bcher-kva.example"},
      {"M\xc3\xbc" "nchen.de", "xn--mnchen-3ya.de"},
      {"\xe4\xbe\x8b\xe3\x81\x88.jp", "xn--r8jz45g.jp"},
      {"bad\xc3.example", "bad\xc3.example"},
  };
  // Labels are converted one by one, so ".example" and ".jp" stay as they are. The converted label
  // is in lower case, and text that isn't valid UTF-8 comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(tg::net::ToASCII(c.in), c.out) << c.out;
}

// The one reader of the host:port texts the engine dials (gateways, RPC addresses, the network
// test's target): what the former readers disagreed on (a sign, blanks, port 0, a missing host).
TEST(HostPort, DialableAddressesAndWhatIsRefused) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<std::string, std::uint16_t>> want;
  };
  const Case cases[] = {
      {"127.0.0.1:2000", std::pair<std::string, std::uint16_t>{"127.0.0.1", 2000}},
      {"gw.example.net:6000", std::pair<std::string, std::uint16_t>{"gw.example.net", 6000}},
      {"[::1]:443", std::pair<std::string, std::uint16_t>{"::1", 443}},
      {"host:65535", std::pair<std::string, std::uint16_t>{"host", 65535}},
      {"host", std::nullopt},         // no port
      {"host:", std::nullopt},        // an empty port
      {":80", std::nullopt},          // no host to dial
      {"host:0", std::nullopt},       // port 0 is no gateway
      {"host:65536", std::nullopt},   // beyond 16 bits
      {"host:+80", std::nullopt},     // a sign is not a digit
      {"host: 80", std::nullopt},     // nor is a blank
      {"host:80 ", std::nullopt},
      {"host:80x", std::nullopt},     // trailing bytes are not ignored
      {"a:b:80", std::nullopt},       // an IPv6 literal needs brackets
  };
  for (const auto& c : cases) {
    auto got = tg::net::ParseHostPort(c.text);
    // Stops at the first disagreement on whether the text is accepted, so the comparisons below
    // read want only when it holds a value.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      // The host comes without its brackets: "[::1]:443" gives "::1" and 443.
      EXPECT_EQ(got->host, c.want->first) << c.text;
      EXPECT_EQ(got->port, c.want->second) << c.text;
    }
  }
}
