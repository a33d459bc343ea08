#include "lib/IoPool.h"

#include <algorithm>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/steady_timer.hpp>

namespace orv::lib {

struct IoPool::Loop {
  // Run by one thread; other threads only post to it.
  boost::asio::io_context io{1};
  // Makes the loop's event queue now: its descriptors are taken at start-up, not by whichever
  // connection first lands on the loop.
  boost::asio::steady_timer readied{io};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::thread thread{[this] { io.run(); }};
};

IoPool::IoPool(std::size_t loops) {
  for (std::size_t i = 0; i < std::max<std::size_t>(loops, 1); ++i) loops_.push_back(std::make_unique<Loop>());
}

IoPool::~IoPool() {
  for (auto& loop : loops_) loop->io.stop();
  for (auto& loop : loops_) loop->thread.join();
}

boost::asio::any_io_executor IoPool::At(std::size_t index) const { return loops_.at(index)->io.get_executor(); }

}  // namespace orv::lib
