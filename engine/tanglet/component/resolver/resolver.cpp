/*
 * Turns a host into one IPv4 address for a dial. ResolveIPv4 answers IPv4 literals itself and
 * otherwise draws from LookupIPv4's list, which comes from the system resolver under a time limit.
 * Failures travel up as results whose text names the host on a time-out or resolver error.
 */
#include "tanglet/component/resolver/resolver.h"

#include <random>
#include <string>

#include <boost/asio/error.hpp>

#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/lookup.h"

namespace orv::tanglet::resolver {
namespace asio = boost::asio;
using asio::ip::address_v4;

namespace {

std::mt19937& rng() {
  // Each thread seeds its own generator once, so draws need no lock.
  thread_local std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

// host is read again after the wait for the error texts, so its characters must outlive the
// coroutine.
asio::awaitable<net::Result<std::vector<address_v4>>> LookupIPv4(std::string_view host) {
  // The hosts table is created empty and nothing fills it, so it is not consulted.
  if (auto ip = net::ParseIP(host)) {
    // Refused before to_v4, which throws on an IPv6 address.
    if (host.find(':') != std::string_view::npos) co_return net::Fail("ip version error");
    co_return std::vector<address_v4>{ip->to_v4()};
  }

  auto found = co_await net::LookupIPv4(std::string(host), LookupTimeout);
  if (found) co_return std::move(*found);
  const auto ec = found.error();
  if (ec == net::LookupError::no_address) co_return net::Fail("couldn't find ip", ec);
  if (ec == asio::error::timed_out) co_return net::Fail("lookup " + std::string(host) + ": i/o timeout", ec);
  if (ec == asio::error::operation_aborted) co_return net::Fail(ec);
  co_return net::Fail("lookup " + std::string(host) + ": " + ec.message(), ec);
}

asio::awaitable<net::Result<std::vector<asio::ip::address_v6>>> LookupIPv6(std::string_view) {
  co_return net::Fail("ipv6 disabled");
}

asio::awaitable<net::Result<address_v4>> ResolveIPv4(std::string_view host) {
  // A literal, the usual gateway address, is its own one answer.
  if (host.find(':') == std::string_view::npos)
    if (auto ip = net::ParseIP(host); ip && ip->is_v4()) co_return ip->to_v4();
  // An IPv6 literal also lands here and gets the version error.
  auto ips = co_await LookupIPv4(host);
  if (!ips) co_return ips.error();
  // Both bounds are inclusive: three addresses give 0 to 2. An empty list would wrap the upper
  // bound, so LookupIPv4 must report it as an error.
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
