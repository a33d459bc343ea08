#pragma once
// The authentication of sessions: the RPC calls to the gateways for the engine's one account, the
// gateway each call goes to, and the session texts they give. It holds no lock of its own: the
// account never changes, and the gateway table guards itself.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "Proxy/Account.h"
#include "Proxy/GatewayTable.h"
#include "Proxy/Gateways.h"
#include "Proxy/Session.h"
#include "lib/Printer.h"
#include "lib/utils/rpc/RpcClient.h"

namespace orv::proxy {

// Every authentication call runs under the session-table lock while the client waits at most 15 s
// for the binding answer; the call, its dials and its retries all end within this.
inline constexpr std::chrono::seconds kAuthDeadline{10};

class Auth {
 public:
  // The account, the gateway table and the printer outlive it.
  Auth(const Account& account, GatewayTable& gateways, lib::Printer& out)
      : account_(account), gateways_(gateways), out_(out) {}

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

  const Account& account_;
  GatewayTable& gateways_;
  lib::Printer& out_;
  std::unique_ptr<rpc::RpcClient> client_;  // made once before serving, then only read
};

}  // namespace orv::proxy
