#pragma once
// The engine's calls to the service's web interface: the addresses of its hosts, and the region
// list that keeps the regional gateways current.
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Proxy/Center.h"
#include "lib/utils/https5.h"

namespace orv::proxy {

// https://<api host><path>, https://<resource host><path>.
std::string apiUrl(const Runtime& rt, std::string_view path);
std::string resourceUrl(const Runtime& rt, std::string_view path);

// The form POST to the web interface; nothing when it failed or the trust store is unusable.
boost::asio::awaitable<std::optional<std::string>> postForm(Runtime& rt, std::string url, utils::FormFields fields);

// Fetches the region list and files the gateways of "DE", "US" and "SG" it names; true when the
// list came with code 1 (an empty list included).
boost::asio::awaitable<bool> GetContinentsList(Runtime& rt);

// For the life of the process: a pass of up to 4 attempts, then the pause; nothing in debug mode.
boost::asio::awaitable<void> RefreshRegions(Runtime& rt);

}  // namespace orv::proxy
