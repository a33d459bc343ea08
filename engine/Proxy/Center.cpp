/*
 * Starts the engine and keeps it running until its HTTP interface fails. InitProxy checks the
 * settings, loads the service configuration and builds the Runtime on its own stack, then fills
 * the gateway table, queues the background tasks and opens the proxy ports. Last come the report
 * socket and the HTTP interface, served by a few threads while the calling thread waits. Bad
 * settings or configuration give status 1; the failures handled after that are printed and give 0.
 */
#include "Proxy/Center.h"

#include <cstdio>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <fmt/format.h>

#include "FreeMemory.h"
#include "Proxy/Api.h"
#include "Proxy/IpRes.h"
#include "Proxy/SocksProxy.h"
#include "Proxy/User.h"
#include "lib/Printer.h"
#include "lib/http/Server.h"
#include "lib/log.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace {

// With several threads in one io_context, separate tasks on it can run at the same time, so state
// they share needs a lock, an atomic or a strand.
constexpr int kIoThreads = 4;
constexpr auto kFreeMemoryEvery = std::chrono::minutes(1);

// The uuid, session id, program port and debug settings may be missing. Numbers are only tested
// for zero; the API port's range is checked in openApi.
bool settingsComplete(const StartOptions& o) {
  return !o.user.empty() && !o.password.empty() && !o.innerIp.empty() && o.proxyPortStart != 0 &&
         o.proxyPortNum != 0 && o.apiPort != 0 && o.udpPort != 0;
}

boost::system::error_code openApi(asio::ip::tcp::acceptor& acceptor, std::int64_t port) {
  // Checked before the cast to 16 bits, which would turn 65616 into port 80.
  if (port <= 0 || port > 65535) return make_error_code(boost::system::errc::invalid_argument);
  boost::system::error_code ec;
  asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  // Must come before bind to have an effect on it. Each step runs only if the one before
  // succeeded, so ec holds the first failure.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return ec;
}

// The region refresh, the client's checks and binds each run on whichever of a dozen threads
// wakes, and each thread's arena keeps the pages it touched: without this the idle engine's
// resident size climbs by a few pages at every such job. On the blocking pool, since a trim
// holds each arena's lock while it walks it.
asio::awaitable<void> returnFreeMemoryEveryMinute(Runtime& rt) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    // Set anew after each trim, so the minute counts from the end of the last one and trims never
    // overlap.
    timer.expires_after(kFreeMemoryEvery);
    co_await timer.async_wait(asio::use_awaitable);
    auto trim = [] {
      returnFreeMemory();
      // offload does not accept a void result, so the trim returns a value nobody reads.
      return true;
    };
    co_await rt.offload(std::move(trim));
  }
}

}  // namespace

int InitProxy(const StartOptions& o) {
  if (!settingsComplete(o)) {
    lib::Printer().print("Parameter error");  // no runtime yet: a printer of its own, written at once
    return 1;
  }
  ConfigError configError;
  auto config = loadServiceConfig(programDirectory(), configError);
  if (!config) {
    std::fprintf(stderr, "%s\n", configError.message.c_str());
    return 1;
  }
  // The password and the session id are left out of this line.
  log::line("user={} uuid={} inner_ip={} api_port={} proxy_port_start={} proxy_port_num={} program_port={} "
            "udp_port={} debug_ip={} debug_port={}",
            o.user, o.uuid, o.innerIp, o.apiPort, o.proxyPortStart, o.proxyPortNum, o.programPort, o.udpPort,
            o.debugIp, o.debugPort);

  Runtime rt(std::move(*config), Account{o.user, o.password, o.uuid, o.sessionId, o.innerIp});
  // Debug mode needs both the address and the port; one alone is ignored.
  if (!o.debugIp.empty() && o.debugPort != 0) rt.debugEndpoints = DebugEndpoints{o.debugIp, o.debugPort};
  if (rt.debugEndpoints) rt.gateways.SetDebugAddress(rt.debugEndpoints->address());
  rt.gateways.SetProxyServer(rt.config.gatewayDefault, kGatewayPort);
  rt.gateways.SetProxyServerRegion(rt.config.gatewayDe, kGatewayPort, "DE");
  rt.gateways.SetProxyServerRegion(rt.config.gatewayUs, kGatewayPort, "US");
  rt.gateways.SetProxyServerRegion(rt.config.gatewaySg, kGatewayPort, "SG");
  rt.auth.SetRpcX(rt.io.get_executor(), rt.config.rpcErrorKey);
  rt.proxyPortStart = o.proxyPortStart;
  rt.proxyPortNum = o.proxyPortNum;
  rt.programPort = o.programPort;
  rt.relayEnabled = true;
  // Both tasks are only queued here: no thread runs rt.io until the loop near the end, so the
  // set-up in between is finished before their first step.
  asio::co_spawn(rt.io, RefreshRegions(rt), asio::detached);
  asio::co_spawn(rt.io, returnFreeMemoryEveryMinute(rt), asio::detached);
  LoadUserInfo(rt);
  rt.ports.InitSocksV2(o.proxyPortStart, o.proxyPortNum, PortCall::range);
  // A program port of 0 opens no extra listener; otherwise it is a range of one port.
  if (o.programPort > 0) rt.ports.InitSocksV2(o.programPort, 1, PortCall::bind);

  if (auto ec = rt.reporter.Connect(rt.io, o.udpPort)) {
    rt.printer.print("Failed to connect to server111\xEF\xBC\x8C" "err:" + ec.message());
    return 0;
  }

  http::Router router;
  RegisterRoutes(router, rt);
  log::line("api proxy listening {}", o.apiPort);
  asio::ip::tcp::acceptor acceptor(rt.io);
  if (auto ec = openApi(acceptor, o.apiPort)) {
    rt.printer.print("Started failed:" + ec.message());
    return 0;
  }
  auto served = asio::co_spawn(rt.io, http::serve(acceptor, router), asio::use_future);
  std::vector<std::jthread> threads;
  for (int i = 0; i < kIoThreads; ++i) threads.emplace_back([&rt] { rt.io.run(); });
  // Blocks until serve ends with its error. The threads must already be running, since this thread
  // never runs rt.io itself and the future would not become ready.
  auto ec = served.get();
  rt.printer.print("Started failed:" + ec.message());
  // Makes run() return in each thread. The jthreads join when they are destroyed, before the
  // acceptor, the router and rt, so no handler on them outlives what it uses; without the stop
  // that join could wait forever on the endless tasks.
  rt.io.stop();
  return 0;
}

}  // namespace orv::proxy
