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
  bool tryFirst = options.pool && options.tryFirst;
  for (;;) {
    if (!on()) break;
    std::optional<orv::lib::LeakyBuf::Lease> lease;
    asio::mutable_buffer buffer(owned.get(), options.bufferSize);
    IoResult got{asio::error::would_block, 0};
    if (options.pool) {
      if (tryFirst) {
        tryFirst = false;
        lease.emplace(options.pool->Get());
        auto bytes = lease->bytes();
        got = src.TryRead(asio::mutable_buffer(bytes.data(), bytes.size()));
        if (std::get<0>(got) == asio::error::would_block) lease.reset();
      }
      if (!lease) {
        if (auto ec = co_await src.WaitReadable()) {
          result.error = ec;
          break;
        }
        if (!on()) break;
        lease.emplace(options.pool->Get());
      }
      auto bytes = lease->bytes();
      buffer = asio::mutable_buffer(bytes.data(), bytes.size());
    }
    if (std::get<0>(got) == asio::error::would_block) got = co_await src.Read(buffer);
    auto [rec, n] = got;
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
