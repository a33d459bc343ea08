// The relay loops: each loop is one thread, handed out in turn.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include "lib/IoPool.h"

namespace {

std::thread::id threadOf(const boost::asio::any_io_executor& executor) {
  return boost::asio::post(executor, boost::asio::use_future([] { return std::this_thread::get_id(); })).get();
}

TEST(IoPoolTest, LoopsComeInTurnEachOnAThreadOfItsOwn) {
  orv::lib::IoPool pool(3);
  std::vector<boost::asio::any_io_executor> first;
  for (std::size_t i = 0; i < pool.size(); ++i) first.push_back(pool.Next());
  std::set<std::thread::id> threads;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    // The same loop again after a full turn, and its work always on the same thread.
    auto again = pool.Next();
    EXPECT_TRUE(again == first[i]);
    auto id = threadOf(first[i]);
    EXPECT_EQ(threadOf(again), id);
    EXPECT_NE(id, std::this_thread::get_id());
    threads.insert(id);
  }
  EXPECT_EQ(threads.size(), 3u);
}

// A relay still waiting when the engine ends must not keep the process from ending.
TEST(IoPoolTest, EndsWhileOperationsAreStillWaiting) {
  auto ended = std::async(std::launch::async, [] {
    orv::lib::IoPool pool(2);
    auto executor = pool.Next();
    auto timer = std::make_shared<boost::asio::steady_timer>(executor, std::chrono::hours(1));
    boost::asio::post(executor, [timer] { timer->async_wait([timer](auto) {}); });
  });
  EXPECT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
