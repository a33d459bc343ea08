// Changing, checking, static-IP binding and freeing of port sessions. Until the session table
// exists these answer their plain failures; freeing finds nothing to free.
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> ChangePortSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> CheckPortSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> SetISPSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> DelPortSession(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
}

boost::asio::awaitable<http::Answer> FreedProxyPort(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(0, "OK");
}

}  // namespace orv::proxy
