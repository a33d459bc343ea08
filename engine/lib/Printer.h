#pragma once
// The engine's informational lines on standard output. The client reads that pipe on its GUI
// thread; while the GUI is busy the pipe fills, and a batch's line (its whole session list) is
// larger than the pipe. So lines are handed to a thread of their own and written there in order;
// the caller only queues the text.
#include <atomic>
#include <cstddef>
#include <string>

#include <boost/asio/thread_pool.hpp>

namespace orv::lib {

class Printer {
 public:
  // Lines queued and not yet written, at most.
  static constexpr std::size_t kMaxQueued = 1024;

  Printer();
  // Waits until every queued line has been written.
  ~Printer();

  // Queues the line (a line feed is added). Beyond a bounded backlog lines are dropped, and the
  // log says how many once writing catches up.
  void print(std::string line);

 private:
  std::atomic<std::size_t> queued_{0};
  std::atomic<std::size_t> dropped_{0};
  boost::asio::thread_pool writer_{1};
};

// The process's one printer of standard output.
void print(std::string line);

}  // namespace orv::lib
