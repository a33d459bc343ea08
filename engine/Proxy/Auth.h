#pragma once
// The process-wide authentication object: the account, the gateway addresses, the RPC client and
// the UDP socket towards the client's report port. Its lock is taken last and alone: never hold
// another lock while waiting for it, and never hold it across a suspension.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/udp.hpp>

#include "Proxy/Gateways.h"
#include "Proxy/Session.h"
#include "lib/Printer.h"
#include "lib/utils/rpc/RpcClient.h"

namespace orv::proxy {

// Every authentication call runs under the session-table lock while the client waits at most 15 s
// for the binding answer; the call, its dials and its retries all end within this.
inline constexpr std::chrono::seconds kAuthDeadline{10};

struct Auth {
  // Its lines for standard output go through out, which outlives it.
  explicit Auth(lib::Printer& out) : out_(out) {}

  mutable std::mutex mutex;
  // The account, written once at start-up before any task runs, read-only afterwards.
  std::string User;
  std::string Password;   // never logged
  std::string Uuid;
  std::string SessionId;  // the web session id: a credential, never logged
  std::string InnerIp;
  // Gateway addresses, "host:port"; read and written under mutex only.
  std::string ProxyServer;    // default gateway, "host:6000"
  std::string NAProxyServer;  // "US"
  std::string ASProxyServer;  // "SG"
  std::string EUProxyServer;  // "DE"
  std::string UnlimitProxyServer;
  std::int64_t UdpPort = 0;
  std::unique_ptr<boost::asio::ip::udp::socket> UdpConn;  // connected to 127.0.0.1:UdpPort

  // In debug mode every gateway address is this one ("ip:port"); set before the gateways.
  void SetDebugAddress(std::string address);
  void SetProxyServer(std::string_view host, int port);
  void SetProxyServerRegion(std::string_view host, int port, std::string_view region);
  // Files the unlimited plan's server as host:6002.
  void SetUnlimitServer(std::string_view host);
  Gateways gateways() const;
  std::string GetFlowProxyServer(std::string_view region) const;

  // Makes the RPC client (once, before serving).
  void SetRpcX(boost::asio::any_io_executor executor, std::string errorKey);
  // The RPC address of one call.
  std::string Select(const CallPlan& plan) const;

  // Authenticate one session ("SessionAuth") and write the outcome into it. The Key variant puts
  // the change key into the authenticated session text.
  boost::asio::awaitable<void> refreshUserSn(Session& session);
  boost::asio::awaitable<void> refreshUserSnKey(Session& session);
  // A batch bind: one "SessionBatchAuth" per region group ("SG", "DE", "US"), or one call with an
  // empty region for the unlimited plan. Sessions of other regions are left as they are.
  boost::asio::awaitable<void> refreshApiUserSn(std::vector<Session>& sessions, bool unlimited);
  boost::asio::awaitable<void> BatchAuth(std::vector<Session>& all, bool unlimited, std::string_view region,
                                         const std::vector<std::size_t>& group);

  // account-Country-City-Sn-Server-SessionId-IpTime-State-ClientIp-BindType-PlanTypeKey[-ChangeKey]-AUTH
  std::string returnSessionText(const Session& s, bool withChangeKey) const;

 private:
  boost::asio::awaitable<void> authenticate(Session& session, bool withChangeKey, std::string_view name);

  lib::Printer& out_;
  std::string debugAddress_;                  // guarded by mutex
  std::unique_ptr<rpc::RpcClient> client_;    // made once before serving, then only read
};

}  // namespace orv::proxy
