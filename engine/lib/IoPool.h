#pragma once
// A few event loops, each run by one thread of its own. A relayed connection lives on one loop
// from accept to close, so its reads and writes resume on the thread that saw them become ready,
// with no hand-over between threads on every chunk.
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

namespace orv::lib {

class IoPool {
 public:
  explicit IoPool(std::size_t loops);
  ~IoPool();  // stops the loops and joins their threads
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  // The loops in turn; safe from any thread.
  boost::asio::any_io_executor Next() { return At(NextIndex()); }
  // The same turn as an index below size(), for callers that keep something per loop.
  std::size_t NextIndex() { return next_.fetch_add(1, std::memory_order_relaxed) % loops_.size(); }
  boost::asio::any_io_executor At(std::size_t index) const;
  std::size_t size() const { return loops_.size(); }

 private:
  struct Loop;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace orv::lib
