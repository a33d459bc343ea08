#pragma once
// The engine's start-up and the process-wide state it fills.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Proxy/Account.h"
#include "Proxy/Auth.h"
#include "Proxy/GatewayTable.h"
#include "Proxy/SessionTable.h"
#include "Proxy/SocksProxy.h"
#include "Proxy/TodayList.h"
#include "Proxy/UdpReporter.h"
#include "lib/IoPool.h"
#include "lib/Printer.h"
#include "lib/functionsV2.h"
#include "lib/ServiceConfig.h"
#include "lib/utils/https5.h"

namespace orv::proxy {

// The command-line settings and the password from standard input.
struct StartOptions {
  std::string user;
  std::string password;
  std::string uuid;
  std::string sessionId;
  std::string innerIp;
  std::string debugIp;
  std::int64_t apiPort = 0;
  std::int64_t proxyPortStart = 0;
  std::int64_t proxyPortNum = 0;
  std::int64_t programPort = 0;
  std::int64_t udpPort = 0;
  std::int64_t debugPort = 0;
};

// The test gateway that replaces every gateway address in debug mode.
struct DebugEndpoints {
  std::string ip;
  std::int64_t port = 0;
  std::string address() const { return ip + ":" + std::to_string(port); }
};

// Everything the engine keeps for the life of the process. One instance, made by InitProxy and
// handed by reference to the routes and tasks that need it.
class Runtime {
 public:
  Runtime(ServiceConfig settings, Account startAccount)
      : config(std::move(settings)), web(utils::WebClient::Make(config)), account(std::move(startAccount)) {}

  // Standard output's lines. First, so that it is gone last: everything below may print, and
  // what it queued is written before the process ends.
  lib::Printer printer;
  // The relays' buffers. Made before the loops that relay, so a relay ended at shutdown while it
  // holds a buffer still has a pool to give it back to.
  lib::LeakyBuf relayBuffers{lib::kRelayBufferSize, lib::kRelayBuffersIdle};
  // Relayed connections, each on one loop from accept to close. Made first, so it outlives
  // anything below that may still hold one of its sockets.
  lib::IoPool connIo{4};
  boost::asio::io_context io;              // every other socket and task; run by a few threads
  boost::asio::thread_pool blocking{4};    // blocking work (child processes, file writes)
  const ServiceConfig config;
  // The web interface's client with the trust store read once, or why it is unusable.
  const boost::system::result<utils::WebClient> web;
  const Account account;                   // the account the engine was started for
  GatewayTable gateways{printer};          // the gateway addresses, guarded by their own lock
  UdpReporter reporter;                    // batch binds reported to the client
  Auth auth{account, gateways, printer};   // the authentication of sessions
  SessionTable sessions{io.get_executor()};  // local port to session
  TodayListTable todayList;                  // exit IP to today-list entry
  // Unix time of the last network test that reached its target; a younger one is not repeated.
  std::atomic<std::int64_t> lastNetworkCheck{0};

  // With these the start and reset routes open port ranges again.
  std::int64_t proxyPortStart = 0;
  std::int64_t proxyPortNum = 0;
  std::int64_t programPort = 0;
  std::optional<DebugEndpoints> debugEndpoints;  // set: debug mode
  std::atomic<bool> relayEnabled{false};

  // The listener table and the connection tasks behind it. Last, so that it goes first: its
  // listeners and connection tasks use everything above.
  SocksProxy ports{*this};

  // Runs f on the blocking pool and resumes the caller on its own executor with the result.
  // Pass a named object moved in (`auto work = [..]{..}; co_await rt.offload(std::move(work));`):
  // g++ 12 bit-copies a temporary with non-trivial members built inside a co_await expression.
  template <class F>
  boost::asio::awaitable<std::invoke_result_t<F>> offload(F f) {
    using R = std::invoke_result_t<F>;
    static_assert(!std::is_void_v<R>, "give the caller something to resume with");
    return boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(R)>(
        [this](auto handler, F work) {
          boost::asio::post(blocking, [handler = std::move(handler), work = std::move(work)]() mutable {
            R result = work();
            auto home = boost::asio::get_associated_executor(handler);
            boost::asio::dispatch(home, [handler = std::move(handler), result = std::move(result)]() mutable {
              std::move(handler)(std::move(result));
            });
          });
        },
        boost::asio::use_awaitable, std::move(f));
  }
};

// Checks the settings, fills the process-wide state, connects the UDP report socket and serves
// the local HTTP interface until that fails. Gives the process's exit status.
int InitProxy(const StartOptions& options);

}  // namespace orv::proxy
