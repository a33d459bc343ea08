// Load for the relay benchmark: drives a proxy (SOCKS5 or HTTP CONNECT, or the target directly)
// towards relay_target and prints one JSON line of figures.
//
//   relay_load bulk --bytes N --streams K    N bytes in total, split over K concurrent downloads
//   relay_load http --clients C --seconds S  C clients loop connect, handshake, 1 KiB request,
//                                            answer, close for S seconds (at least once each)
//   relay_load idle --conns N                opens N relayed connections, proves each with a round
//                                            trip, prints the count, holds them until stdin closes
// Common options: --via socks5|connect|http|direct  --proxy HOST:PORT  --target HOST:PORT
//   (http: a plain HTTP proxy request, the target in the request line, as browsers send for http://)
//                 --threads T (default 4)  --timeout S (whole run, default 900)
// A failure of a connection is counted, never retried; the exit status is 1 when any failed.

#include "http_message.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

enum class Via { direct, socks5, connect, http };

struct Route {
  Via via = Via::direct;
  tcp::endpoint proxy;
  tcp::endpoint target;
};

tcp::endpoint endpoint_of(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("HOST:PORT expected: " + text);
  return {asio::ip::make_address_v4(text.substr(0, colon)),
          static_cast<unsigned short>(std::stoi(text.substr(colon + 1)))};
}

[[noreturn]] void refuse(const char* what) { throw std::runtime_error(what); }

awaitable<void> socks5_handshake(tcp::socket& s, const tcp::endpoint& target) {
  const std::array<unsigned char, 3> hello{5, 1, 0};
  co_await asio::async_write(s, asio::buffer(hello), use_awaitable);
  std::array<unsigned char, 2> method{};
  co_await asio::async_read(s, asio::buffer(method), use_awaitable);
  if (method[0] != 5 || method[1] != 0) refuse("socks5 method refused");
  const auto ip = target.address().to_v4().to_bytes();
  const std::array<unsigned char, 10> request{5, 1, 0, 1, ip[0], ip[1], ip[2], ip[3],
                                              static_cast<unsigned char>(target.port() >> 8),
                                              static_cast<unsigned char>(target.port() & 0xff)};
  co_await asio::async_write(s, asio::buffer(request), use_awaitable);
  std::array<unsigned char, 262> reply{};
  co_await asio::async_read(s, asio::buffer(reply, 5), use_awaitable);
  if (reply[1] != 0) refuse("socks5 connect refused");
  // The bound address: 4 bytes for IPv4, 16 for IPv6, a length byte and a name; then the port.
  const std::size_t rest = reply[3] == 1 ? 4 - 1 + 2 : reply[3] == 4 ? 16 - 1 + 2 : reply[4] + 2;
  co_await asio::async_read(s, asio::buffer(reply.data() + 5, rest), use_awaitable);
}

awaitable<void> connect_handshake(tcp::socket& s, const tcp::endpoint& target) {
  const std::string where = target.address().to_string() + ":" + std::to_string(target.port());
  const std::string request = "CONNECT " + where + " HTTP/1.1\r\nHost: " + where + "\r\n\r\n";
  co_await asio::async_write(s, asio::buffer(request), use_awaitable);
  std::string in;
  const std::size_t head = co_await asio::async_read_until(s, asio::dynamic_buffer(in, 16384),
                                                            "\r\n\r\n", use_awaitable);
  if (!(in.starts_with("HTTP/1.1 200") || in.starts_with("HTTP/1.0 200"))) refuse("CONNECT refused");
  // The target speaks only when asked, so anything behind the head is a broken tunnel.
  if (in.size() != head) refuse("bytes behind the CONNECT answer");
}

// A connection to the target, through the route's proxy, ready to carry the target's protocol.
awaitable<tcp::socket> open(const Route& r) {
  tcp::socket s(co_await asio::this_coro::executor);
  co_await s.async_connect(r.via == Via::direct ? r.target : r.proxy, use_awaitable);
  s.set_option(tcp::no_delay(true));
  if (r.via == Via::socks5) co_await socks5_handshake(s, r.target);
  if (r.via == Via::connect) co_await connect_handshake(s, r.target);
  co_return s;
}

std::string text_of(const tcp::endpoint& e) { return e.address().to_string() + ":" + std::to_string(e.port()); }

awaitable<void> ask_bulk(tcp::socket& s, std::uint64_t bytes, std::vector<char>& buf) {
  std::array<unsigned char, 8> head{};
  for (int i = 0; i < 8; ++i) head[i] = static_cast<unsigned char>(bytes >> (56 - 8 * i));
  co_await asio::async_write(s, asio::buffer(head), use_awaitable);
  for (std::uint64_t got = 0; got < bytes;) got += co_await s.async_read_some(asio::buffer(buf), use_awaitable);
}

// Through a plain HTTP proxy the request line names the target; anywhere else the path alone.
std::string one_kib_request(const Route& r) {
  const std::string where = r.via == Via::http ? "http://" + text_of(r.target) + "/bench" : "/bench";
  const std::string head = "POST " + where + " HTTP/1.1\r\nHost: " + text_of(r.target) +
                           "\r\nConnection: close\r\nContent-Length: ";
  const std::size_t body = 1024 - head.size() - 3 - 4;  // three digits of length, then the blank line
  return head + std::to_string(body) + "\r\n\r\n" + std::string(body, 'b');
}

// The whole run's shared state; each worker writes only its own slot of `ttfb_ms`.
struct Run {
  Route route;
  Clock::time_point deadline;
  std::atomic<std::size_t> done{0}, errors{0}, running{0};
  std::vector<std::vector<double>> ttfb_ms;
  std::vector<tcp::socket> held;
  std::atomic<bool> finished{false};
  asio::steady_timer* watchdog = nullptr;

  void start(std::size_t workers) { running = workers; }
  void stop_one() {
    if (--running == 0) {
      finished = true;
      watchdog->cancel();
    }
  }
};

awaitable<void> bulk_stream(Run& run, std::uint64_t bytes) {
  try {
    std::vector<char> buf(256 * 1024);
    auto s = co_await open(run.route);
    co_await ask_bulk(s, bytes, buf);
    run.done += bytes;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "relay_load: bulk stream: %s\n", e.what());
    ++run.errors;
  }
  run.stop_one();
}

awaitable<void> http_client(Run& run, std::size_t slot) {
  const std::string request = one_kib_request(run.route);
  std::array<char, 1024> buf{};
  do {
    const auto t0 = Clock::now();
    try {
      auto s = co_await open(run.route);
      co_await asio::async_write(s, asio::buffer(request), use_awaitable);
      std::string in;
      std::size_t n = co_await s.async_read_some(asio::buffer(buf), use_awaitable);
      run.ttfb_ms[slot].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      for (in.append(buf.data(), n); !(bench::message_size(in) && in.size() >= *bench::message_size(in));) {
        n = co_await s.async_read_some(asio::buffer(buf), use_awaitable);
        in.append(buf.data(), n);
      }
      if (!in.starts_with("HTTP/1.1 200")) refuse("answer is not 200");
      ++run.done;
    } catch (const std::exception& e) {
      if (run.errors++ == 0) std::fprintf(stderr, "relay_load: request: %s\n", e.what());
    }
  } while (Clock::now() < run.deadline);
  run.stop_one();
}

// Opens connections until `total` are held; the sockets stay in `run.held` (one thread only).
awaitable<void> idle_opener(Run& run, std::size_t total, std::atomic<std::size_t>& next) {
  std::vector<char> buf(16);
  while (next++ < total) {
    try {
      auto s = co_await open(run.route);
      co_await ask_bulk(s, 1, buf);  // the relay carries bytes both ways: it is fully set up
      run.held.push_back(std::move(s));
      ++run.done;
    } catch (const std::exception& e) {
      if (run.errors++ == 0) std::fprintf(stderr, "relay_load: idle connection: %s\n", e.what());
    }
  }
  run.stop_one();
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

std::map<std::string, std::string> options(int argc, char** argv) {
  std::map<std::string, std::string> o{{"via", "direct"}, {"threads", "4"}, {"timeout", "900"},
                                       {"bytes", "1073741824"}, {"streams", "1"}, {"clients", "64"},
                                       {"seconds", "10"}, {"conns", "1000"}, {"proxy", "127.0.0.1:1"},
                                       {"target", ""}};
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (!key.starts_with("--") || !o.contains(key.substr(2))) throw std::invalid_argument("unknown option " + key);
    o[key.substr(2)] = argv[i + 1];
  }
  if (o["target"].empty()) throw std::invalid_argument("--target is required");
  return o;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 2) throw std::invalid_argument("mode bulk, http or idle expected");
  const std::string mode = argv[1];
  auto o = options(argc, argv);
  const std::map<std::string, Via> vias{
      {"direct", Via::direct}, {"socks5", Via::socks5}, {"connect", Via::connect}, {"http", Via::http}};
  if (!vias.contains(o["via"])) throw std::invalid_argument("--via socks5, connect, http or direct");
  if (vias.at(o["via"]) == Via::http && mode != "http") throw std::invalid_argument("--via http carries http requests only");

  asio::io_context ioc;
  asio::steady_timer watchdog(ioc, std::chrono::seconds(std::stoi(o["timeout"])));
  Run run;
  run.route = {vias.at(o["via"]), endpoint_of(o["proxy"]), endpoint_of(o["target"])};
  run.watchdog = &watchdog;
  watchdog.async_wait([&ioc](boost::system::error_code ec) {
    if (!ec) ioc.stop();
  });

  int threads = std::max(1, std::stoi(o["threads"]));
  std::atomic<std::size_t> next{0};
  const auto t0 = Clock::now();
  if (mode == "bulk") {
    const std::size_t streams = std::max(1, std::stoi(o["streams"]));
    run.start(streams);
    for (std::size_t i = 0; i < streams; ++i)
      asio::co_spawn(ioc, bulk_stream(run, std::stoull(o["bytes"]) / streams), asio::detached);
  } else if (mode == "http") {
    const std::size_t clients = std::max(1, std::stoi(o["clients"]));
    run.deadline = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::stod(o["seconds"])));
    run.ttfb_ms.resize(clients);
    run.start(clients);
    for (std::size_t i = 0; i < clients; ++i) asio::co_spawn(ioc, http_client(run, i), asio::detached);
  } else if (mode == "idle") {
    const std::size_t total = std::stoull(o["conns"]), openers = std::min<std::size_t>(total, 128);
    threads = 1;
    run.held.reserve(total);
    run.start(openers);
    for (std::size_t i = 0; i < openers; ++i) asio::co_spawn(ioc, idle_opener(run, total, next), asio::detached);
  } else {
    throw std::invalid_argument("mode bulk, http or idle expected");
  }

  std::vector<std::jthread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back([&ioc] { ioc.run(); });
  ioc.run();
  pool.clear();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!run.finished) {
    std::printf("{\"error\": \"timed out\"}\n");
    return 1;
  }

  if (mode == "bulk") {
    std::printf("{\"bytes\": %zu, \"seconds\": %.6f, \"errors\": %zu}\n", run.done.load(), seconds, run.errors.load());
  } else if (mode == "http") {
    std::vector<double> all;
    for (auto& v : run.ttfb_ms) all.insert(all.end(), v.begin(), v.end());
    std::printf("{\"requests\": %zu, \"seconds\": %.6f, \"errors\": %zu, \"ttfb_p50_ms\": %.3f, \"ttfb_p99_ms\": %.3f}\n",
                run.done.load(), seconds, run.errors.load(), percentile(all, 0.50), percentile(all, 0.99));
  } else {
    std::printf("{\"held\": %zu, \"seconds\": %.6f, \"errors\": %zu}\n", run.done.load(), seconds, run.errors.load());
    std::fflush(stdout);
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
  }
  return run.errors ? 1 : 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "relay_load: %s\n", e.what());
  return 2;
}
