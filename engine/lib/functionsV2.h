#pragma once
// The relay between a local client connection and its upstream connection.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "lib/leakybuf.h"
#include "tanglet/common/net/Relay.h"

namespace orv::lib {

// Relay buffers: a buffer is leased only between a connection turning readable and its bytes being
// written on, so idle relays hold none. Size chosen by bench/relay; idle buffers are capped at 4 MiB.
inline constexpr std::size_t kRelayBufferSize = 128 * 1024;
inline constexpr std::size_t kRelayBuffersIdle = (4u << 20) / kRelayBufferSize;

using tanglet::net::CopyResult;

// One direction: reads what src has and writes it to dst at once, with a buffer of pool, until a
// read or write fails or enabled is found clear before a read.
boost::asio::awaitable<CopyResult> ioCopyV2(std::string_view name, tanglet::net::Conn& dst, tanglet::net::Conn& src,
                                            LeakyBuf& pool, const std::atomic<bool>& enabled);

struct RelayResult {
  boost::system::error_code error;  // what ended the first direction to end
  std::uint64_t sent = 0;           // client to upstream
  std::uint64_t received = 0;       // upstream to client
};

// Both directions at once until either ends (or the deadline passes); then the client and then
// the upstream connection are closed, which ends the other direction.
boost::asio::awaitable<RelayResult> ioBindV2(tanglet::net::Conn& upstream, tanglet::net::Conn& client, LeakyBuf& pool,
                                             const std::atomic<bool>& enabled,
                                             std::optional<std::chrono::seconds> deadline);

// Number of relay directions running now (for log lines).
std::int64_t runningCopies();

}  // namespace orv::lib
