// Reopening, closing and starting the local proxy ports. Reset and start only start port-opening
// tasks and answer at once; close works on the listener table itself.
#include "Proxy/Api.h"
#include "Proxy/BindForm.h"
#include "Proxy/SocksProxy.h"
#include "Proxy/User.h"
#include "lib/functionsV2.h"
#include "lib/lib.h"
#include "lib/log.h"

namespace orv::proxy {

// InitSocksV2 is not awaited, so "reset finished" means the opening was requested, not that the
// ports already listen.
boost::asio::awaitable<http::Answer> ResetProxyPort(Runtime& rt, const http::Request& request) {
  rt.ports.InitSocksV2(parseDecimal(request.formValue("start_port")), parseDecimal(request.formValue("port_num")),
                        PortCall::reset);
  co_return lib::JsonReturn(0, "OK", "reset finished");
}

boost::asio::awaitable<http::Answer> CloseProxy(Runtime& rt, const http::Request&) {
  log::line("Close->");
  log::line("begin close proxy,num={}", lib::runningCopies());
  // Cleared before waiting for the lock, so relaying is switched off even while another request
  // holds the table.
  rt.relayEnabled = false;
  {
    auto hold = co_await rt.sessions.lock();
    rt.ports.CloseAll(hold);
  }
  log::line("end close proxy,num={}", lib::runningCopies());
  co_return lib::JsonReturn(0, "OK", "close done");
}

boost::asio::awaitable<http::Answer> StartProxy(Runtime& rt, const http::Request&) {
  log::line("Start ..");
  log::line("start proxy,num={}", lib::runningCopies());
  co_await LoadUserInfoAsync(rt);
  auto [start, end] = rt.ports.configuredRange();
  // An empty configured range falls back to the runtime's defaults. With 0 to 0 configured, a
  // proxyPortStart of 40000 and a proxyPortNum of 100, end becomes 40100 and 100 ports are
  // requested; end itself is not included.
  if (end <= start) {
    start = rt.proxyPortStart;
    end = rt.proxyPortStart + rt.proxyPortNum;
  }
  rt.ports.InitSocksV2(start, end - start, PortCall::range);
  if (rt.programPort > 0) rt.ports.InitSocksV2(rt.programPort, 1, PortCall::bind);
  // Undoes what CloseProxy cleared, and comes only after the user info is loaded and the ports are
  // requested.
  rt.relayEnabled = true;
  log::line("end start proxy,num={}", lib::runningCopies());
  co_return lib::JsonReturn(0, "OK", "start ..");
}

}  // namespace orv::proxy
