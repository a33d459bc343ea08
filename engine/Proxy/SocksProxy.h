#pragma once
// The local proxy ports: the listener table, one queue and consumer per port-opening call, and
// one task per connection that picks the upstream by the port's session and relays to it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Proxy/Session.h"
#include "Proxy/SessionTable.h"
#include "tanglet/constant/ConnContext.h"
#include "tanglet/constant/ProxyAdapter.h"
#include "tanglet/listener/mixed/mixed.h"

namespace orv::proxy {

class Runtime;

// A silent gateway must not hold a connection task for ever.
inline constexpr std::chrono::seconds kDialDeadline{30};
// Relays through a standard line's region gateway are cut this long after they start.
inline constexpr std::chrono::hours kOrvs5Deadline{12};
// The static IP's own proxy port.
inline constexpr int kStaticIpPort = 2000;

// The answer written into a local connection that gets no upstream: bare line feeds, no length.
std::string RefusalAnswer(std::string_view message);

// The upstream user name: account-Country-City-Sn-Server-SessionId-IpTime (City without blanks
// and dashes).
std::string ComposeUpstreamUser(std::string_view account, const Session& s);

// The kind of gateway a relay goes through.
enum class UpstreamKind {
  none,     // the unlimited plan's server, or nothing chosen yet
  orvs5,    // a standard line's region gateway: relays are cut after kOrvs5Deadline
  orvflow,  // a flow plan's gateway
  orvisp,   // the static IP's own proxy port
};

// What GetProxy chose for one record.
struct UpstreamChoice {
  std::shared_ptr<tanglet::constant::ProxyAdapter> adapter;  // none: the record is refused
  UpstreamKind kind = UpstreamKind::none;
};

// How a port-opening call treats the ports it does not open.
enum class PortCall {
  bind,   // a bound session's port: the configured range stays as it is
  range,  // the configured range (start-up, start route)
  reset,  // a new configured range: the old one's ports without a session are closed
};

class SocksProxy {
 public:
  explicit SocksProxy(Runtime& rt) : rt_(rt) {}

  // Starts the task that opens [start, start + count) and serves their connections; returns at once.
  void InitSocksV2(std::int64_t start, std::int64_t count, PortCall call);

  // /api/close: closes every listener of the configured range and of every port with a session.
  // The caller holds the session table.
  void CloseAll(SessionTable::Hold& hold);

  // The configured range, as the latest range call left it.
  std::pair<std::int64_t, std::int64_t> configuredRange() const;
  bool listening(std::int64_t port) const;

  boost::asio::awaitable<UpstreamChoice> GetProxy(const tanglet::constant::ConnContext& record);

 private:
  // The listeners one call opened share its queues, one per connection loop, each read on its own
  // loop; when the last of the listeners closes, the queues end.
  struct Group {
    std::vector<std::shared_ptr<tanglet::constant::ConnQueue>> queues;
    std::size_t open = 0;
  };
  struct Entry {
    std::shared_ptr<tanglet::mixed::Listener> listener;
    std::shared_ptr<Group> group;
  };

  boost::asio::awaitable<void> InitSocks(std::int64_t start, std::int64_t count, PortCall call);
  // Under mutex_.
  std::shared_ptr<Group> openRange(std::int64_t start, std::int64_t end);
  void closePort(std::map<std::int64_t, Entry>::iterator it, std::string_view why);
  boost::asio::awaitable<void> consume(std::shared_ptr<tanglet::constant::ConnQueue> queue);
  boost::asio::awaitable<void> serve(std::shared_ptr<tanglet::constant::ConnContext> record);

  Runtime& rt_;
  mutable std::mutex mutex_;  // the listener table; never held across a suspension
  std::map<std::int64_t, Entry> listeners_;
  std::int64_t rangeStart_ = 0;
  std::int64_t openedPortEnd_ = 0;
  std::atomic<std::int64_t> tasks_{0};
};

}  // namespace orv::proxy
