#pragma once
// The addresses of one handshake or request, as texts.
#include <string>
#include <string_view>

namespace orv::tanglet::params {

struct ValueContext {
  std::string RemoteIp;
  std::string RemotePort;
  std::string LocalIp;
  std::string LocalPort;
  // An exit address to report to the local client; nothing fills it, so the CONNECT answer
  // carries it as an empty header value.
  std::string ChooseIp;

  // Take a host:port text; a text that does not split changes nothing, a host that is not an
  // IP literal is kept as "<nil>".
  void SetRemoteIP(std::string_view address);
  void SetLocalIP(std::string_view address);
};

}  // namespace orv::tanglet::params
