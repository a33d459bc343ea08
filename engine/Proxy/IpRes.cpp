/*
 * Talks to the service's web interface and keeps the regional gateways up to date. RefreshRegions
 * loops over GetContinentsList, which fetches and decodes the list and hands its entries to
 * rt.gateways. Failures are logged and reported as false or an empty optional, so the loop simply
 * tries again. The coroutines hold rt by reference, so it must outlive them.
 */
#include "Proxy/IpRes.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "Proxy/WebRecords.h"
#include "lib/lib.h"
#include "lib/log.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace {

constexpr int kRegionAttempts = 4;

asio::awaitable<void> pause(std::chrono::milliseconds span) {
  asio::steady_timer timer(co_await asio::this_coro::executor, span);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace

std::string apiUrl(const Runtime& rt, std::string_view path) {
  return "https://" + rt.config.apiHost + std::string(path);
}

std::string resourceUrl(const Runtime& rt, std::string_view path) {
  return "https://" + rt.config.resourceHost + std::string(path);
}

asio::awaitable<std::optional<std::string>> postForm(Runtime& rt, std::string url, utils::FormFields fields) {
  // rt.web is a result and may hold an error instead of a client, so it is tested before it is
  // dereferenced.
  if (!rt.web) {
    log::line("web client: {}", rt.web.error().message());
    co_return std::nullopt;
  }
  co_return co_await utils::PostWithFormData(*rt.web, std::move(url), std::move(fields), rt.printer);
}

asio::awaitable<bool> GetContinentsList(Runtime& rt) {
  log::line("GetContinentsList--->");
  const std::string& sessionId = rt.account.SessionId;
  // The session id is a credential: encoded so that it cannot add query parameters, never logged.
  std::string url = apiUrl(rt, "/get_continents_listV2") + "?session_id=" +
                    boost::urls::encode(sessionId, boost::urls::unreserved_chars);
  // Only a starting value: both branches below overwrite it.
  boost::system::result<std::string> body = boost::system::error_code(utils::WebError::bad_url);
  if (rt.web)
    body = co_await lib::HttpGet(*rt.web, std::move(url));
  else
    body = rt.web.error();
  if (!body || body->empty()) {
    log::line("Get country resource error:{}", body ? "empty answer" : body.error().message());
    co_return false;
  }
  auto list = decodeRegionList(*body);
  if (!list.value) {
    log::line("Get country Unmarshal error:{}", list.error);
    co_return false;
  }
  if (list.value->code != 1) {
    log::line("Get country Code error:{}", list.value->code);
    co_return false;
  }
  // Reached only after the whole answer was accepted, so a failed fetch leaves the previous
  // addresses in place.
  for (const auto& g : list.value->gateways) rt.gateways.SetProxyServerRegion(g.ip, g.port, g.continents);
  co_return true;
}

asio::awaitable<void> RefreshRegions(Runtime& rt) {
  if (rt.debugEndpoints) {
    log::line("test,not update server");
    co_return;
  }
  for (;;) {
    for (int attempt = 0; attempt < kRegionAttempts; ++attempt) {
      if (co_await GetContinentsList(rt)) {
        log::line("GetContinentsList success");
        break;
      }
      // The fourth failure pauses here too, so a pass without success waits four retry spans and
      // then the refresh span. A success leaves only the inner loop and skips to the refresh
      // pause.
      co_await pause(std::chrono::milliseconds(rt.config.regionRetryMs));
    }
    co_await pause(std::chrono::milliseconds(rt.config.regionRefreshMs));
  }
}

}  // namespace orv::proxy
