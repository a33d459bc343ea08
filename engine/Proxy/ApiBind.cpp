// Binding one line to one port. Until the session table exists every bind fails its first check.
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> SetPortSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> SetPortSessionTodaylist(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

}  // namespace orv::proxy
