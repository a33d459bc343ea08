#pragma once
// Header rules of the HTTP listener.
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>

namespace orv::tanglet::http {

// Removes the hop-by-hop fields and every field that Connection names; Keep-Alive only when
// Connection names it. The body keeps the framing it arrived with: callers re-apply it.
void RemoveHopByHop(boost::beast::http::fields& fields);

// Removes Proxy-Connection, Proxy-Authenticate and Proxy-Authorization.
void RemoveProxyFields(boost::beast::http::fields& fields);

// True when any Connection field holds the token "upgrade" in any case.
bool WantsUpgrade(const boost::beast::http::fields& fields);

// True when Proxy-Connection, lower-cased and trimmed, is "keep-alive".
bool ProxyKeepAlive(const boost::beast::http::fields& fields);

// host[:port] with the port dropped when it is exactly 80.
std::string NormaliseHost(std::string_view host);

// The parts of a request target: scheme and host empty for an origin-form target.
struct Target {
  std::string scheme;
  std::string host;
  std::string path;  // path and query, "/" at least
};
Target ParseTarget(std::string_view target);

}  // namespace orv::tanglet::http
