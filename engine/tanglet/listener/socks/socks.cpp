/*
 * Turns a client's SOCKS handshake into a connection record on the queue. SOCKS4 has its own
 * handshake; versions 5, 6 and 8 share HandleSocks and differ only in the version number passed to
 * it. Both ways end in enqueue, after which the connection belongs to whoever takes the record. On
 * every path that queues nothing, the connection is closed here.
 */
#include "tanglet/listener/socks/socks.h"

#include <array>

#include "lib/log.h"
#include "tanglet/adapter/inbound/inbound.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/params/ValueContext.h"
#include "tanglet/transport/socks4/socks4.h"
#include "tanglet/transport/socks5/socks5.h"
#include "tanglet/transport/socks6/socks6.h"
#include "tanglet/transport/socks8/socks8.h"

namespace orv::tanglet::socks {
namespace {

boost::asio::awaitable<void> enqueue(constant::ConnQueue& q, std::shared_ptr<constant::ConnContext> record) {
  auto m = record->Metadata();
  orv::log::debug("{} {}:{} -> {}", orv::log::lazy([&] { return constant::TypeName(m->Type); }), orv::log::lazy([&] { return net::IPText(m->SrcIP); }),
                  m->SrcPort, orv::log::lazy([&] { return m->RemoteAddress(); }));
  // Taken before the move, since record must not be used afterwards; it is needed to close the
  // connection when the queue does not accept the record.
  auto conn = record->Conn();
  if (!co_await constant::Send(q, std::move(record))) conn->Close();
}

}  // namespace

boost::asio::awaitable<void> HandleSocks4(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> q) {
  auto request = co_await socks4::ServerHandshake(*conn);
  if (!request) {
    orv::log::debug("socks4 handshake from {}: {}", conn->RemoteAddr(), request.error().text);
    conn->Close();
    co_return;
  }
  // A 4a host name too long for a SOCKS address.
  auto target = socks5::ParseAddr(request->target);
  // Converts the target to the SOCKS5 address form, so NewSocket gets the same kind of value from
  // both handlers.
  if (!target) {
    conn->Close();
    co_return;
  }
  co_await enqueue(*q, inbound::NewSocket(*target, conn, constant::Type::SOCKS4));
}

boost::asio::awaitable<void> HandleSocks(std::uint8_t version, std::shared_ptr<net::BufferedConn> conn,
                                         std::shared_ptr<constant::ConnQueue> q) {
  params::ValueContext values;
  values.SetRemoteIP(conn->RemoteAddr());
  values.SetLocalIP(conn->LocalAddr());

  auto request = co_await socks5::ServerHandshake(version, *conn);
  if (!request) {
    orv::log::debug("socks{} handshake from {}:{}: {}", version, values.RemoteIp, values.RemotePort, request.error().text);
    conn->Close();
    co_return;
  }
  if (request->command == socks5::CmdUDPAssociate) {
    // No UDP relay exists: hold the control connection until the client ends it.
    std::array<char, 512> sink;
    for (;;) {
      // Whatever arrives is overwritten by the next read. The end of the stream is reported as an
      // error too, so ec is the one way out of the loop.
      auto [ec, n] = co_await conn->Read(boost::asio::buffer(sink));
      if (ec) break;
    }
    conn->Close();
    co_return;
  }
  // Versions 6 and 8 are recorded as SOCKS5 as well, so the record's type does not tell them
  // apart.
  co_await enqueue(*q, inbound::NewSocket(request->target, conn, constant::Type::SOCKS5));
}

boost::asio::awaitable<void> HandleSocks5(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue) {
  // Not a coroutine itself: it returns the awaitable of HandleSocks, whose by-value parameters
  // keep the connection and queue alive.
  return HandleSocks(socks5::Version, std::move(conn), std::move(queue));
}
boost::asio::awaitable<void> HandleSocks6(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue) {
  return HandleSocks(socks6::Version, std::move(conn), std::move(queue));
}
boost::asio::awaitable<void> HandleSocks8(std::shared_ptr<net::BufferedConn> conn, std::shared_ptr<constant::ConnQueue> queue) {
  return HandleSocks(socks8::Version, std::move(conn), std::move(queue));
}

}  // namespace orv::tanglet::socks
