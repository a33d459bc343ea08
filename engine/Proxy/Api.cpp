/*
 * Fills the route table of the local HTTP interface and guards it. RegisterRoutes ties the
 * handlers to the shared Runtime and installs GuardRequest in the router, which gets a 403 answer
 * for a refused request and nullopt for the others. Under /api/ the peer and the Host header must
 * both be loopback and Origin absent; under /ip/ only the browser's marks decide.
 */
#include "Proxy/Api.h"

#include <algorithm>
#include <cctype>

#include "lib/lib.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace {

using http::verb;

bool isLoopbackHost(std::string_view host) {
  // Drop the port: "[::1]:80", "127.0.0.1:80", "localhost:80".
  if (!host.empty() && host.front() == '[') {
    auto end = host.find(']');
    if (end == std::string_view::npos) return false;
    // For "[::1]:80" the bracket closes at 4, so three characters from 1 give "::1". An IPv6
    // address needs its brackets: a bare "::1" would be cut at its last colon and refused.
    host = host.substr(1, end - 1);
  } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "localhost") return true;
  boost::system::error_code ec;
  auto address = asio::ip::make_address(lower, ec);
  return !ec && address.is_loopback();
}

http::Answer forbidden() {
  http::Answer a = lib::JsonReturn(-1, "forbidden");
  a.status = 403;
  return a;
}

}  // namespace

std::optional<http::Answer> GuardRequest(const http::Request& request) {
  // A page in the user's browser can send requests here; browsers mark them with Origin or
  // Sec-Fetch-Site, and cannot choose the Host header.
  if (request.path.starts_with("/api/")) {
    // The Host test covers a page whose own name resolves to this machine: its requests come from
    // loopback, but still carry that name.
    if (!request.peer.is_loopback() || !isLoopbackHost(request.header("Host")) || request.hasHeader("Origin"))
      return forbidden();
  } else if (request.path.starts_with("/ip/")) {
    if (request.hasHeader("Origin")) return forbidden();
    // Programs that leave the header out pass, and so does "none", which browsers send when the
    // user opens the address directly.
    if (request.hasHeader("Sec-Fetch-Site") && request.header("Sec-Fetch-Site") != "none") return forbidden();
  }
  return std::nullopt;
}

void RegisterRoutes(http::Router& router, Runtime& rt) {
  // The stored handler refers to rt, which must outlive the router, but copies the route pointer,
  // because that is gone when add returns.
  auto add = [&](verb method, const char* path, Route* route) {
    router.add(method, path, [&rt, route](const http::Request& r) { return route(rt, r); });
  };
  add(verb::post, "/api/get_server_status", GetServerStatus);
  add(verb::post, "/api/set_port_session", SetPortSession);
  add(verb::post, "/api/change_port_session", ChangePortSession);
  add(verb::post, "/api/check_port_session", CheckPortSession);
  add(verb::post, "/api/set_port_session_todaylist", SetPortSessionTodaylist);
  add(verb::post, "/api/set_port_ISP", SetISPSession);
  add(verb::post, "/api/del_port_session", DelPortSession);
  add(verb::post, "/api/freed_proxy_port", FreedProxyPort);
  add(verb::post, "/api/get_proxy_port", GetProxyPort);
  add(verb::post, "/api/reset_port", ResetProxyPort);
  add(verb::post, "/api/check_port_status", CheckPortStatus);
  add(verb::post, "/api/checkProxy", CheckProxyState);
  add(verb::post, "/api/checkApiPort", GetSessionPortMap);
  add(verb::get, "/ip/numerous_bind", BatchSetPortSession);
  add(verb::get, "/ip/get_todaylist", GetBindedIp);
  add(verb::get, "/ip/set_todaylist_session", SetTodayListSession);
  // The route exists without a handler of its own: an empty success.
  router.add(verb::post, "/api/changePort", [](const http::Request&) -> asio::awaitable<http::Answer> {
    co_return http::Answer{};
  });
  add(verb::post, "/api/close", CloseProxy);
  add(verb::post, "/api/start", StartProxy);
  router.setGuard(GuardRequest);
}

}  // namespace orv::proxy
