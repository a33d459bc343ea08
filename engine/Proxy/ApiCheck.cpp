#include <charconv>

#include <boost/url/parse.hpp>

#include "Proxy/Api.h"
#include "lib/functions.h"
#include "lib/lib.h"
#include "lib/log.h"

namespace orv::proxy {
namespace {

constexpr const char* kCheckTimeSeconds = "20";

bool validPort(std::string_view text) {
  int port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc{} && end == text.data() + text.size() && !text.empty() && text.front() != '-' &&
         port >= 1 && port <= 65535;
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

boost::asio::awaitable<http::Answer> CheckProxyState(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

}  // namespace orv::proxy
