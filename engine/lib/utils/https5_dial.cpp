// The web client's default way to connect: IPv4 only, names looked up off the I/O threads.
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/utils/https5.h"

namespace orv::utils {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::address_v4;
using boost::system::error_code;
using boost::system::result;

class LookupCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "getaddrinfo"; }
  std::string message(int ev) const override { return ::gai_strerror(ev); }
};

error_code LookupError(int rc) {
  static const LookupCategory category;
  if (rc == EAI_SYSTEM) return {errno, boost::system::system_category()};
  return {rc, category};
}

// Created on first use and never destroyed: the program's exit must not wait for a hung lookup.
asio::thread_pool& LookupPool() {
  static auto* pool = new asio::thread_pool(4);
  return *pool;
}

result<std::vector<address_v4>> BlockingLookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list); rc != 0) return LookupError(rc);
  std::vector<address_v4> found;
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    auto address = address_v4(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
    if (std::find(found.begin(), found.end(), address) == found.end()) found.push_back(address);
  }
  ::freeaddrinfo(list);
  if (found.empty()) return make_error_code(WebError::no_address);
  return found;
}

}  // namespace

asio::awaitable<result<std::vector<address_v4>>> LookupHostIPv4(std::string host) {
  using Answer = asio::experimental::concurrent_channel<void(error_code, std::vector<address_v4>)>;
  // Shared with the pool thread, which may finish after the waiter gave up. Keeping work counted on
  // the waiter's executor keeps its context alive until the channel is gone (members go in reverse).
  struct Pending {
    explicit Pending(const asio::any_io_executor& ex)
        : work(asio::prefer(ex, asio::execution::outstanding_work.tracked)), answer(ex, 1) {}
    asio::any_io_executor work;
    Answer answer;
  };
  auto pending = std::make_shared<Pending>(co_await asio::this_coro::executor);
  asio::post(LookupPool(), [pending, host] {
    auto found = BlockingLookup(host);
    if (found)
      pending->answer.try_send(error_code{}, std::move(*found));
    else
      pending->answer.try_send(found.error(), std::vector<address_v4>{});
  });
  auto [ec, addresses] = co_await pending->answer.async_receive(asio::as_tuple(asio::use_awaitable));
  if (ec) co_return ec;
  co_return std::move(addresses);
}

asio::awaitable<result<tcp::socket>> DialDirect(std::string host, std::uint16_t port) {
  std::vector<address_v4> addresses;
  error_code notLiteral;
  auto literal = asio::ip::make_address(host, notLiteral);
  if (!notLiteral) {
    if (!literal.is_v4()) co_return make_error_code(WebError::ip_version);
    addresses.push_back(literal.to_v4());
  } else {
    auto found = co_await LookupHostIPv4(host);
    if (!found) co_return found.error();
    addresses = std::move(*found);
  }

  error_code last = make_error_code(WebError::no_address);
  for (const auto& address : addresses) {
    tcp::socket socket(co_await asio::this_coro::executor);
    auto [ec] = co_await socket.async_connect({address, port}, asio::as_tuple(asio::use_awaitable));
    if (!ec) co_return std::move(socket);
    last = ec;
    if (ec == asio::error::operation_aborted) break;
  }
  co_return last;
}

}  // namespace orv::utils
