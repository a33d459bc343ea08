// The batch-bind and today-list routes that the user's own programs call. Until the web calls
// and the today-list table exist they answer as when the service gives no lines.
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> BatchSetPortSession(Runtime&, const http::Request&) {
  co_return http::Answer{};
}

boost::asio::awaitable<http::Answer> GetBindedIp(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> SetTodayListSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "Please get the TodayList information", "");
}

}  // namespace orv::proxy
