#pragma once
// What a listening socket does when accepting fails for want of descriptors or memory.
#include <chrono>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

namespace orv::tanglet::net {

// Running out of descriptors or memory makes every accept fail at once until something is freed.
bool IsResourceShortage(const boost::system::error_code& ec);

// The pause between accepts while resources are short: it doubles with each failure in a row, up to
// a ceiling, and starts small again after the next accept that succeeds.
class AcceptBackoff {
 public:
  static constexpr std::chrono::milliseconds kFirst{5};
  static constexpr std::chrono::milliseconds kMost{1000};

  // The pause the next Wait takes.
  std::chrono::milliseconds pause() const { return pause_; }
  // Gives the current pause and lengthens the next one.
  std::chrono::milliseconds Next();
  void Succeeded() { pause_ = kFirst; }
  // Waits the current pause and lengthens the next one.
  boost::asio::awaitable<void> Wait(boost::asio::any_io_executor executor);

 private:
  std::chrono::milliseconds pause_ = kFirst;
};

}  // namespace orv::tanglet::net
