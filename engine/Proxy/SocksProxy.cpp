/*
 * Opens the local proxy ports and relays what clients send through them. InitSocks opens a range
 * of listeners that feed one shared queue per connection loop; consume takes records off a queue
 * and starts serve for each; serve gets an upstream from GetProxy, dials it under a deadline and
 * relays, or the client gets a refusal. The listener table and the configured range are shared
 * under mutex_. Where the session table is needed as well, it is locked first, and that order must
 * be kept. When the last listener of a group closes, an empty record on each queue ends its
 * consumer.
 */
#include "Proxy/SocksProxy.h"

#include <array>
#include <charconv>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "Proxy/Center.h"
#include "Proxy/Gateways.h"
#include "lib/Printer.h"
#include "lib/functionsV2.h"
#include "lib/log.h"
#include "tanglet/adapter/outbound/outbound.h"
#include "tanglet/common/net/addr.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace tg = orv::tanglet;
using tg::constant::ConnContext;
using tg::constant::ConnQueue;

namespace {

// Closing is all a dropped local connection needs: nothing is waiting to be read from it.
void CloseConn2(const std::shared_ptr<tg::net::Conn>& conn) {
  if (conn) conn->Close();
}

// Bytes the client already sent (a request behind its CONNECT) would turn the close into a reset
// that can destroy the refusal before the client reads it; so the refusal ends with a half close,
// and what the client still sends is read and dropped for a short, bounded while.
constexpr std::chrono::seconds kRefusalLinger{2};
constexpr std::size_t kRefusalDrainLimit = 64 * 1024;

// Ends at the first read error, which includes the client's end of stream, or once the limit is
// reached. The limit is tested before a read, so full reads of 4096 bytes end after 16 of them,
// and the total can pass 65536 by less than one buffer.
asio::awaitable<void> drain(tg::net::Conn& conn) {
  std::array<char, 4096> sink;
  for (std::size_t total = 0; total < kRefusalDrainLimit;) {
    auto [ec, n] = co_await conn.Read(asio::buffer(sink));
    if (ec) co_return;
    total += n;
  }
}

asio::awaitable<void> refuse(tg::net::Conn& conn, std::string_view message) {
  using namespace asio::experimental::awaitable_operators;
  // The temporary answer lives until the end of this full expression, so the buffer stays valid
  // while the write is suspended. After a failed write there is nothing left to protect, so the
  // linger is skipped.
  if (auto [ec, n] = co_await conn.Write(asio::buffer(RefusalAnswer(message))); ec) co_return;
  conn.CloseWrite();
  asio::steady_timer linger(co_await asio::this_coro::executor, kRefusalLinger);
  // Whichever side finishes first cancels the other. as_tuple turns the timer's cancellation into
  // a plain result instead of an exception.
  co_await (drain(conn) || linger.async_wait(asio::as_tuple(asio::use_awaitable)));
}

// Counts its own lifetime, so the number falls again on every way out of a coroutine, exceptions
// included. The counter must outlive it.
struct Counted {
  explicit Counted(std::atomic<std::int64_t>& n) : n_(n) { ++n_; }
  ~Counted() { --n_; }
  std::atomic<std::int64_t>& n_;
};

}  // namespace

// The message is the body after the blank line. With no length given, the body ends where the
// sender closes its side, which the half close in refuse provides.
std::string RefusalAnswer(std::string_view message) {
  return fmt::format(
      "HTTP/1.1 401 Unauthorized\nContent-Type: text/plain; charset=utf-8\nWWW-Authenticate: Basic "
      "realm=\"mere_quill\"\n\n{}",
      message);
}

// Dashes separate the fields, so a dash inside the city would shift those behind it; the other
// fields go in unchanged. Account "acc" with Country "US" starts the name "acc-US-".
std::string ComposeUpstreamUser(std::string_view account, const Session& s) {
  return fmt::format("{}-{}-{}-{}-{}-{}-{}", account, s.Country, TrimAll(s.City), s.Sn, s.Server, s.SessionId, s.IpTime);
}

void SocksProxy::InitSocksV2(std::int64_t start, std::int64_t count, PortCall call) {
  rt_.printer.print(fmt::format("InitSocksV2 start={} count={}", start, count));
  asio::co_spawn(rt_.io, InitSocks(start, count, call), asio::detached);
}

// Half open: the second number is one past the last port. It starts as {0, 0}, an empty range, and
// covers ports that failed to open too; listening tells whether a single port is open.
std::pair<std::int64_t, std::int64_t> SocksProxy::configuredRange() const {
  std::lock_guard lock(mutex_);
  return {rangeStart_, openedPortEnd_};
}

bool SocksProxy::listening(std::int64_t port) const {
  std::lock_guard lock(mutex_);
  return listeners_.contains(port);
}

// A port that already listens keeps its old group, and one that fails to open is only logged, so
// open can be less than end - start. For 5000 to 5003 with 5001 already listening, the group ends
// with open = 2.
std::shared_ptr<SocksProxy::Group> SocksProxy::openRange(std::int64_t start, std::int64_t end) {
  auto group = std::make_shared<Group>();
  for (std::size_t i = 0; i < rt_.connIo.size(); ++i)
    group->queues.push_back(std::make_shared<ConnQueue>(rt_.connIo.At(i), tg::constant::ConnQueueCapacity));
  // Every connection loop accepts on every port of the group, so a connection stays on the thread
  // that accepted it.
  std::vector<tg::mixed::ConnHome> homes;
  for (std::size_t i = 0; i < group->queues.size(); ++i) homes.push_back({rt_.connIo.At(i), group->queues[i]});
  for (std::int64_t port = start; port < end; ++port) {
    if (listeners_.contains(port)) {
      log::line("port is already listening: {}", port);
      continue;
    }
    log::line("Enable port : {}", port);
    auto listener = tg::mixed::New(rt_.io.get_executor(), fmt::format(":{}", port), homes);
    if (!listener) {
      log::line("{}", listener.error().text);
      continue;
    }
    // open must equal the number of table entries that point to this group, because closePort
    // counts it down to decide when the queues end.
    listeners_.emplace(port, Entry{*listener, group});
    ++group->open;
  }
  return group;
}

// Erases the entry, so the caller's iterator is invalid afterwards.
void SocksProxy::closePort(std::map<std::int64_t, Entry>::iterator it, std::string_view why) {
  log::line("{} {}", why, it->first);
  it->second.listener->Close();
  // Copied before the erase, which destroys the entry's own reference to the group.
  auto group = it->second.group;
  listeners_.erase(it);
  // In a group of two ports the first close leaves open at 1 and returns; the second brings it to
  // 0 and ends the queues.
  if (--group->open > 0) return;
  // Each queue is closed behind the records already on it: an empty record marks the end, and the
  // consumer takes what handshakes still in flight added before it closes the queue.
  for (const auto& queue : group->queues)
    asio::co_spawn(
        queue->get_executor(), [queue]() -> asio::awaitable<void> { co_await tg::constant::Send(*queue, nullptr); },
        asio::detached);
}

asio::awaitable<void> SocksProxy::InitSocks(std::int64_t start, std::int64_t count, PortCall call) {
  // A negative count becomes an empty range. A reset with count 0 therefore opens nothing and
  // closes every port of the old range that has no session.
  const std::int64_t end = start + std::max<std::int64_t>(count, 0);
  std::optional<SessionTable::Hold> hold;
  // Taken before mutex_, since waiting here may suspend and mutex_ must not be held then. Keeping
  // it through the loop below means no session can be filed between the check of a port and its
  // closing.
  if (call == PortCall::reset) hold.emplace(co_await rt_.sessions.lock());
  std::shared_ptr<Group> group;
  {
    std::lock_guard lock(mutex_);
    // The new range opens before the old one is trimmed, so ports in both keep listening without a
    // gap.
    group = openRange(start, end);
    if (call == PortCall::reset) {
      // What the previous configured range covered and the new one does not.
      for (std::int64_t port = rangeStart_; port < openedPortEnd_; ++port) {
        // With an old range of 5000 to 5010 and a new one of 5005 to 5015, only 5000 to 5004 go on
        // to be closed.
        if (port >= start && port < end) continue;
        auto it = listeners_.find(port);
        if (it == listeners_.end()) continue;
        // A port kept here may lie outside the new configured range; CloseAll still reaches it
        // through its session.
        if (hold->find(port)) {
          log::line("still listening used port {}", port);
          continue;
        }
        closePort(it, "Close the listening port:");
      }
    }
    if (call != PortCall::bind) {
      rangeStart_ = start;
      openedPortEnd_ = end;
    }
  }
  hold.reset();
  // With no port open nothing can feed the queues, so no consumer is started and the group goes
  // away on return.
  if (group->open == 0) co_return;
  for (const auto& queue : group->queues) asio::co_spawn(queue->get_executor(), consume(queue), asio::detached);
}

// Two passes are needed because a bound port may lie outside the configured range. The second
// finds no entry for ports the first has closed. Sessions and the range's numbers stay as they
// are.
void SocksProxy::CloseAll(SessionTable::Hold& hold) {
  std::lock_guard lock(mutex_);
  for (std::int64_t port = rangeStart_; port < openedPortEnd_; ++port) {
    if (auto it = listeners_.find(port); it != listeners_.end()) closePort(it, "Close listening port :");
  }
  for (const auto& s : hold.all()) {
    if (auto it = listeners_.find(s.Port); it != listeners_.end()) closePort(it, "Close listening port :");
  }
}

asio::awaitable<void> SocksProxy::consume(std::shared_ptr<ConnQueue> queue) {
  for (;;) {
    auto [ec, record] = co_await queue->async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    if (!record) break;
    log::debug("do conn: {}", log::lazy([&] { return record->Metadata()->MarshalJSON(); }));
    // Fetched in its own statement: argument evaluation order is unspecified, and record could
    // already be moved from if both stood in one call.
    auto executor = record->Conn()->get_executor();
    asio::co_spawn(executor, serve(std::move(record)), asio::detached);
  }
  for (;;) {
    std::shared_ptr<ConnContext> late;
    // try_receive does not wait, so this loop ends as soon as the queue is empty.
    if (!queue->try_receive([&](boost::system::error_code, std::shared_ptr<ConnContext> r) { late = std::move(r); }))
      break;
    if (!late) continue;
    auto executor = late->Conn()->get_executor();
    asio::co_spawn(executor, serve(std::move(late)), asio::detached);
  }
  queue->close();
}

// Finds the session of the port the client connected to, checks that it can be used, picks the
// gateway from the session's kind and builds the adapter from the client's protocol. Refusals are
// written to the client in here, so serve only has to close the connection when the adapter is
// missing.
asio::awaitable<UpstreamChoice> SocksProxy::GetProxy(const ConnContext& record) {
  const auto& m = *record.Metadata();
  auto& local = *record.Conn();
  std::int64_t port = 0;
  // Text that is no number leaves port at 0, and the lookup is then made for port 0.
  std::from_chars(m.LocPort.data(), m.LocPort.data() + m.LocPort.size(), port);
  log::debug("GetProxy {} port {}", log::lazy([&] { return m.MarshalJSON(); }), port);

  // What the choice reads of the port's session, taken under the table's lock (the session itself
  // stays in the table).
  struct Picked {
    std::int64_t BindType = 0;
    bool IsLimit = false;
    bool noSn = false;
    std::string Server, UnlimitServer, PlanTypeKey, ClientIp, ServerRegion, user;
  };
  std::optional<Picked> found;
  // The only place that fills found; if it is still empty after the read, the port has no session.
  auto pick = [&](const Session& s) {
    auto& p = found.emplace();
    p.BindType = s.BindType;
    p.IsLimit = s.IsLimit;
    p.noSn = s.Sn.empty();
    p.Server = s.Server;
    if (s.BindType == kBindStatic) return;
    p.UnlimitServer = s.UnlimitServer;
    p.PlanTypeKey = s.PlanTypeKey;
    p.ClientIp = s.ClientIp;
    p.ServerRegion = s.ServerRegion;
    p.user = ComposeUpstreamUser(rt_.account.User, s);
  };
  // A free table is taken without a turn of the loop; a held one (a bind) is waited for.
  if (auto held = rt_.sessions.tryLock()) {
    held->read(port, pick);
  } else {
    auto hold = co_await rt_.sessions.lock();
    hold.read(port, pick);
  }
  // This coroutine uses its captures through the lambda object, so it must be awaited while this
  // frame is alive, as each call below does.
  auto refused = [&](std::string_view why) -> asio::awaitable<UpstreamChoice> {
    log::debug("{}", why);
    co_await refuse(local, fmt::format("errorMsg: {}", why));
    co_return UpstreamChoice{};
  };
  if (!found) co_return co_await refused("No IP selected for this port");
  const Picked& s = *found;
  const bool isStatic = s.BindType == kBindStatic;
  // Sn is part of the upstream user name, which static lines do not send.
  if (s.noSn && !isStatic) co_return co_await refused("The IP specified by the port is not available");
  if (rt_.gateways.noDefault()) co_return co_await refused("Service acquisition failed");

  const std::string& user = isStatic ? rt_.account.User : s.user;
  log::debug("user: {}", user);

  UpstreamChoice choice;
  std::string address;
  // Tested before the other kinds, so it wins over them. kind stays none, which means serve sets
  // no relay deadline.
  if (s.IsLimit) {
    address = fmt::format("{}:{}", s.UnlimitServer, kUnlimitPort);
    rt_.gateways.SetUnlimitServer(s.UnlimitServer);
  } else if (isStatic) {
    address = fmt::format("{}:{}", s.Server, kStaticIpPort);
    choice.kind = UpstreamKind::orvisp;
  } else if (isFlowPlanKey(s.PlanTypeKey, s.ClientIp, rt_.printer)) {
    address = rt_.gateways.GetFlowProxyServer(s.ServerRegion);
    choice.kind = UpstreamKind::orvflow;
  } else {
    address = regionGateway(rt_.gateways.snapshot(), s.ServerRegion);
    choice.kind = UpstreamKind::orvs5;
  }
  log::debug("select proxyServer {} {}", address, log::lazy([&] { return tg::constant::TypeName(m.Type); }));

  const auto gateway = tg::net::ParseHostPort(address);
  if (!gateway) {
    auto failed = co_await refused("proxy server fail");
    failed.kind = choice.kind;
    co_return failed;
  }
  const std::string& host = gateway->host;
  const int gatewayPort = gateway->port;
  const std::string& password = rt_.account.Password;

  using tg::constant::Type;
  if (m.Type == Type::HTTP || m.Type == Type::HTTPCONNECT) {
    tg::outbound::HttpOption o;
    o.Name = "http";
    o.Server = host;
    o.Port = gatewayPort;
    if (!isStatic) {
      o.UserName = user;
      o.Password = password;
    }
    choice.adapter = tg::outbound::NewHttp(o);
    log::debug("http {} {} {} {} {}", s.BindType, isStatic ? "is isp or dc" : "not isp or dc", address, user,
               log::lazy([&] { return m.String(); }));
  } else if (m.Type == Type::SOCKS5 || m.Type == Type::SOCKS4) {
    // SOCKS4 clients have had their success reply from the listener like SOCKS5 ones; they go
    // upstream the same way rather than being dropped.
    tg::outbound::Socks5Option o;
    o.Name = "socks5";
    o.Server = host;
    o.Port = gatewayPort;
    if (isStatic) {
      choice.adapter = tg::outbound::NewSocks5(o);
    } else {
      o.UserName = user;
      o.Password = password;
      choice.adapter = tg::outbound::NewSocks8(o);
    }
    log::debug("socks5 {} {} {} {} {}", s.BindType, isStatic ? "is isp or dc" : "not isp or dc", address, user,
               log::lazy([&] { return m.String(); }));
  }
  // A record of another type arrives here without an adapter and without an answer; serve then
  // just closes it.
  co_return choice;
}

// Runs one connection from choice to end of relay. The shared pointers in this frame keep both
// connections alive across each suspension, so the references handed on stay valid.
asio::awaitable<void> SocksProxy::serve(std::shared_ptr<ConnContext> record) {
  Counted counted(tasks_);
  log::debug("connection tasks {}", tasks_.load());
  auto local = record->Conn();
  auto metadata = record->Metadata();
  auto choice = co_await GetProxy(*record);
  if (!choice.adapter) {
    CloseConn2(local);
    co_return;
  }
  log::debug("dial {}", log::lazy([&] { return metadata->MarshalJSON(); }));

  // The deadline cancels the dial where it stands (connect, lookup or handshake). Its handler can
  // run after this task has moved on (cancelled, or expired just too late): what it touches is shared.
  struct DialDeadline {
    asio::cancellation_signal cancel;
    bool over = false;
    bool fired = false;
  };
  auto executor = co_await asio::this_coro::executor;
  auto watch = std::make_shared<DialDeadline>();
  asio::steady_timer timer(executor, kDialDeadline);
  timer.async_wait([watch](boost::system::error_code ec) {
    if (ec || watch->over) return;
    watch->fired = true;
    watch->cancel.emit(asio::cancellation_type::terminal);
  });
  // Spawned as a coroutine of its own so that the signal ends only the dial and this task goes on
  // to report the failure.
  auto dialed = co_await asio::co_spawn(executor, choice.adapter->DialContext(*metadata),
                                        asio::bind_cancellation_slot(watch->cancel.slot(), asio::use_awaitable));
  // Set before the cancel: a handler whose timer has already expired can no longer be cancelled
  // and would run with no error, so the flag is what stops it.
  watch->over = true;
  timer.cancel();
  std::shared_ptr<tg::constant::Conn> upstream;
  std::string failure;
  // A dial that succeeded is used even if the deadline fired meanwhile. Otherwise fired decides
  // the text, so the client reads of a timeout and not of a cancelled operation.
  if (dialed) upstream = *dialed;
  else if (watch->fired) failure = choice.adapter->Addr() + " i/o timeout";
  else failure = dialed.error().text;
  if (!upstream) {
    log::debug("{} error: {}", log::lazy([&] { return metadata->MarshalJSON(); }), failure);
    log::debug("target port {}", metadata->DstPort);
    co_await refuse(*local, "dialErr: " + failure);
    CloseConn2(local);
    co_return;
  }
  std::optional<std::chrono::seconds> deadline;
  if (choice.kind == UpstreamKind::orvs5) deadline = kOrvs5Deadline;
  co_await lib::ioBindV2(*upstream, *local, rt_.relayBuffers, rt_.relayEnabled, deadline);
}

}  // namespace orv::proxy
