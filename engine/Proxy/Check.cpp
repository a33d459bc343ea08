/*
 * Probes the network directly and through a proxy, and reads the outcome. checkNetworkConnectivity
 * dials the configured target without a proxy and leaves the time of a success in
 * rt.lastNetworkCheck. CheckS5Proxy fetches a page through the given proxy and reduces the answer
 * to an optional error text, the form that classifyCheck turns into a code, a message and a
 * verdict. The remaining functions judge URL and proxy texts without any network access.
 */
#include "Proxy/Check.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>

#include "Proxy/BindForm.h"
#include "lib/log.h"
#include "lib/utils/jwt.h"
#include "tanglet/common/net/addr.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace {

constexpr std::chrono::seconds kNetworkTestTimeout{5};
constexpr std::chrono::seconds kCheckTimeout{30};

// Fragments of an error text, compared in lower case.
constexpr std::array<std::string_view, 1> kTimedOut{"context deadline exceeded"};
// The line answered: a refusal of the exit or an answer cut short still proves the way works.
constexpr std::array<std::string_view, 4> kAnswered{"ip forbidden", "ip banned access", "unexpected EOF", "timeout"};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

template <std::size_t N>
bool containsAny(const std::string& lowered, const std::array<std::string_view, N>& fragments) {
  // The fragments are lowered here too, so "unexpected EOF" in the table matches "unexpected eof".
  // The searched text must already be in lower case.
  return std::any_of(fragments.begin(), fragments.end(),
                     [&](std::string_view f) { return lowered.find(lower(f)) != std::string::npos; });
}

}  // namespace

bool isValidURL(std::string_view text) {
  if (boost::urls::parse_absolute_uri(text)) return true;
  if (text.starts_with("/") && boost::urls::parse_origin_form(text)) return true;
  auto reference = boost::urls::parse_uri_reference(text);
  if (!reference || reference->has_scheme()) return false;
  return static_cast<bool>(boost::urls::parse_absolute_uri("http://" + std::string(text)));
}

std::string chooseScheme(std::string_view text) {
  if (auto url = boost::urls::parse_uri_reference(text); url && url->has_scheme()) return std::string(text);
  return "http://" + std::string(text);
}

std::int64_t portOfProxy(std::string_view proxy) {
  const auto colon = proxy.find(':');
  if (colon == std::string_view::npos) return 0;
  std::string_view rest = proxy.substr(colon + 1);
  rest = rest.substr(0, rest.find(':'));
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
  return parseDecimal(rest);
}

std::optional<asio::ip::tcp::endpoint> ownListener(std::string_view proxy, std::string_view innerIp,
                                                   const std::function<bool(std::int64_t)>& listening) {
  const auto colon = proxy.find(':');
  // A second colon is refused, which also rules out IPv6 literals such as "::1".
  if (colon == std::string_view::npos || proxy.substr(colon + 1).find(':') != std::string_view::npos)
    return std::nullopt;
  std::string host(proxy.substr(0, colon));
  // make_address reads numeric addresses and resolves no names, so this name is mapped by hand.
  if (host == "localhost") host = "127.0.0.1";
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  const std::int64_t port = portOfProxy(proxy);
  if (ec || !isPort(port)) return std::nullopt;
  if (!address.is_loopback() && address.to_string() != innerIp) return std::nullopt;
  if (!listening(port)) return std::nullopt;
  return asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

CheckOutcome classifyCheck(const std::optional<std::string>& error) {
  if (!error) return {0, "OK", true};
  log::line("socks5 check fail,err:{}", *error);
  const std::string lowered = lower(*error);
  // Tested before kAnswered: a text with both "context deadline exceeded" and "timeout" gives -1,
  // while "timeout" alone passes.
  if (containsAny(lowered, kTimedOut)) {
    log::line("proxy check timeout!");
    return {-1, *error, false};
  }
  if (containsAny(lowered, kAnswered)) {
    log::line("proxy check forbidden or has resp in time!");
    return {0, "OK", true};
  }
  return {-1, *error, false};
}

asio::awaitable<bool> checkNetworkConnectivity(Runtime& rt) {
  using namespace asio::experimental::awaitable_operators;
  const std::string& target = rt.config.networkTest;
  const auto hostPort = tanglet::net::ParseHostPort(target);
  if (!hostPort) {
    log::line("network not ok:the network test target has no port");
    co_return false;
  }
  const std::string& host = hostPort->host;
  const std::uint16_t port = hostPort->port;
  asio::steady_timer deadline(co_await asio::this_coro::executor, kNetworkTestTimeout);
  // The side that finishes first cancels the other: index 0 is the dial, index 1 the timer. A dial
  // that returns an error as its value also wins, so the socket is tested below.
  auto first = co_await (utils::DialDirect(host, static_cast<std::uint16_t>(port)) ||
                         deadline.async_wait(asio::use_awaitable));
  if (first.index() == 1) {
    log::line("network not ok:i/o timeout");
    co_return false;
  }
  auto& socket = std::get<0>(first);
  if (!socket) {
    log::line("network not ok:{}", socket.error().message());
    co_return false;
  }
  log::line("network ok");
  const std::int64_t now = utils::UnixNow();
  std::int64_t last = rt.lastNetworkCheck.load();
  // Stores now only when at least 60 s have gone by: with last at 100, 159 changes nothing and 160
  // is stored. A failed exchange reloads last, so the loop also ends once another task has stored
  // a recent time.
  while (now - last >= kNetworkCheckMemorySeconds && !rt.lastNetworkCheck.compare_exchange_weak(last, now)) {
  }
  boost::system::error_code ignored;
  socket->close(ignored);
  co_return true;
}

asio::awaitable<std::optional<std::string>> CheckS5Proxy(Runtime& rt, utils::Socks5Proxy proxy, std::string url) {
  if (!rt.web) co_return rt.web.error().message();
  auto body = co_await utils::GetProxysock5(*rt.web, std::move(url), kCheckTimeout, std::move(proxy));
  if (!body) co_return body.error().message();
  if (body->find("errorMsg:") != std::string::npos) {
    log::line("internel err:{}", *body);
    co_return std::nullopt;
  }
  // "dialErr: ip forbidden" gives "ip forbidden", which classifyCheck counts as passed. When only
  // blanks follow the mark, no error is returned.
  if (const auto at = body->find("dialErr:"); at != std::string::npos) {
    log::line("dialErr err:{}", *body);
    std::string rest = body->substr(at + std::string_view("dialErr:").size());
    boost::algorithm::trim(rest);
    if (!rest.empty()) co_return rest;
  }
  co_return std::nullopt;
}

}  // namespace orv::proxy
