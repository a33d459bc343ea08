#pragma once
// Name resolution for the dialer: IPv4 only (IPv6 resolution is switched off for good), the
// system resolver with a 5-s limit per lookup, no cache of our own.
#include <chrono>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/address_v6.hpp>

#include "tanglet/common/net/Failure.h"

namespace orv::tanglet::resolver {

inline constexpr std::chrono::seconds LookupTimeout{5};

// The IPv4 addresses of host; an IPv4 literal is its own answer, an IPv6 literal fails with
// "ip version error", an empty answer with "couldn't find ip".
boost::asio::awaitable<net::Result<std::vector<boost::asio::ip::address_v4>>> LookupIPv4(std::string_view host);
// Always fails with "ipv6 disabled".
boost::asio::awaitable<net::Result<std::vector<boost::asio::ip::address_v6>>> LookupIPv6(std::string_view host);

// One of the lookup's addresses, picked uniformly at random.
boost::asio::awaitable<net::Result<boost::asio::ip::address_v4>> ResolveIPv4(std::string_view host);
boost::asio::awaitable<net::Result<boost::asio::ip::address_v6>> ResolveIPv6(std::string_view host);

}  // namespace orv::tanglet::resolver
