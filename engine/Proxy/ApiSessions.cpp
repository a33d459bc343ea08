// The two session listings. Until the session table exists both list an empty table.
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

boost::asio::awaitable<http::Answer> GetProxyPort(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(0, "OK", nullptr);
}

boost::asio::awaitable<http::Answer> GetSessionPortMap(Runtime&, const http::Request&) {
  co_return lib::JsonReturn(0, "OK", nlohmann::ordered_json::array());
}

}  // namespace orv::proxy
