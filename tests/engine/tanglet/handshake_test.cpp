// The listener side of every handshake, byte for byte, through a real listener on loopback.
#include "loopback.h"

#include "tanglet/common/net/addr.h"

using namespace loopback;

namespace {

// Encodes a name as a type-3 SOCKS address: one length byte, the name, then the port high byte
// first. The length must fit in that byte, so names end at 255 bytes. domain("a.b", 1) gives 3, 3,
// 'a', '.', 'b', 0, 1.
Bytes domain(std::string_view name, std::uint16_t port) {
  Bytes a{3, static_cast<std::uint8_t>(name.size())};
  a.insert(a.end(), name.begin(), name.end());
  a.push_back(port >> 8);
  a.push_back(port & 0xff);
  return a;
}
// Type 1, four address bytes, then the port: 0x1f, 0x90 is 31 * 256 + 144 = 8080, the "8080" the
// cases expect.
const Bytes ipv4Target{1, 10, 0, 0, 1, 0x1f, 0x90};
// The C-LocalIp value is empty, but the space after its colon is still part of the bytes compared.
const std::string connectAnswer11 = "HTTP/1.1 200 Connection established\r\nC-LocalIp: \r\nContent-Length: 0\r\n\r\n";

}  // namespace

// Each accepted request: what the client sends, what it must get back before the record, and the
// record's fields.
TEST(Handshake, AcceptedRequestsAnswerThenQueueOneRecord) {
  Listening l("127.0.5.1");
  // Seven bytes: type, four address bytes, two port bytes. With the two-byte method answer and the
  // three bytes before the address, a full v5 reply is 12 bytes.
  const Bytes bound = l.boundAddr();
  const std::string name255(255, 'n');
  struct Case {
    std::string what;
    Bytes request;
    Bytes reply;
    // The texts a record must show. A target given by name has no address, which IPText writes as
    // "<nil>"; a target given by address leaves host empty.
    std::string type, host, dstip, dstport;
  } cases[] = {
      {"v5 ipv4", Bytes{5, 1, 0} + Bytes{5, 1, 0} + ipv4Target, Bytes{5, 0, 5, 0, 0} + bound, "Socks5", "", "10.0.0.1", "8080"},
      {"v5 no methods, name", Bytes{5, 0} + Bytes{5, 1, 0} + domain("example.com.", 443), Bytes{5, 0, 5, 0, 0} + bound,
       "Socks5", "example.com", "<nil>", "443"},
      {"v5 only user/password offered", Bytes{5, 1, 2} + Bytes{5, 1, 0} + domain("a.b", 1), Bytes{5, 0, 5, 0, 0} + bound,
       "Socks5", "a.b", "<nil>", "1"},
      {"v5 255-byte name", Bytes{5, 1, 0} + Bytes{5, 1, 0} + domain(name255, 80), Bytes{5, 0, 5, 0, 0} + bound, "Socks5",
       name255, "<nil>", "80"},
      {"v5 ipv6", Bytes{5, 1, 0} + Bytes{5, 1, 0, 4, 0x20, 1, 0xd, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80},
       Bytes{5, 0, 5, 0, 0} + bound, "Socks5", "", "2001:db8::1", "80"},
      {"v6", Bytes{6, 1, 0} + Bytes{6, 1, 0} + ipv4Target, Bytes{6, 0, 6, 0, 0} + bound, "Socks5", "", "10.0.0.1", "8080"},
      {"v8", Bytes{8, 2, 0, 2} + Bytes{8, 1, 0} + ipv4Target, Bytes{8, 0, 8, 0, 0} + bound, "Socks5", "", "10.0.0.1", "8080"},
      {"socks4", Bytes{4, 1, 0, 80, 127, 0, 0, 1} + bytes("anyone") + Bytes{0}, Bytes{0, 90, 0, 80, 127, 0, 0, 1}, "Socks4",
       "", "127.0.0.1", "80"},
      {"socks4 0.0.0.0 is an address", Bytes{4, 1, 0, 80, 0, 0, 0, 0, 0}, Bytes{0, 90, 0, 80, 0, 0, 0, 0}, "Socks4", "",
       "0.0.0.0", "80"},
      {"socks4a", Bytes{4, 1, 1, 187, 0, 0, 0, 1, 0} + bytes("example.org") + Bytes{0}, Bytes{0, 90, 1, 187, 0, 0, 0, 1},
       "Socks4", "example.org", "<nil>", "443"},
      {"connect 1.1", bytes("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n"), bytes(connectAnswer11),
       "HTTP Connect", "example.com", "<nil>", "443"},
      {"connect 1.0", bytes("CONNECT [::1]:8443 HTTP/1.0\r\n\r\n"),
       bytes("HTTP/1.0 200 Connection established\r\nC-LocalIp: \r\nContent-Length: 0\r\n\r\n"), "HTTP Connect", "::1", "::1",
       "8443"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bytes behind the request, sent before any answer, must reach the record's connection.
    Client client(l.endpoint);
    // Greeting, request and trailing bytes go out in one write, without waiting for the method
    // answer. The listener must therefore take no more than the request, or keep what it read
    // beyond it for the record's connection.
    client.send(c.request + bytes("EARLY"));
    // Reads only as many bytes as expected. A missing reply ends at the client's time-out with
    // fewer bytes, which compare unequal instead of hanging the test.
    EXPECT_EQ(client.read(c.reply.size()), c.reply);
    auto r = l.record();
    ASSERT_TRUE(r);
    auto& m = *r->Metadata();
    EXPECT_EQ(orv::tanglet::constant::TypeName(m.Type), c.type);
    EXPECT_EQ(m.Host, c.host);
    EXPECT_EQ(orv::tanglet::net::IPText(m.DstIP), c.dstip);
    EXPECT_EQ(m.DstPort, c.dstport);
    EXPECT_EQ(m.LocPort, std::to_string(l.endpoint.port()));
    EXPECT_EQ(orv::tanglet::net::IPText(m.SrcIP), "127.0.5.1");
    // On a read error readRecord returns the error's message in angle brackets, so a failure here
    // shows its reason.
    EXPECT_EQ(l.readRecord(r, 5), "EARLY");
    r->Conn()->Close();
  }
}

// Refused requests: the connection is closed after what the client got so far, and nothing is queued.
TEST(Handshake, RefusedRequestsCloseWithoutRecord) {
  Listening l("127.0.5.2");
  struct Case {
    std::string what;
    Bytes request;
    // What was already sent when the refusal came. The v5 cases have passed the method step and
    // hold 5, 0; the SOCKS4 cases get no byte at all.
    Bytes reply;
  } cases[] = {
      {"v5 bind", Bytes{5, 1, 0, 5, 2, 0} + ipv4Target, Bytes{5, 0}},
      {"v5 address type 2", Bytes{5, 1, 0, 5, 1, 0, 2, 1, 2, 3, 4, 0, 80}, Bytes{5, 0}},
      {"v5 address type 5", Bytes{5, 1, 0, 5, 1, 0, 5, 1, 2, 3, 4, 0, 80}, Bytes{5, 0}},
      {"socks4 bind", Bytes{4, 2, 0, 80, 127, 0, 0, 1, 0}, Bytes{}},
      {"socks4 user id over 255 bytes", Bytes{4, 1, 0, 80, 127, 0, 0, 1} + Bytes(256, 'u') + Bytes{0}, Bytes{}},
      {"socks4a name over 255 bytes", Bytes{4, 1, 0, 80, 0, 0, 0, 1, 0} + Bytes(256, 'h') + Bytes{0}, Bytes{}},
      {"first byte 0", Bytes{0, 1, 2, 3, '\r', '\n', '\r', '\n'}, Bytes{}},
      {"nothing at all", Bytes{}, Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Client client(l.endpoint);
    client.send(c.request);
    // Ends only the sending side. A listener still waiting for input sees the end of it, while the
    // client can go on reading what was answered. For the empty request this is all the listener
    // ever sees.
    client.closeWrite();
    auto rest = client.readToEnd();
    // A reset counts as closed too, since TCP may send one when a socket is closed with unread
    // input, as with the bytes behind a refused address type.
    EXPECT_TRUE(rest.closed);
    EXPECT_EQ(rest.data, c.reply);
  }
  // One wait after the loop covers all cases, because a record from an earlier one would still be
  // in the list.
  EXPECT_FALSE(l.record(std::chrono::milliseconds(200)));
}

// The accepted side of the limit whose refused side, 256 bytes, is in
// RefusedRequestsCloseWithoutRecord. The zero that ends the user id is not counted in the 255.
TEST(Handshake, SocksV4UserIdOf255BytesIsAccepted) {
  Listening l("127.0.5.3");
  Client client(l.endpoint);
  client.send(Bytes{4, 1, 0, 80, 127, 0, 0, 1} + Bytes(255, 'u') + Bytes{0});
  EXPECT_EQ(client.read(8), (Bytes{0, 90, 0, 80, 127, 0, 0, 1}));
  ASSERT_TRUE(l.record());
}

// A client that stops at any byte of a good request is closed and leaves no record.
TEST(Handshake, ClientClosingAtEveryStepLeavesNoRecord) {
  Listening l("127.0.5.4");
  // One request per path: v5 with a name, version byte 8 with an IPv6 address, SOCKS4 with a
  // trailing host name, and CONNECT. Their lengths are 22, 25, 16 and 24 bytes.
  const Bytes requests[] = {
      Bytes{5, 2, 0, 1} + Bytes{5, 1, 0} + domain("example.com", 80),
      Bytes{8, 1, 0} + Bytes{8, 1, 0, 4} + Bytes(16, 1) + Bytes{0, 80},
      Bytes{4, 1, 0, 80, 0, 0, 0, 1} + bytes("id") + Bytes{0} + bytes("host") + Bytes{0},
      bytes("CONNECT h:1 HTTP/1.1\r\n\r\n"),
  };
  for (const auto& full : requests) {
    // Stops one byte short, since the whole request would succeed and queue a record. The four
    // requests make 21 + 24 + 15 + 23 = 83 connections.
    for (std::size_t k = 1; k < full.size(); ++k) {
      SCOPED_TRACE("request of " + std::to_string(full.size()) + " bytes cut at " + std::to_string(k));
      Client client(l.endpoint);
      client.send(Bytes(full.begin(), full.begin() + k));
      client.closeWrite();
      // Only the close is checked, because the data depends on the cut: a v5 client cut behind its
      // greeting has already been sent the method answer.
      EXPECT_TRUE(client.readToEnd().closed);
    }
  }
  // Checked once at the end; 200 ms after each of the 83 cuts would add over 16 seconds.
  EXPECT_FALSE(l.record(std::chrono::milliseconds(200)));
}

TEST(Handshake, UdpAssociateIsAnsweredAndHeldUntilTheClientCloses) {
  Listening l("127.0.5.5");
  Client client(l.endpoint);
  client.send(Bytes{5, 1, 0, 5, 3, 0, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(client.read(12), (Bytes{5, 0, 5, 0, 0} + l.boundAddr()));
  client.send(bytes("datagrams are not relayed"));
  // Returns after two seconds of silence. A closed connection would end the read at once with
  // closed set, so the two outcomes can't be confused.
  auto rest = client.readToEnd();  // silent, not closed
  EXPECT_FALSE(rest.closed);
  EXPECT_TRUE(rest.data.empty());
  client.closeWrite();
  EXPECT_TRUE(client.readToEnd().closed);
  EXPECT_FALSE(l.record(std::chrono::milliseconds(200)));
}

TEST(Listener, ClosingFreesThePortAndKeepsAcceptedConnections) {
  Listening l("127.0.5.6");
  Client client(l.endpoint);
  client.send(Bytes{5, 1, 0, 5, 1, 0} + ipv4Target);
  ASSERT_EQ(client.read(12).size(), 12u);
  auto r = l.record();
  ASSERT_TRUE(r);
  // The accepted connection is left open on purpose: it must outlive the listener, which the last
  // lines check by sending through it.
  l.listener->Close();
  // The port is free again once the close has run on the listener's strand.
  bool reopened = false;
  // At most 100 tries with 10 ms between them, so about a second. A failed New only means the port
  // is still held.
  for (int i = 0; i < 100 && !reopened; ++i) {
    auto again = orv::tanglet::mixed::New(l.ioc.get_executor(), orv::tanglet::net::EndpointText(l.endpoint), l.queue);
    if (again) {
      reopened = true;
      (*again)->Close();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_TRUE(reopened);
  client.send(bytes("still here"));
  EXPECT_EQ(l.readRecord(r, 10), "still here");
}

TEST(Listener, OpeningAPortInUseFails) {
  Listening l("127.0.5.7");
  auto again = orv::tanglet::mixed::New(l.ioc.get_executor(), orv::tanglet::net::EndpointText(l.endpoint), l.queue);
  // Must stop the test on failure, since error() is only meaningful when there is no listener.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().cause, boost::asio::error::address_in_use);
}

// A full queue holds the listener's tasks back instead of dropping records.
TEST(Listener, FullQueueMakesHandshakesWait) {
  // A plain Runner and not Listening, whose collect() would empty the queue as fast as it fills.
  Runner runner;
  // Room for one record, so with three finished handshakes and nobody receiving, the others have
  // to wait for space.
  auto queue = std::make_shared<orv::tanglet::constant::ConnQueue>(runner.ioc.get_executor(), 1);
  auto listener = *orv::tanglet::mixed::New(runner.ioc.get_executor(), "127.0.5.8:0", queue);
  // Keeps all three sockets open until the records are counted. They are held by pointer because a
  // Client contains an io_context, which can't be moved.
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<Client>(listener->LocalEndpoint()));
    clients.back()->send(Bytes{5, 1, 0, 5, 1, 0} + ipv4Target);
    // All three clients get their full answer before anything is received, so the answer must not
    // depend on room in the queue.
    ASSERT_EQ(clients.back()->read(12).size(), 12u);
  }
  int received = 0;
  for (int i = 0; i < 3; ++i) {
    // Each receive frees the single place and lets a waiting handshake queue its record. A null
    // would mean the queue was closed.
    if (runner.receive(queue)) ++received;
  }
  EXPECT_EQ(received, 3);
  listener->Close();
}

// ":port" listens on every interface; a client that came in over IPv4 gets a type-1 address.
TEST(Listener, AllInterfacesAnswerIPv4ClientsWithType1) {
  Runner runner;
  auto queue = std::make_shared<orv::tanglet::constant::ConnQueue>(runner.ioc.get_executor(), 4);
  auto opened = orv::tanglet::mixed::New(runner.ioc.get_executor(), ":0", queue);
  ASSERT_TRUE(opened) << opened.error().text;
  auto port = (*opened)->LocalEndpoint().port();
  asio::ip::tcp::endpoint to(asio::ip::make_address("127.0.5.9"), port);
  Client client(to);
  client.send(Bytes{5, 1, 0, 5, 1, 0} + ipv4Target);
  // The answer names the address the client connected to, not the wildcard the listener is bound
  // to. On a dual-stack socket such a client appears as an IPv4-mapped IPv6 address, which must
  // still be written as four bytes.
  EXPECT_EQ(client.read(12), (Bytes{5, 0, 5, 0, 0, 1, 127, 0, 5, 9, static_cast<std::uint8_t>(port >> 8),
                                    static_cast<std::uint8_t>(port & 0xff)}));
  auto r = runner.receive(queue);
  ASSERT_TRUE(r);
  EXPECT_EQ(orv::tanglet::net::IPText(r->Metadata()->LocIP), "127.0.5.9");
  EXPECT_EQ(orv::tanglet::net::IPText(r->Metadata()->SrcIP), "127.0.5.9");
  (*opened)->Close();
}

// Connections can be accepted onto other loops than the listener's; the handshake and the record's
// connection are then on that loop.
TEST(Listener, AcceptedConnectionsLiveOnTheExecutorsGiven) {
  Runner loop, listening;  // the loop outlives the listener's pending accept, which makes its sockets
  auto queue = std::make_shared<orv::tanglet::constant::ConnQueue>(listening.ioc.get_executor(), 4);
  // Atomic because the callback may run on the listener's threads while the test thread reads the
  // count.
  std::atomic<int> handedOut{0};
  auto listener = *orv::tanglet::mixed::New(listening.ioc.get_executor(), "127.0.5.10:0", queue, [&] {
    ++handedOut;
    return boost::asio::any_io_executor(loop.ioc.get_executor());
  });
  for (int i = 0; i < 2; ++i) {
    Client client(listener->LocalEndpoint());
    client.send(Bytes{5, 1, 0, 5, 1, 0} + ipv4Target);
    ASSERT_EQ(client.read(12).size(), 12u);
    auto r = listening.receive(queue);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Conn()->get_executor() == boost::asio::any_io_executor(loop.ioc.get_executor()));
  }
  // At least two, not exactly: the accept already pending for the next client may have asked for
  // an executor as well.
  EXPECT_GE(handedOut.load(), 2);
  listener->Close();
  // A handshake still running on loop hands its record to the queue, on listening's context:
  // both stop before either context goes.
  loop.stop();
  // The destructors call stop again, which does nothing more: the guard is already reset and the
  // joined threads are no longer joinable.
  listening.stop();
}

// With one accepting descriptor per home, a connection is accepted, shaken hands with and queued
// on one home: its record comes out of that home's queue with its connection on that home's
// executor. Closing frees the port, every descriptor of it.
TEST(Listener, EachHomeQueuesTheConnectionsItAccepted) {
  Runner loops, listening;
  // Two strands over one io_context compare unequal, so the executor alone tells which home a
  // connection belongs to.
  const std::vector<boost::asio::any_io_executor> executors{boost::asio::make_strand(loops.ioc),
                                                            boost::asio::make_strand(loops.ioc)};
  std::vector<orv::tanglet::mixed::ConnHome> homes;
  // Each queue runs on its home's own executor. Sixteen places are more than the six connections
  // made, so no handshake waits for room.
  for (const auto& e : executors) homes.push_back({e, std::make_shared<orv::tanglet::constant::ConnQueue>(e, 16)});
  auto listener = *orv::tanglet::mixed::New(listening.ioc.get_executor(), "127.0.5.11:0", homes);
  const auto endpoint = listener->LocalEndpoint();
  std::size_t received = 0;
  for (int i = 0; i < 6; ++i) {
    Client client(endpoint);
    client.send(Bytes{5, 1, 0, 5, 1, 0} + ipv4Target);
    ASSERT_EQ(client.read(12).size(), 12u);
    std::shared_ptr<orv::tanglet::constant::ConnContext> record;
    // The test can't know which home accepted the client, so it polls every queue in turn, for up
    // to 500 rounds of 10 ms, about five seconds.
    for (int tries = 0; tries < 500 && !record; ++tries) {
      for (std::size_t h = 0; h < homes.size() && !record; ++h) {
        // The handler runs inside the call when a record is ready and not at all otherwise, so
        // record can be tested right afterwards. It sees the h of the queue being polled, which
        // selects the executor to compare.
        homes[h].queue->try_receive([&](boost::system::error_code, std::shared_ptr<orv::tanglet::constant::ConnContext> r) {
          record = std::move(r);
          EXPECT_TRUE(record->Conn()->get_executor() == executors[h]);
        });
      }
      if (!record) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(record);
    ++received;
  }
  EXPECT_EQ(received, 6u);
  listener->Close();
  bool reopened = false;
  for (int i = 0; i < 100 && !reopened; ++i) {
    // Asks for the very same address and port with the same homes, retrying while the close is
    // still under way.
    auto again = orv::tanglet::mixed::New(listening.ioc.get_executor(), orv::tanglet::net::EndpointText(endpoint), homes);
    if (again) {
      reopened = true;
      (*again)->Close();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_TRUE(reopened);
}
