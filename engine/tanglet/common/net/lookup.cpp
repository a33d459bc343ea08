#include "tanglet/common/net/lookup.h"

#include <netdb.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orv::tanglet::net {
namespace asio = boost::asio;
using asio::ip::address_v4;
using boost::system::error_code;

namespace {

class LookupCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "lookup"; }
  std::string message(int) const override { return "couldn't find ip"; }
};

class ResolverCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "getaddrinfo"; }
  std::string message(int ev) const override { return ::gai_strerror(ev); }
};

using Answer = boost::system::result<std::vector<address_v4>>;
using AnswerChannel = asio::experimental::concurrent_channel<void(error_code, Answer)>;

// One lookup in flight. The C library calls back on its own thread; a lookup given up on keeps this
// state alive until it finishes, so a hung lookup holds one C library thread and nothing of ours.
// The answer's channel belongs to the waiting coroutine alone, which lets go of it (under the lock)
// before it is destroyed: the C library's thread sends while the waiter still holds it, or finds no
// channel, and never ends one itself, which would touch its io_context's services after the
// waiter, perhaps even after that io_context is gone.
struct Lookup {
  std::string host;
  addrinfo hints{};
  gaicb request{};
  gaicb* list[1] = {&request};
  sigevent notify{};
  std::mutex answerLock;
  AnswerChannel* answer = nullptr;  // guarded by answerLock

  explicit Lookup(std::string h) : host(std::move(h)) {}

  static void done(sigval value) {
    auto* holder = static_cast<std::shared_ptr<Lookup>*>(value.sival_ptr);
    std::shared_ptr<Lookup> lookup = std::move(*holder);
    delete holder;
    {
      const std::lock_guard lock(lookup->answerLock);
      if (lookup->answer) lookup->answer->try_send(error_code{}, lookup->collect());
    }
    if (lookup->request.ar_result) freeaddrinfo(lookup->request.ar_result);
    lookup->request.ar_result = nullptr;
  }

  Answer collect() const {
    if (int rc = gai_error(const_cast<gaicb*>(&request)); rc != 0) return ResolverError(rc);
    std::vector<address_v4> out;
    for (addrinfo* ai = request.ar_result; ai; ai = ai->ai_next) {
      if (ai->ai_family != AF_INET) continue;
      address_v4 a(ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr));
      if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    }
    if (out.empty()) return make_error_code(LookupError::no_address);
    return out;
  }
};

}  // namespace

error_code make_error_code(LookupError e) {
  static const LookupCategory category;
  return {static_cast<int>(e), category};
}

error_code ResolverError(int code) {
  static const ResolverCategory category;
  return {code, category};
}

asio::awaitable<Answer> LookupIPv4(std::string host, std::optional<std::chrono::steady_clock::duration> limit) {
  auto executor = co_await asio::this_coro::executor;
  auto answer = std::make_unique<AnswerChannel>(executor, 1);
  auto lookup = std::make_shared<Lookup>(std::move(host));
  lookup->answer = answer.get();
  // Declared after the channel, so it lets go first, however the coroutine ends.
  const std::unique_ptr<Lookup, void (*)(Lookup*)> letGo(lookup.get(), [](Lookup* l) {
    const std::lock_guard lock(l->answerLock);
    l->answer = nullptr;
  });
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
    co_return ResolverError(rc);
  }

  using namespace asio::experimental::awaitable_operators;
  constexpr auto tuple = asio::as_tuple(asio::use_awaitable);
  std::optional<std::tuple<error_code, Answer>> got;
  if (limit) {
    asio::steady_timer timer(executor, *limit);
    auto first = co_await (answer->async_receive(tuple) || timer.async_wait(tuple));
    if (first.index() == 0) got = std::get<0>(std::move(first));
  } else {
    got = co_await answer->async_receive(tuple);
  }
  if (!got || std::get<0>(*got)) {
    // A lookup cancelled before it ran is never called back: its holder is ours to free. One that is
    // running finishes on its own thread and frees it there.
    if (gai_cancel(&lookup->request) == EAI_CANCELED) delete holder;
    co_return got ? std::get<0>(*got) : error_code(asio::error::timed_out);
  }
  co_return std::get<1>(std::move(*got));
}

}  // namespace orv::tanglet::net
