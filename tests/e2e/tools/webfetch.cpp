// Drives the engine's web client and token makers from the end-to-end tests.
//
//   orv_webfetch get URL [--ca FILE] [--via IPV4] [--times N]
//   orv_webfetch post URL [--ca FILE] [--via IPV4] [name=value ...]
//   orv_webfetch token change KEY SN IP SESSION_ID [NOW]
//   orv_webfetch token check|checked KEY N [NOW]
//   orv_webfetch lookup HOST
//
// --via connects every request to that address at the URL's port, whatever the URL's host, which
// lets a test present any host name on its own loopback address. --times N runs N GETs at once on
// several threads, the k-th with "i=k" added to the query. Whatever the client prints comes first;
// the last line is "RESULT " and a JSON object.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "lib/Printer.h"
#include "lib/lib.h"
#include "lib/utils/https5.h"
#include "tanglet/common/net/lookup.h"
#include "lib/utils/jwt.h"

namespace {

namespace asio = boost::asio;
using nlohmann::json;
using namespace orv;

// Through the engine's own printer, so the result comes after what the client printed.
void Result(lib::Printer& out, const json& j) { out.print("RESULT " + j.dump(-1, ' ', false, json::error_handler_t::replace)); }

json TokenResult(const boost::system::result<std::string>& token) {
  if (!token) return {{"ok", false}, {"error", token.error().message()}};
  return {{"ok", true}, {"token", *token}};
}

int Token(const std::vector<std::string>& a, lib::Printer& out) {
  auto now = [&](std::size_t at) { return a.size() > at ? std::stoll(a[at]) : utils::UnixNow(); };
  if (a.size() >= 6 && a[1] == "change") {
    Result(out, TokenResult(utils::ChangeKeyEncode(a[2], a[3], a[4], a[5], now(6))));
  } else if (a.size() >= 4 && a[1] == "check") {
    Result(out, TokenResult(utils::CheckProxyEncode(a[2], std::stoll(a[3]), now(4))));
  } else if (a.size() >= 4 && a[1] == "checked") {
    Result(out, TokenResult(utils::CheckedProxyEncode(a[2], std::stoll(a[3]), now(4))));
  } else {
    return 2;
  }
  return 0;
}

struct Options {
  ServiceConfig config;
  utils::FormFields fields;
  std::string via;
  int times = 1;
};

Options Parse(const std::vector<std::string>& a) {
  Options o;
  for (std::size_t i = 2; i < a.size(); ++i) {
    if (a[i] == "--ca" && i + 1 < a.size()) {
      o.config.caFile = a[++i];
    } else if (a[i] == "--via" && i + 1 < a.size()) {
      o.via = a[++i];
    } else if (a[i] == "--times" && i + 1 < a.size()) {
      o.times = std::stoi(a[++i]);
    } else if (auto eq = a[i].find('='); eq != std::string::npos) {
      o.fields[a[i].substr(0, eq)] = a[i].substr(eq + 1);
    }
  }
  return o;
}

boost::system::result<utils::WebClient> Client(const Options& o) {
  auto client = utils::WebClient::Make(o.config);
  if (client && !o.via.empty())
    client = client->WithDial([via = o.via](std::string, std::uint16_t port) { return utils::DialDirect(via, port); });
  return client;
}

// N GETs at once; the answers in the order of k.
int ManyGets(const std::string& url, const Options& o, lib::Printer& out) {
  auto client = Client(o);
  if (!client) {
    Result(out, {{"ok", false}, {"error", client.error().message()}});
    return 0;
  }
  asio::io_context io;
  std::mutex mutex;
  json answers = json::array();
  for (int k = 0; k < o.times; ++k) answers.push_back(nullptr);
  for (int k = 0; k < o.times; ++k) {
    std::string one = url + (url.find('?') == std::string::npos ? "?" : "&") + "i=" + std::to_string(k);
    asio::co_spawn(io, lib::HttpGet(*client, one), [&, k](std::exception_ptr, boost::system::result<std::string> body) {
      std::lock_guard lock(mutex);
      answers[k] = body ? json(*body) : json({{"error", body.error().message()}});
    });
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) threads.emplace_back([&] { io.run(); });
  for (auto& t : threads) t.join();
  Result(out, {{"ok", true}, {"bodies", answers}});
  return 0;
}

asio::awaitable<void> Web(std::string method, std::string url, Options o, lib::Printer& out) {
  auto client = Client(o);
  if (!client) {
    Result(out, {{"ok", false}, {"error", client.error().message()}});
    co_return;
  }
  if (method == "get") {
    auto body = co_await lib::HttpGet(*client, url);
    if (body)
      Result(out, {{"ok", true}, {"body", *body}});
    else
      Result(out, {{"ok", false}, {"error", body.error().message()}});
  } else {
    auto body = co_await utils::PostWithFormData(*client, url, o.fields, out);
    if (body)
      Result(out, {{"ok", true}, {"body", *body}});
    else
      Result(out, {{"ok", false}});
  }
}

asio::awaitable<void> Lookup(std::string host, lib::Printer& out) {
  auto found = co_await orv::tanglet::net::LookupIPv4(host);
  if (!found) {
    Result(out, {{"ok", false}, {"error", found.error().message()}});
    co_return;
  }
  json addresses = json::array();
  for (const auto& address : *found) addresses.push_back(address.to_string());
  Result(out, {{"ok", true}, {"addresses", addresses}});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return 2;
  lib::Printer out;
  if (a[0] == "token") return Token(a, out);

  asio::io_context io;
  if ((a[0] == "get" || a[0] == "post") && a.size() >= 2) {
    auto options = Parse(a);
    if (a[0] == "get" && options.times > 1) return ManyGets(a[1], options, out);
    asio::co_spawn(io, Web(a[0], a[1], std::move(options), out), asio::detached);
  } else if (a[0] == "lookup" && a.size() == 2)
    asio::co_spawn(io, Lookup(a[1], out), asio::detached);
  else
    return 2;
  io.run();
  return 0;
}
