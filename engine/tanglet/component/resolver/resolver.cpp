#include "tanglet/component/resolver/resolver.h"

#include <netdb.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::resolver {
namespace asio = boost::asio;
using asio::ip::address_v4;

namespace {

using Answer = net::Result<std::vector<address_v4>>;
using AnswerChannel = asio::experimental::concurrent_channel<void(boost::system::error_code, Answer)>;

// One lookup in flight with getaddrinfo_a. The C library runs it on a thread of its own and calls
// back there; a lookup that outlives its time limit keeps this state alive until it finishes, so
// a hung lookup holds one C library thread and nothing of ours.
struct Lookup {
  std::string host;
  addrinfo hints{};
  gaicb request{};
  gaicb* list[1] = {&request};
  sigevent notify{};
  AnswerChannel answer;
  std::shared_ptr<Lookup>* self = nullptr;

  Lookup(asio::any_io_executor ex, std::string_view h) : host(h), answer(ex, 1) {}

  static void done(sigval value) {
    auto* holder = static_cast<std::shared_ptr<Lookup>*>(value.sival_ptr);
    std::shared_ptr<Lookup> lookup = std::move(*holder);
    delete holder;
    lookup->answer.try_send(boost::system::error_code{}, lookup->collect());
    if (lookup->request.ar_result) freeaddrinfo(lookup->request.ar_result);
    lookup->request.ar_result = nullptr;
  }

  Answer collect() const {
    int rc = gai_error(const_cast<gaicb*>(&request));
    if (rc != 0) return net::Fail("lookup " + host + ": " + gai_strerror(rc));
    std::vector<address_v4> out;
    for (addrinfo* ai = request.ar_result; ai; ai = ai->ai_next) {
      if (ai->ai_family != AF_INET) continue;
      auto* sin = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
      address_v4 a(ntohl(sin->sin_addr.s_addr));
      if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    return out;
  }
};

std::mt19937& rng() {
  thread_local std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

asio::awaitable<net::Result<std::vector<address_v4>>> LookupIPv4(std::string_view host) {
  // The hosts table is created empty and nothing fills it, so it is not consulted.
  if (auto ip = net::ParseIP(host)) {
    if (host.find(':') != std::string_view::npos) co_return net::Fail("ip version error");
    co_return std::vector<address_v4>{ip->to_v4()};
  }

  auto executor = co_await asio::this_coro::executor;
  auto lookup = std::make_shared<Lookup>(executor, host);
  lookup->hints.ai_family = AF_INET;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_request = &lookup->hints;
  lookup->notify.sigev_notify = SIGEV_THREAD;
  lookup->notify.sigev_notify_function = &Lookup::done;
  auto* holder = new std::shared_ptr<Lookup>(lookup);
  lookup->notify.sigev_value.sival_ptr = holder;
  if (int rc = getaddrinfo_a(GAI_NOWAIT, lookup->list, 1, &lookup->notify); rc != 0) {
    delete holder;
    co_return net::Fail("lookup " + std::string(host) + ": " + gai_strerror(rc));
  }

  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer timer(executor, LookupTimeout);
  auto first = co_await (lookup->answer.async_receive(asio::as_tuple(asio::use_awaitable)) ||
                         timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (first.index() == 1) {
    // A lookup cancelled before it ran is never notified: its holder is ours to free. One that
    // is running finishes on its own thread and frees it there.
    if (gai_cancel(&lookup->request) == EAI_CANCELED) delete holder;
    co_return net::Fail("lookup " + std::string(host) + ": i/o timeout", asio::error::timed_out);
  }
  auto [ec, answer] = std::get<0>(std::move(first));
  if (ec) co_return net::Fail(ec);
  if (answer && answer->empty()) co_return net::Fail("couldn't find ip");
  co_return answer;
}

asio::awaitable<net::Result<std::vector<asio::ip::address_v6>>> LookupIPv6(std::string_view) {
  co_return net::Fail("ipv6 disabled");
}

asio::awaitable<net::Result<address_v4>> ResolveIPv4(std::string_view host) {
  auto ips = co_await LookupIPv4(host);
  if (!ips) co_return ips.error();
  std::uniform_int_distribution<std::size_t> pick(0, ips->size() - 1);
  co_return (*ips)[pick(rng())];
}

asio::awaitable<net::Result<asio::ip::address_v6>> ResolveIPv6(std::string_view host) {
  auto ips = co_await LookupIPv6(host);
  if (!ips) co_return ips.error();
  std::uniform_int_distribution<std::size_t> pick(0, ips->size() - 1);
  co_return (*ips)[pick(rng())];
}

}  // namespace orv::tanglet::resolver
