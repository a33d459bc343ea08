#pragma once
// The port-session table: local port to Session, at most one session per port.
//
// Its lock is asynchronous: lock() suspends the calling task until the table is free, never the
// thread, so a bind can hold the table across its authentication call (seconds) while every other
// request and connection task keeps its thread. Every reader and writer takes it, in FIFO order.
// Beneath it a short mutex guards the map itself; it is taken by each access of a Hold below and
// never held across a suspension.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "Proxy/Session.h"

namespace orv::proxy {

class SessionTable {
 public:
  explicit SessionTable(boost::asio::any_io_executor executor);

  // Proof of holding the table's lock; the lock is released when the Hold is destroyed.
  // Every access to the sessions goes through a Hold.
  class Hold {
   public:
    Hold(Hold&& other) noexcept : table_(std::exchange(other.table_, nullptr)) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold();

    std::optional<Session> find(std::int64_t port) const;
    // Hands the port's session to read, in place, under the map's mutex; false when there is none.
    // For a caller that needs a few of its fields (read must not block nor take the table).
    template <class Read>
    bool read(std::int64_t port, Read&& read) const {
      std::lock_guard lock(table_->mutex_);
      auto it = table_->sessions_.find(port);
      if (it == table_->sessions_.end()) return false;
      read(std::as_const(it->second));
      return true;
    }
    // Files the session under its Port, replacing the session there.
    void put(Session session);
    bool erase(std::int64_t port);
    // Changes the session of port in place; false when there is none.
    bool update(std::int64_t port, const std::function<void(Session&)>& change);
    // One port per line: every port other than keep whose session has this Sn loses it.
    void dropOtherPortsOf(std::string_view sn, std::int64_t keep);
    // Removes every session for which drop is true.
    void eraseIf(const std::function<bool(const Session&)>& drop);
    // Copies of all sessions, by port.
    std::vector<Session> all() const;
    bool empty() const;

   private:
    friend class SessionTable;
    explicit Hold(SessionTable* table) : table_(table) {}
    SessionTable* table_;
  };

  // Waits for the lock without blocking the thread.
  boost::asio::awaitable<Hold> lock();
  // Takes the lock only when it is free at once, without suspending (start-up; a connection's one
  // look-up). A free lock has no waiters, so this jumps no queue.
  std::optional<Hold> tryLock();

 private:
  void release();

  // A one-slot channel used as a semaphore: a sent token is the held lock.
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> gate_;
  mutable std::mutex mutex_;
  std::map<std::int64_t, Session> sessions_;
};

}  // namespace orv::proxy
