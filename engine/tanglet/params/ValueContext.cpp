/*
 * Splits "ip:port" texts into the separate address and port fields of a ValueContext.
 */
#include "tanglet/params/ValueContext.h"

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::params {
namespace {

void set(std::string_view address, std::string& ip, std::string& port) {
  auto split = net::SplitHostPort(address);
  // An address that does not split leaves both fields as they were.
  if (!split) return;
  ip = net::IPText(net::ParseIP(split->first));
  port = split->second;
}

}  // namespace

void ValueContext::SetRemoteIP(std::string_view address) { set(address, RemoteIp, RemotePort); }
void ValueContext::SetLocalIP(std::string_view address) { set(address, LocalIp, LocalPort); }

}  // namespace orv::tanglet::params
