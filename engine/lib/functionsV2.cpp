#include "lib/functionsV2.h"

#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/log.h"

namespace orv::lib {
namespace asio = boost::asio;
namespace {

std::atomic<std::int64_t> copies{0};

struct Running {
  Running() { ++copies; }
  ~Running() { --copies; }
};

}  // namespace

std::int64_t runningCopies() { return copies.load(); }

asio::awaitable<CopyResult> ioCopyV2(std::string_view name, tanglet::net::Conn& dst, tanglet::net::Conn& src,
                                     LeakyBuf& pool, const std::atomic<bool>& enabled) {
  Running running;
  log::debug("ioCopyV2 {} start, running {}", name, runningCopies());
  auto result = co_await tanglet::net::Copy(
      dst, src, {.pool = &pool, .bufferSize = kRelayBufferSize, .enabled = &enabled, .name = name});
  if (result.error) {
    log::debug("ioCopyV2 {} read err:{}", name, log::lazy([&] { return result.error.message(); }));
    if (result.error == asio::error::eof || result.error == asio::error::operation_aborted)
      log::debug("Connection closed");
    else if (result.error == asio::error::timed_out)
      log::debug("Read timed out");
  }
  log::debug("ioCopyV2 {} exit, running {}", name, runningCopies() - 1);
  co_return result;
}

asio::awaitable<RelayResult> ioBindV2(tanglet::net::Conn& upstream, tanglet::net::Conn& client, LeakyBuf& pool,
                                      const std::atomic<bool>& enabled, std::optional<std::chrono::seconds> deadline) {
  using namespace asio::experimental::awaitable_operators;
  // The third branch is the deadline; without one it waits for ever and only ends by cancellation.
  asio::steady_timer timer(co_await asio::this_coro::executor);
  if (deadline) timer.expires_after(*deadline);
  else timer.expires_at(asio::steady_timer::time_point::max());

  RelayResult result;
  // Whichever branch ends first cancels the others' pending wait or write.
  auto first = co_await (ioCopyV2("send", upstream, client, pool, enabled) ||
                         ioCopyV2("recv", client, upstream, pool, enabled) ||
                         timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  switch (first.index()) {
    case 0:
      result.error = std::get<0>(first).error;
      result.sent = std::get<0>(first).bytes;
      break;
    case 1:
      result.error = std::get<1>(first).error;
      result.received = std::get<1>(first).bytes;
      break;
    default:
      result.error = asio::error::timed_out;
  }
  log::debug("err:{}", log::lazy([&] { return result.error.message(); }));
  client.Close();
  upstream.Close();
  log::debug("close done");
  co_return result;
}

}  // namespace orv::lib
