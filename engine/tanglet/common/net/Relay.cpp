/*
 * Passes bytes between two connections, with one Copy for each direction. Copy goes round a loop
 * of waiting on the source, taking a buffer, reading and writing, and returns the error that ended
 * it with the count of bytes passed on. Relay runs two such loops side by side and drops both
 * results.
 */
#include "tanglet/common/net/Relay.h"

#include <memory>
#include <optional>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "lib/log.h"

namespace orv::tanglet::net {
namespace asio = boost::asio;

asio::awaitable<CopyResult> Copy(Conn& dst, Conn& src, CopyOptions options) {
  auto on = [&] { return !options.enabled || options.enabled->load(); };
  std::unique_ptr<std::byte[]> owned;
  if (!options.pool) owned = std::make_unique_for_overwrite<std::byte[]>(options.bufferSize);
  CopyResult result;
  // The first bytes each way (the request behind a handshake, its answer) are due soon.
  bool first = true;
  for (;;) {
    if (!on()) break;
    // Lives for one pass of the loop, so a leased buffer is back in the pool before the next wait.
    std::optional<orv::lib::LeakyBuf::Lease> lease;
    asio::mutable_buffer buffer(owned.get(), options.bufferSize);
    if (options.pool) {
      auto ec = first ? co_await src.WaitArrived() : co_await src.WaitReadable();
      first = false;
      if (ec) {
        result.error = ec;
        break;
      }
      if (!on()) break;
      lease.emplace(options.pool->Get());
      auto bytes = lease->bytes();
      buffer = asio::mutable_buffer(bytes.data(), bytes.size());
    }
    auto [rec, n] = co_await src.Read(buffer);
    // The count is tested before the error: bytes that came along with an error are still written,
    // and an empty read without one just goes round again.
    if (n == 0) {
      if (!rec) continue;
      result.error = rec;
      break;
    }
    if (!options.name.empty()) orv::log::debug("read {} buf size:{}", options.name, n);
    auto [wec, written] = co_await dst.Write(asio::buffer(buffer.data(), n));
    if (wec) {
      result.error = wec;
      if (!options.name.empty())
        orv::log::debug("write {} err:{}", options.name, orv::log::lazy([&] { return result.error.message(); }));
      break;
    }
    result.bytes += written;
  }
  co_return result;
}

asio::awaitable<void> Relay(Conn& client, Conn& pipe) {
  using namespace asio::experimental::awaitable_operators;
  // Whichever copy ends first cancels the other's pending read or write.
  co_await (Copy(pipe, client) || Copy(client, pipe));
}

}  // namespace orv::tanglet::net
