/*
 * Relays bytes between two connections with one coroutine for each direction. Whatever ends first,
 * a direction or the deadline, goes through State::end, which keeps that outcome and closes both
 * connections so that the remaining copy finishes too. The shared state has no lock, so the
 * executor must run its handlers one at a time, as a loop with a single thread does.
 */
#include "lib/functionsV2.h"

#include <exception>
#include <memory>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/log.h"

namespace orv::lib {
namespace asio = boost::asio;
namespace {

std::atomic<std::int64_t> copies{0};

// Counts by lifetime, so a direction that leaves through an exception is subtracted as well.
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
  // The guard still counts this direction here, hence the minus one: the first of two to leave
  // logs 1.
  log::debug("ioCopyV2 {} exit, running {}", name, runningCopies() - 1);
  co_return result;
}

asio::awaitable<RelayResult> ioBindV2(tanglet::net::Conn& upstream, tanglet::net::Conn& client, LeakyBuf& pool,
                                      const std::atomic<bool>& enabled, std::optional<std::chrono::seconds> deadline) {
  // "recv" runs as a task of its own and "send" in this one, both on this executor; the first of
  // them (or the deadline) to end closes both connections, which ends the other. This frame outlives
  // both directions: it waits for "recv" before it returns.
  struct State {
    tanglet::net::Conn& client;
    tanglet::net::Conn& upstream;
    RelayResult result;
    bool ended = false;
    // Later calls change nothing, so the result holds the byte count of the first direction alone:
    // if "recv" ends first after 5000 bytes, received is 5000 and sent stays 0. The flag is set
    // before the closes because they make the other direction end and call this again.
    void end(RelayResult first) {
      if (ended) return;
      ended = true;
      result = first;
      log::debug("err:{}", log::lazy([this] { return result.error.message(); }));
      client.Close();
      upstream.Close();
    }
  } state{client, upstream};
  auto executor = co_await asio::this_coro::executor;

  // A deadline's handler can still run (cancelled, or expired just too late) after this frame is
  // gone; the flag it shares tells it so.
  std::optional<asio::steady_timer> timer;
  std::shared_ptr<bool> over;
  if (deadline) {
    over = std::make_shared<bool>(false);
    timer.emplace(executor, *deadline);
    timer->async_wait([over, &state](boost::system::error_code ec) {
      if (!ec && !*over) state.end(RelayResult{.error = asio::error::timed_out});
    });
  }

  bool recvDone = false;
  std::exception_ptr recvFault;
  // Room for one message lets "recv" report its end while this coroutine is still busy with "send"
  // and nobody is receiving yet.
  asio::experimental::channel<void(boost::system::error_code)> recvEnded(executor, 1);
  asio::co_spawn(executor, ioCopyV2("recv", client, upstream, pool, enabled),
                 [&](std::exception_ptr fault, CopyResult r) {
                   recvDone = true;
                   recvFault = fault;
                   // The error code only marks the relay as aborted; the exception itself is kept
                   // in recvFault and rethrown at the end.
                   state.end(fault ? RelayResult{.error = asio::error::operation_aborted}
                                   : RelayResult{.error = r.error, .received = r.bytes});
                   recvEnded.try_send(boost::system::error_code{});
                 });
  std::exception_ptr sendFault;
  try {
    auto sent = co_await ioCopyV2("send", upstream, client, pool, enabled);
    state.end(RelayResult{.error = sent.error, .sent = sent.bytes});
  } catch (...) {
    // The exception is held back because "recv" still uses this frame, and a co_await is not
    // allowed inside a catch block.
    sendFault = std::current_exception();
    state.end(RelayResult{.error = asio::error::operation_aborted});
  }
  // as_tuple hands a channel error back as a value, so this wait does not throw ahead of the
  // timer's cleanup.
  if (!recvDone) co_await recvEnded.async_receive(asio::as_tuple(asio::use_awaitable));
  if (timer) {
    *over = true;
    timer->cancel();
  }
  // When both directions failed with an exception, the one from "send" is passed on.
  if (sendFault) std::rethrow_exception(sendFault);
  if (recvFault) std::rethrow_exception(recvFault);
  log::debug("close done");
  co_return state.result;
}

}  // namespace orv::lib
