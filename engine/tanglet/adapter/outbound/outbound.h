#pragma once
// The upstream adapters: HTTP CONNECT, and SOCKS clients with version byte 5 and 8.
#include <memory>

#include "tanglet/adapter/outbound/options.h"
#include "tanglet/constant/ProxyAdapter.h"

namespace orv::tanglet::outbound {

// Credentials go out as Basic only when both user name and password are given.
std::shared_ptr<constant::ProxyAdapter> NewHttp(const HttpOption& option);
// Credentials go out (RFC 1929) whenever the user name is not empty.
std::shared_ptr<constant::ProxyAdapter> NewSocks5(const Socks5Option& option);
std::shared_ptr<constant::ProxyAdapter> NewSocks8(const Socks8Option& option);

}  // namespace orv::tanglet::outbound
