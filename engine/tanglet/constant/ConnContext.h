#pragma once
// The connection record handed from the listeners to the engine core, and the queue it travels on.
#include <array>
#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "tanglet/common/net/Conn.h"
#include "tanglet/constant/Metadata.h"

namespace orv::tanglet::constant {

class ConnContext {
 public:
  virtual ~ConnContext() = default;
  // The local-side connection: the client connection, or the engine's end of an HTTP pipe.
  // The receiver owns it from the moment the record is taken from the queue and must close it.
  virtual std::shared_ptr<net::Conn> Conn() const = 0;
  // A random version-4 UUID drawn when the record was made.
  virtual const std::array<std::uint8_t, 16>& ID() const = 0;
  // Shared with the upstream adapter, which writes ActualIp into it while dialling.
  virtual std::shared_ptr<constant::Metadata> Metadata() const = 0;
};

// A bounded queue of records; a sender waits while it is full.
using ConnQueue = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, std::shared_ptr<ConnContext>)>;

inline constexpr std::size_t ConnQueueCapacity = 10000;

// Puts one record on the queue, waiting while it is full; false when the queue was closed.
boost::asio::awaitable<bool> Send(ConnQueue& queue, std::shared_ptr<ConnContext> record);

}  // namespace orv::tanglet::constant
