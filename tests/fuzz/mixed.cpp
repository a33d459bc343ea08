// A local proxy client's bytes as a bound port reads them: the first-byte sniffer, then the
// SOCKS4/4a, SOCKS 5/6/8 or HTTP proxy handshake and the HTTP request loop. The input reaches the
// listener through an in-memory socket pair and is followed by the end of the stream. The target
// stands in for the engine core and closes every record it is handed (a plain request thus gets
// its 502), so each run ends once the listener has given the connection up.
#include <sys/socket.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "FuzzCheck.h"
#include "tanglet/listener/mixed/mixed.h"

namespace {

namespace asio = boost::asio;
using orv::tanglet::constant::ConnQueue;
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// The local client: sends the input, ends its side, and reads every answer to the end.
asio::awaitable<void> client(asio::local::stream_protocol::socket peer, std::string_view input) {
  co_await asio::async_write(peer, asio::buffer(input.data(), input.size()), kTuple);
  boost::system::error_code ec;
  peer.shutdown(asio::socket_base::shutdown_send, ec);
  char sink[4096];
  for (;;) {
    auto [rec, n] = co_await peer.async_read_some(asio::buffer(sink), kTuple);
    if (rec) break;
  }
}

// The engine core's receiver: takes each record and gives it up at once.
asio::awaitable<void> receiver(std::shared_ptr<ConnQueue> queue) {
  for (;;) {
    auto [ec, record] = co_await queue->async_receive(kTuple);
    if (ec) co_return;
    record->Conn()->Close();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  asio::io_context io;
  int fds[2];
  ORV_FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
  // The listener reads and writes its TCP socket as a plain stream, which a local socket pair is too.
  asio::ip::tcp::socket listenerEnd(io);
  listenerEnd.assign(asio::ip::tcp::v4(), fds[0]);
  asio::local::stream_protocol::socket clientEnd(io);
  clientEnd.assign(asio::local::stream_protocol(), fds[1]);

  auto queue = std::make_shared<ConnQueue>(io, orv::tanglet::constant::ConnQueueCapacity);
  bool served = false;
  asio::co_spawn(io, client(std::move(clientEnd), orv::fuzz::text(data, size)), asio::detached);
  asio::co_spawn(io, receiver(queue), asio::detached);
  asio::co_spawn(io, orv::tanglet::mixed::HandleConn(std::move(listenerEnd), queue, io.get_executor()),
                 [&](std::exception_ptr e) {
                   if (e) std::rethrow_exception(e);  // nothing may escape a connection's task
                   served = true;
                 });
  while (!served && io.run_one()) {
  }
  ORV_FUZZ_CHECK(served);
  queue->close();
  io.run();
  return 0;
}
