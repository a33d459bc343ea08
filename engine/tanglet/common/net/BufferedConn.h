#pragma once
// A socket with a read buffer in front of it. Whatever a reader pulled in ahead of what it
// consumed (a sniffed first byte, the bytes behind a handshake or an HTTP header) stays in the
// buffer and is served first by the next Read, so nothing the peer sent early is lost when the
// connection passes from sniffer to handshake to relay.
//
// Read never fills the buffer itself: once the buffer is empty it reads the socket straight into
// the caller's memory, so a handshake that asks for exact counts never reads past its message.
// Fill() and ReadAhead() read ahead (sniffing, header parsing, handshakes of relayed connections).
#include <algorithm>
#include <memory>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "tanglet/common/net/Conn.h"
#include "tanglet/common/net/addr.h"

namespace orv::tanglet::net {

inline constexpr std::size_t ReadBufferSize = 4096;

template <class Socket>
class StreamConn final : public Conn {
 public:
  explicit StreamConn(Socket socket) : socket_(std::move(socket)) {}

  Socket& socket() { return socket_; }
  // The read-ahead buffer; parsers that take a dynamic buffer (HTTP) read into it directly.
  boost::beast::flat_buffer& buffer() { return buffer_; }

  // Reads once from the socket into the buffer, up to ReadBufferSize bytes.
  boost::asio::awaitable<boost::system::error_code> Fill() {
    auto [ec, n] = co_await socket_.async_read_some(buffer_.prepare(ReadBufferSize), asTuple());
    buffer_.commit(n);
    co_return n > 0 ? boost::system::error_code{} : ec;
  }

  boost::asio::any_io_executor get_executor() override { return socket_.get_executor(); }

  boost::asio::awaitable<IoResult> Read(boost::asio::mutable_buffer buffer) override {
    if (buffer_.size() > 0) {
      std::size_t n = boost::asio::buffer_copy(buffer, buffer_.data());
      buffer_.consume(n);
      co_return IoResult{boost::system::error_code{}, n};
    }
    co_return co_await socket_.async_read_some(buffer, asTuple());
  }

  boost::asio::awaitable<IoResult> ReadAhead(boost::asio::mutable_buffer buffer) override {
    if (buffer_.size() == 0)
      if (auto ec = co_await Fill()) co_return IoResult{ec, 0};
    co_return co_await Read(buffer);
  }

  boost::asio::awaitable<boost::system::error_code> WaitArrived() override {
    if (buffer_.size() > 0) co_return boost::system::error_code{};
    co_return co_await Fill();
  }

  boost::asio::awaitable<boost::system::error_code> WaitReadable() override {
    if (buffer_.size() > 0) co_return boost::system::error_code{};
    // A relayed connection waits here most of its life; the emptied read-ahead buffer goes.
    buffer_.shrink_to_fit();
    auto [ec] = co_await socket_.async_wait(Socket::wait_read, asTuple());
    co_return ec;
  }

  bool CanPutBack() const override { return true; }
  bool PutBack(boost::asio::const_buffer bytes) override {
    const std::size_t held = buffer_.size();
    buffer_.commit(boost::asio::buffer_copy(buffer_.prepare(bytes.size()), bytes));
    // Before whatever was there already.
    auto* front = static_cast<char*>(buffer_.data().data());
    std::rotate(front, front + held, front + held + bytes.size());
    return true;
  }

  boost::asio::awaitable<IoResult> Write(boost::asio::const_buffer buffer) override {
    co_return co_await boost::asio::async_write(socket_, buffer, asTuple());
  }

  void CloseWrite() override {
    boost::system::error_code ec;
    socket_.shutdown(Socket::shutdown_send, ec);
  }

  void Close() override {
    boost::system::error_code ec;
    socket_.close(ec);
  }

  // The peer's address as accept reported it, which spares asking the system for it again.
  void KnowRemote(const typename Socket::endpoint_type& peer) { remote_ = endpointText(peer); }

  // Both ends are asked for several times while a connection is set up; they never change, so the
  // system is asked once each.
  std::string LocalAddr() const override {
    return cached(local_, [this] { return socket_.local_endpoint(ignored_); });
  }
  std::string RemoteAddr() const override {
    return cached(remote_, [this] { return socket_.remote_endpoint(ignored_); });
  }

 private:
  static auto asTuple() { return boost::asio::as_tuple(boost::asio::use_awaitable); }
  static std::string endpointText(const boost::asio::ip::tcp::endpoint& ep) { return EndpointText(ep); }
  // In-memory pipes have no network address.
  static std::string endpointText(const boost::asio::local::stream_protocol::endpoint&) { return "pipe"; }
  // A failed query (the socket closed or not connected) is not kept.
  template <class Query>
  std::string cached(std::string& slot, Query query) const {
    if (!slot.empty()) return slot;
    std::string text = endpointText(query());
    if (!ignored_) slot = text;
    return text;
  }

  Socket socket_;
  boost::beast::flat_buffer buffer_;
  mutable boost::system::error_code ignored_;
  mutable std::string local_, remote_;
};

// An accepted client connection or a gateway connection.
using BufferedConn = StreamConn<boost::asio::ip::tcp::socket>;
// One end of an in-memory connection pair (a socket pair).
using PipeConn = StreamConn<boost::asio::local::stream_protocol::socket>;

}  // namespace orv::tanglet::net
