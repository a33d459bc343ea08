/*
 * Calls remote methods over shared TCP connections, one per gateway address. A call takes or dials
 * the connection, files a Waiter under a new sequence number and queues the frame; a single writer
 * sends the queue, and a single reader matches answers to waiters by number, so many calls can
 * overlap and answers may come in any order. A connection that fails once stays failed: it leaves
 * the client's table and fails its waiters, whose calls may then try again on a new one within the
 * same deadline.
 */
#include "lib/utils/rpc/RpcClient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "lib/log.h"
#include "lib/utils/https5.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/lookup.h"

namespace orv::rpc {

namespace asio = boost::asio;
using asio::awaitable;
using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// Errors come back as values next to the result instead of being thrown.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr int kKeepAliveSeconds = 60;

RpcError transport(std::string text) { return {RpcError::Kind::transport, std::move(text)}; }
RpcError deadlineError() { return {RpcError::Kind::deadline, "context deadline exceeded"}; }

// One waiting request: the reader (or a failing connection) fills the result and rings once.
struct Waiter {
  // Room for one message keeps the ring when the answer arrives before the caller has begun to
  // wait.
  explicit Waiter(asio::any_io_executor ex) : ready(ex, 1) {}
  std::mutex mutex;
  std::optional<Result<Frame>> result;
  asio::experimental::concurrent_channel<void(error_code)> ready;

  void deliver(Result<Frame> r) {
    {
      std::lock_guard lock(mutex);
      // The first result wins; a later one is dropped, and the bell is not rung again.
      if (result) return;
      result.emplace(std::move(r));
    }
    // Rung only after the result is stored, so a woken caller finds it, and outside the lock,
    // which that caller takes next.
    ready.try_send(error_code{});
  }
};

// Waits for the channel-like operation or the deadline, whichever comes first; false on the deadline.
template <class Op>
awaitable<bool> beforeDeadline(Op op, Clock::time_point at) {
  asio::steady_timer timer(co_await asio::this_coro::executor, at);
  // The operator cancels whichever side loses and waits for it to finish; index 0 means the
  // operation came first.
  auto r = co_await (std::move(op) || timer.async_wait(kTuple));
  co_return r.index() == 0;
}

// The lookup's failure as the dial error reports it.
std::string lookupText(const std::string& host, const error_code& ec) {
  return "lookup " + host + ": " + (ec == tanglet::net::LookupError::no_address ? std::string("no IPv4 address") : ec.message());
}

}  // namespace

// One connection to one gateway address. Socket work runs on the connection's strand; the table of
// waiting requests and the write queue are guarded by a short mutex that no suspension holds.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // The socket is built on the strand, so strand_ has to be declared before it.
  explicit Connection(asio::any_io_executor ex) : strand_(asio::make_strand(ex)), socket_(strand_) {}

  tcp::socket& socket() { return socket_; }

  // Called once, on a socket that is already connected.
  void start(std::function<void(const Connection*)> onFail) {
    {
      std::lock_guard lock(mutex_);
      onFail_ = std::move(onFail);
    }
    error_code ec;
    socket_.set_option(asio::socket_base::keep_alive(true), ec);
    const int idle = kKeepAliveSeconds;
    ::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &idle, sizeof idle);
    // The loop holds a shared pointer, so the connection lives until its reader ends, even after
    // the client has dropped it.
    asio::co_spawn(strand_, readLoop(shared_from_this()), asio::detached);
  }

  // Lets the client go away first: a failure that comes after this no longer calls back into it.
  void detach() {
    std::lock_guard lock(mutex_);
    onFail_ = nullptr;
  }

  // Takes the next sequence number, files the waiter under it and queues the frame.
  bool send(const std::string& servicePath, const std::string& method, const std::string& payload,
            const std::shared_ptr<Waiter>& waiter, std::uint64_t& seq, std::string& error) {
    bool startWriter = false;
    {
      std::lock_guard lock(mutex_);
      // A connection can fail between being fetched from the table and being used here; the caller
      // then drops it and tries another.
      if (failed_) {
        error = failure_;
        return false;
      }
      seq = nextSeq_++;
      // Filed before the frame can be written, so even an immediate answer finds its waiter.
      // Numbering and queueing under one lock also keeps frames in sequence order.
      pending_[seq] = waiter;
      queue_.push_back(encodeRequest(seq, servicePath, method, payload));
      // Only the send that finds writing_ false starts a writer. A second send meanwhile sees true
      // and leaves its frame to the running one.
      startWriter = !std::exchange(writing_, true);
    }
    // Outside the lock: spawning on the strand may run the writer at once on this thread.
    if (startWriter) asio::co_spawn(strand_, writeLoop(shared_from_this()), asio::detached);
    return true;
  }

  // Does not recall the request: its frame may still be queued or already sent.
  void forget(std::uint64_t seq) {
    std::lock_guard lock(mutex_);
    pending_.erase(seq);
  }

  void close() {
    // Posted because fail touches the socket, which belongs to the strand; the captured pointer
    // keeps the connection alive until then.
    asio::post(strand_, [self = shared_from_this()] { self->fail("use of closed network connection"); });
  }

 private:
  static awaitable<void> readLoop(std::shared_ptr<Connection> self) {
    std::array<std::uint8_t, kHeaderSize> head{};
    std::string body;
    for (;;) {
      // The first byte is read alone, so a peer speaking another protocol is reported at once
      // instead of after 16 bytes.
      auto [ec1, n1] = co_await asio::async_read(self->socket_, asio::buffer(head.data(), 1), kTuple);
      if (ec1) co_return self->failWith(ec1);
      if (head[0] != kMagic) co_return self->fail("wrong magic number: " + std::to_string(head[0]));
      auto [ec2, n2] = co_await asio::async_read(self->socket_, asio::buffer(head.data() + 1, kHeaderSize - 1), kTuple);
      if (ec2) co_return self->failWith(ec2);
      auto header = parseHeader(head.data());
      if (!header) co_return self->fail(header.error().text);
      // The length was bounded by parseHeader, so a peer cannot demand a larger buffer. The buffer
      // is reused from frame to frame.
      body.resize(header->bodyLength);
      auto [ec3, n3] = co_await asio::async_read(self->socket_, asio::buffer(body), kTuple);
      if (ec3) co_return self->failWith(ec3);
      auto frame = parseBody(*header, body);
      // A body that cannot be parsed ends the whole connection, and with it every request waiting
      // on it.
      if (!frame) co_return self->fail(frame.error().text);
      std::shared_ptr<Waiter> waiter;
      {
        std::lock_guard lock(self->mutex_);
        auto it = self->pending_.find(header->seq);
        if (it != self->pending_.end()) {
          // Taken out of the table under the lock, so each waiter is answered by the reader or by
          // fail, not both.
          waiter = std::move(it->second);
          self->pending_.erase(it);
        }
      }
      if (waiter) waiter->deliver(std::move(*frame));  // an answer nobody waits for is dropped
    }
  }

  static awaitable<void> writeLoop(std::shared_ptr<Connection> self) {
    for (;;) {
      std::string frame;
      {
        std::lock_guard lock(self->mutex_);
        if (self->queue_.empty() || self->failed_) {
          // Cleared under the same lock as the check for an empty queue. Otherwise a send in
          // between would see a writer still running and its frame would stay unsent.
          self->writing_ = false;
          co_return;
        }
        // Moved into a local so the bytes stay put during the write while other sends change the
        // queue.
        frame = std::move(self->queue_.front());
        self->queue_.pop_front();
      }
      auto [ec, n] = co_await asio::async_write(self->socket_, asio::buffer(frame), kTuple);
      if (ec) co_return self->failWith(ec);
    }
  }

  void failWith(const error_code& ec) {
    fail(ec == asio::error::eof ? std::string("unexpected EOF") : ec.message());
  }

  // Runs on the strand. Every waiting request fails with the connection's error.
  void fail(const std::string& why) {
    std::unordered_map<std::uint64_t, std::shared_ptr<Waiter>> waiting;
    std::function<void(const Connection*)> onFail;
    {
      std::lock_guard lock(mutex_);
      // Closing the socket below makes the pending read and write fail too and come back here; the
      // first reason is kept.
      if (failed_) return;
      failed_ = true;
      failure_ = why;
      // Waiters and callback are taken out under the lock but used after it, because the callback
      // takes the client's lock, and the client's destructor takes the two locks in the opposite
      // order.
      waiting.swap(pending_);
      queue_.clear();
      onFail.swap(onFail_);
    }
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // The client forgets the connection before the waiters wake, so a call that tries again dials
    // instead of finding this one.
    if (onFail) onFail(this);
    for (auto& [seq, w] : waiting) w->deliver(transport(why));
  }

  asio::strand<asio::any_io_executor> strand_;
  tcp::socket socket_;
  std::mutex mutex_;
  // Numbers are per connection, starting at 0.
  std::uint64_t nextSeq_ = 0;
  bool failed_ = false;
  bool writing_ = false;
  std::string failure_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Waiter>> pending_;
  std::deque<std::string> queue_;
  std::function<void(const Connection*)> onFail_;
};

RpcClient::RpcClient(asio::any_io_executor executor, RpcClientOptions options)
    : executor_(std::move(executor)), options_(std::move(options)) {}

// Detaching comes before closing, so the posted close does not call back into the client being
// destroyed.
RpcClient::~RpcClient() {
  std::lock_guard lock(mutex_);
  for (auto& [address, c] : connections_) {
    c->detach();
    c->close();
  }
  connections_.clear();
}

void RpcClient::forget(const std::string& address, const Connection* connection) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(address);
  // The pointer is compared because the address may already have a newer connection, which a late
  // report about the old one must not remove.
  if (it != connections_.end() && it->second.get() == connection) connections_.erase(it);
}

awaitable<Result<std::shared_ptr<Connection>>> RpcClient::connection(const std::string& address,
                                                                     Clock::time_point deadlineAt) {
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(address);
    if (it != connections_.end()) co_return it->second;
  }
  // The lock is released before dialing, which suspends. Two calls may therefore dial the same
  // address at once; dial settles that at its end.
  co_return co_await dial(address, deadlineAt);
}

awaitable<Result<std::shared_ptr<Connection>>> RpcClient::dial(const std::string& address,
                                                               Clock::time_point deadlineAt) {
  const auto hostPort = tanglet::net::ParseHostPort(address);
  if (!hostPort) co_return transport("dial tcp " + address + ": missing or bad port");
  const std::string& host = hostPort->host;
  const std::uint16_t port = hostPort->port;
  // The earlier limit counts: with 2 s left of the call and a connect timeout of 5 s, dialing ends
  // after 2 s. Lookup and connect share this limit.
  const auto dialEnd = std::min(deadlineAt, Clock::now() + options_.connectTimeout);

  std::vector<tcp::endpoint> endpoints;
  error_code parseError;
  const auto literal = asio::ip::make_address_v4(host, parseError);
  if (!parseError) {
    endpoints.emplace_back(literal, port);
  } else {
    // Gateways are reached over IPv4 only.
    asio::steady_timer timer(co_await asio::this_coro::executor, dialEnd);
    auto r = co_await (tanglet::net::LookupIPv4(host) || timer.async_wait(kTuple));
    // The two timeouts differ for call: a passed deadline ends it, while a connect timeout still
    // allows another attempt.
    if (r.index() == 1) co_return Clock::now() >= deadlineAt ? deadlineError() : transport("dial tcp " + address + ": i/o timeout");
    auto found = std::get<0>(std::move(r));
    if (!found) co_return transport("dial tcp " + address + ": " + lookupText(host, found.error()));
    for (const auto& ip : *found) endpoints.emplace_back(ip, port);
  }

  auto conn = std::make_shared<Connection>(executor_);
  asio::steady_timer timer(co_await asio::this_coro::executor, dialEnd);
  auto r = co_await (asio::async_connect(conn->socket(), endpoints, kTuple) || timer.async_wait(kTuple));
  if (r.index() == 1) co_return Clock::now() >= deadlineAt ? deadlineError() : transport("dial tcp " + address + ": i/o timeout");
  auto [ec, endpoint] = std::get<0>(r);
  if (ec) co_return transport("dial tcp " + address + ": " + ec.message());

  std::lock_guard lock(mutex_);
  // Looked up again because the table may have changed while this call was dialing.
  if (auto it = connections_.find(address); it != connections_.end()) {
    error_code ignored;
    conn->socket().close(ignored);  // another call dialed first: share its connection
    co_return it->second;
  }
  // Started and entered under one lock: a failure reported from another thread waits in forget
  // until the entry is there to remove.
  conn->start([this, address](const Connection* c) { forget(address, c); });
  connections_[address] = conn;
  co_return conn;
}

awaitable<Result<Frame>> RpcClient::call(std::string address, std::string method, std::string payload,
                                         Clock::duration deadline) {
  // One deadline covers all attempts, so trying again never extends the call.
  const auto deadlineAt = Clock::now() + deadline;
  // Returned as it is when the options allow no attempt.
  RpcError last = transport("no attempt made");
  for (int attempt = 0; attempt < options_.attempts; ++attempt) {
    if (Clock::now() >= deadlineAt) co_return deadlineError();
    auto conn = co_await connection(address, deadlineAt);
    if (!conn) {
      if (conn.error().kind == RpcError::Kind::deadline) co_return conn.error();
      last = conn.error();
      continue;
    }
    // Each attempt has its own waiter and sequence number, so nothing left over from an earlier
    // one can answer it.
    auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
    std::uint64_t seq = 0;
    std::string sendError;
    if (!(*conn)->send(options_.servicePath, method, payload, waiter, seq, sendError)) {
      last = transport(sendError);
      // The failed connection may not have left the table yet; without this the next attempt could
      // pick it up again.
      forget(address, conn->get());
      continue;
    }
    if (!co_await beforeDeadline(waiter->ready.async_receive(kTuple), deadlineAt)) {
      (*conn)->forget(seq);  // a late answer is dropped by the reader
      co_return deadlineError();
    }
    Result<Frame> answer = [&] {
      // The bell rings only after deliver has stored a result, so there is one to take.
      std::lock_guard lock(waiter->mutex);
      return std::move(*waiter->result);
    }();
    if (!answer) {
      // Failed results come only from a failing connection, so the request is sent afresh on the
      // next attempt.
      last = answer.error();
      (*conn)->close();
      continue;
    }
    if (answer->header.isError()) {
      // An error answer without metadata carries no error: the reply stays empty.
      if (answer->metadata.empty()) {
        answer->payload.clear();
        co_return answer;
      }
      const std::string* text = answer->meta(options_.errorKey);
      // The gateway did answer, so this is not tried again. The text is empty when the metadata
      // lacks the error key.
      co_return RpcError{RpcError::Kind::service, text ? *text : std::string()};
    }
    co_return answer;
  }
  // All attempts failed in transport; the caller gets the last reason.
  co_return last;
}

}  // namespace orv::rpc
