#pragma once
// A mixed listener on a loopback address of the test's own, with the queue's records collected,
// and a blocking client to talk to it byte by byte.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "tanglet/constant/ConnContext.h"
#include "tanglet/listener/mixed/mixed.h"

namespace loopback {
namespace asio = boost::asio;
namespace tg = orv::tanglet;
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs an io_context on two threads for the life of the test.
class Runner {
 public:
  Runner() : guard_(asio::make_work_guard(ioc)) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc.run(); });
  }
  ~Runner() { stop(); }
  // Ends the threads; tasks that still refer to a derived fixture never run after this.
  void stop() {
    guard_.reset();
    ioc.stop();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  // Runs the coroutine on executor and waits for its value.
  template <class T>
  T run(asio::any_io_executor executor, asio::awaitable<T> task) {
    return asio::co_spawn(executor, std::move(task), asio::use_future).get();
  }
  template <class T>
  T run(asio::awaitable<T> task) {
    return run(ioc.get_executor(), std::move(task));
  }
  // The next record of a queue, or null once it is closed.
  std::shared_ptr<tg::constant::ConnContext> receive(std::shared_ptr<tg::constant::ConnQueue> queue) {
    return run([](auto q) -> asio::awaitable<std::shared_ptr<tg::constant::ConnContext>> {
      auto [ec, record] = co_await q->async_receive(asio::as_tuple(asio::use_awaitable));
      co_return record;
    }(std::move(queue)));
  }
  asio::io_context ioc;

 private:
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

class Listening : public Runner {
 public:
  explicit Listening(const std::string& ip) {
    queue = std::make_shared<tg::constant::ConnQueue>(ioc.get_executor(), 64);
    auto opened = tg::mixed::New(ioc.get_executor(), ip + ":0", queue);
    if (!opened) throw std::runtime_error(opened.error().text);
    listener = *opened;
    endpoint = listener->LocalEndpoint();
    asio::co_spawn(ioc, collect(), asio::detached);
  }
  ~Listening() {
    listener->Close();
    queue->close();
    stop();
  }

  // The next record, or null after the wait.
  std::shared_ptr<tg::constant::ConnContext> record(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, wait, [&] { return !records_.empty(); })) return nullptr;
    auto r = records_.front();
    records_.erase(records_.begin());
    return r;
  }

  // Reads n bytes from a record's connection, on its own executor.
  std::string readRecord(const std::shared_ptr<tg::constant::ConnContext>& r, std::size_t n) {
    auto conn = r->Conn();
    return run(conn->get_executor(), [](std::shared_ptr<tg::net::Conn> c, std::size_t n) -> asio::awaitable<std::string> {
      std::string s(n, '\0');
      auto ec = co_await tg::net::ReadFull(*c, asio::buffer(s));
      co_return ec ? std::string("<") + ec.message() + ">" : s;
    }(conn, n));
  }

  // The listener's own address as a SOCKS address (type 1).
  Bytes boundAddr() const {
    auto b = endpoint.address().to_v4().to_bytes();
    return Bytes{1, b[0], b[1], b[2], b[3], static_cast<std::uint8_t>(endpoint.port() >> 8),
                 static_cast<std::uint8_t>(endpoint.port() & 0xff)};
  }

  std::shared_ptr<tg::constant::ConnQueue> queue;
  std::shared_ptr<tg::mixed::Listener> listener;
  asio::ip::tcp::endpoint endpoint;

 private:
  asio::awaitable<void> collect() {
    for (;;) {
      auto [ec, r] = co_await queue->async_receive(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return;
      std::lock_guard lock(mutex_);
      records_.push_back(std::move(r));
      cv_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<tg::constant::ConnContext>> records_;
};

// A blocking client socket with a receive time-out, so a test never hangs.
class Client {
 public:
  explicit Client(const asio::ip::tcp::endpoint& to) : socket_(ioc_) {
    // From the test's own address as well, so the record's source is known.
    socket_.open(to.protocol());
    socket_.bind(asio::ip::tcp::endpoint(to.address(), 0));
    socket_.connect(to);
    timeval tv{2, 0};
    ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  void send(const Bytes& b) { asio::write(socket_, asio::buffer(b)); }
  void closeWrite() { socket_.shutdown(asio::socket_base::shutdown_send); }
  void close() { socket_.close(); }
  // Exactly n bytes (recv, not Asio's read, so the receive time-out holds), or fewer when the peer closed or went silent.
  Bytes read(std::size_t n) {
    Bytes out(n);
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = ::recv(socket_.native_handle(), out.data() + got, n - got, 0);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
  }
  struct Rest {
    Bytes data;
    bool closed = false;  // the peer ended the connection (rather than going silent)
  };
  // Everything until the peer closes, or until it stays silent for the time-out.
  Rest readToEnd() {
    Rest rest;
    std::array<std::uint8_t, 4096> buf;
    for (;;) {
      // recv itself, not Asio's read: Asio would wait on past the receive time-out.
      ssize_t n = ::recv(socket_.native_handle(), buf.data(), buf.size(), 0);
      if (n > 0) {
        rest.data.insert(rest.data.end(), buf.begin(), buf.begin() + n);
        continue;
      }
      rest.closed = n == 0 || errno == ECONNRESET;
      return rest;
    }
  }

 private:
  asio::io_context ioc_;
  asio::ip::tcp::socket socket_;
};

}  // namespace loopback
