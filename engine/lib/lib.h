#pragma once
// Helpers of the engine's handlers that stand beside the web client.
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/system/result.hpp>

#include "lib/utils/https5.h"

namespace orv::lib {

// GET url with User-Agent "Quernvale", 10 s for the whole request: the whole body whatever the
// status, or the error of the request or of reading it.
boost::asio::awaitable<boost::system::result<std::string>> HttpGet(utils::WebClient client, std::string url);

}  // namespace orv::lib
