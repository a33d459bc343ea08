#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "lib/leakybuf.h"
#include "tanglet/common/net/Conn.h"

namespace orv::tanglet::net {

// How one direction of a relay gets its buffer, when it stops early and what it logs.
struct CopyOptions {
  // With a pool, a buffer is leased only once the source turns readable and is handed back after its
  // bytes are written on, so an idle copy holds none (until its first bytes, the source's small
  // read-ahead buffer takes them as they come, see Conn::WaitArrived). Without one, the copy owns a
  // buffer of bufferSize bytes for its whole life.
  orv::lib::LeakyBuf* pool = nullptr;
  std::size_t bufferSize = 32 * 1024;
  // Checked before every read (and again once the source is readable); clear ends the copy without
  // an error and what arrived meanwhile is not passed on.
  const std::atomic<bool>* enabled = nullptr;
  // A named copy logs each read and a failed write under its name; an unnamed one is silent.
  std::string_view name;
};

struct CopyResult {
  boost::system::error_code error;  // empty when the copy stopped because relaying was switched off
  std::uint64_t bytes = 0;
};

// One direction: reads what src has and writes it to dst at once, until a read or write fails or
// the enabled flag is found clear. Neither connection is closed here.
boost::asio::awaitable<CopyResult> Copy(Conn& dst, Conn& src, CopyOptions options = {});

// Copies both ways between the client connection and a pipe end until either direction ends;
// the end of one direction ends the other. Neither connection is closed here.
boost::asio::awaitable<void> Relay(Conn& client, Conn& pipe);

}  // namespace orv::tanglet::net
