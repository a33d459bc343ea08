#include <boost/url/parse.hpp>

#include "Proxy/Api.h"
#include "Proxy/Check.h"
#include "Proxy/SocksProxy.h"
#include "Proxy/User.h"
#include "lib/functions.h"
#include "lib/lib.h"
#include "lib/log.h"
#include "lib/utils/jwt.h"
#include "tanglet/common/net/addr.h"

namespace orv::proxy {
namespace {

constexpr const char* kCheckTimeSeconds = "20";

// Port 0 is turned away even if it parses, since no proxy can be reached there.
bool validPort(std::string_view text) {
  auto port = tanglet::net::ParsePort(text);
  return port && *port != 0;
}

bool validUrl(std::string_view text) {
  auto url = boost::urls::parse_absolute_uri(text);
  if (!url) return false;
  return (url->scheme_id() == boost::urls::scheme::http || url->scheme_id() == boost::urls::scheme::https) &&
         url->has_authority() && !url->host().empty();
}

}  // namespace

boost::asio::awaitable<http::Answer> CheckPortStatus(Runtime& rt, const http::Request& request) {
  log::line("CheckPortStatus->");
  std::string port(request.formValue("port"));
  std::string url(request.formValue("check_url"));
  // The values go to curl's command line: only a port and a web URL may get there.
  if (!validPort(port) || !validUrl(url)) {
    log::line("port check refused: port or check_url invalid");
    co_return lib::TextReturn({});
  }
  // curl honours -q only as the first argument, where it skips the user's curlrc. The two protocol
  // lists keep the request and its redirects on the web, and "--" ends the options, so the URL
  // cannot be read as one.
  std::vector<std::string> argv{"curl", "-q", "--proto", "=http,https", "--proto-redir", "=http,https",
                                "--max-time", kCheckTimeSeconds, "--proxy", "127.0.0.1:" + port, "--", url};
  auto run = [argv = std::move(argv)] { return lib::RunProgram(argv); };
  auto result = co_await rt.offload(std::move(run));
  if (!result.error.empty())
    log::line("port check failed: {}", result.error);
  else
    log::line("port check output: {}", result.output);
  co_return lib::TextReturn(std::move(result.output));
}

boost::asio::awaitable<http::Answer> CheckProxyState(Runtime& rt, const http::Request& request) {
  // The connectivity test runs only when the last noted one is at least kNetworkCheckMemorySeconds
  // old; otherwise the condition stops at its first half.
  if (utils::UnixNow() - rt.lastNetworkCheck.load() >= kNetworkCheckMemorySeconds &&
      !co_await checkNetworkConnectivity(rt))
    co_return lib::JsonReturn(-2, "network not ok");
  const std::string proxy(request.formValue("proxy"));
  const std::string url(request.formValue("url"));
  if (!url.empty() && !isValidURL(url)) co_return lib::JsonReturn(-1, "invalid url");
  std::string checkUrl = url.empty() ? rt.config.checkUrl : chooseScheme(url);
  const std::string& innerIp = rt.account.InnerIp;
  // The account's user and password go along with the check, so the address must first match a
  // port this engine is listening on.
  const auto listener = ownListener(proxy, innerIp, [&rt](std::int64_t port) { return rt.ports.listening(port); });
  if (!listener) {
    log::line("check proxy refused: {} is no listener of this engine", proxy);
    co_return lib::JsonReturn(-1, "invalid proxy");
  }
  log::line("check proxy:{},url:{}", proxy, checkUrl);
  // Named, not built inside the co_await: g++ 12 bit-copies such temporaries.
  utils::Socks5Proxy through{*listener, rt.account.User, rt.account.Password};
  auto error = co_await CheckS5Proxy(rt, std::move(through), std::move(checkUrl));
  const CheckOutcome outcome = classifyCheck(error);
  if (!outcome.passed) {
    // A failed check of a changed line gives the port back; its listener stays open.
    const std::int64_t port = portOfProxy(proxy);
    // The table is not locked while the check runs, so the session is looked up only now and may
    // be a newer one than at the start.
    auto hold = co_await rt.sessions.lock();
    if (auto s = hold.find(port); s && !s->ChangeKey.empty()) {
      log::line("check proxy fail,del port:{}", port);
      hold.erase(port);
      co_await UpdateUserInfo(rt, hold);
    }
  }
  co_return lib::JsonReturn(outcome.code, outcome.msg);
}

}  // namespace orv::proxy
