// Binding one line to one port: the single bind (authenticated while the table is held), the
// re-bind of a line within its paid period, and the today-list re-bind.
#include "Proxy/Api.h"
#include "Proxy/BindForm.h"
#include "Proxy/User.h"
#include "lib/Printer.h"
#include "lib/lib.h"
#include "lib/utils/jwt.h"

namespace orv::proxy {
namespace {

boost::asio::awaitable<http::Answer> singleBind(Runtime& rt, const BindForm& form, const CheckedBind& bind) {
  auto hold = co_await rt.sessions.lock();  // held until the answer is made, on every way out
  Session session = sessionFrom(form, bind, form.port);
  // The plan comes before the authentication because Auth picks its server from the session's
  // region and unlimited mark, and resolvePlan can set that mark.
  const std::string forwardIp = resolvePlan(rt, session).value_or("");
  if (!form.checked.empty()) {
    auto token = utils::CheckedProxyEncode(rt.config.tokenKey, utils::UnixNow());
    if (!token) co_return lib::JsonReturn(-102, "check proxy encode fail,ip:" + session.ClientIp);
    // A session filed with a ChangeKey is one that CheckProxyState takes out again when its proxy
    // check fails.
    session.ChangeKey = std::move(*token);
  }
  co_await rt.auth.refreshUserSn(session);
  // Filed before the verdict is looked at: UpdateUserInfo sorts out a refusal, and the answer is
  // built from the local session, so it still reports the refusal's status and code.
  hold.put(session);
  // One line keeps one port. If the line was filed under 40001 and is now bound to 40002, the
  // entry for 40001 goes and the new one stays.
  hold.dropOtherPortsOf(session.Sn, session.Port);
  co_await UpdateUserInfo(rt, hold);  // a refused session leaves the table here
  co_return lib::JsonMDReturn(0, "OK",
                              bindResult(session.IpNum, form.port, forwardIp, session.BindStatus, session.BindMessage,
                                         session.ReturnCode, session.ReturnSession, session.BindType,
                                         session.SessionId),
                              rt.config.mainKey);
}

// No authentication call is made here. The session is marked accepted by hand, so that
// UpdateUserInfo keeps it, and it is filed under openPort while the answer echoes form.port.
boost::asio::awaitable<http::Answer> reBind(Runtime& rt, const BindForm& form, const CheckedBind& bind,
                                            std::int64_t openPort) {
  auto hold = co_await rt.sessions.lock();
  Session session = sessionFrom(form, bind, openPort);
  session.ReturnCode = kAccepted;
  hold.put(session);
  hold.dropOtherPortsOf(session.Sn, session.Port);
  co_await UpdateUserInfo(rt, hold);
  // The plan is resolved only now, so the unlimited mark reaches the file with its next rewrite.
  std::optional<std::string> forwardIp;
  if (form.planTypeKey.empty()) {
    forwardIp = regionGateway(rt.gateways.snapshot(), session.ServerRegion);
  } else {
    forwardIp = resolvePlan(rt, session);
    // The table's entry was filed before the plan was known, so the mark on the local session has
    // to be set there as well.
    if (session.IsLimit) hold.update(session.Port, [](Session& s) { s.IsLimit = true; });
  }
  co_return lib::JsonMDReturn(
      0, "OK", bindResult(0, form.port, forwardIp, "success", "success", kAccepted, "", session.BindType, session.SessionId),
      rt.config.mainKey);
}

}  // namespace

// The form decides the way: an empty openPort means a fresh, authenticated bind, and a filled one
// means a re-bind. Both run only after the form check has passed, so a bad form never reaches the
// table.
boost::asio::awaitable<http::Answer> SetPortSession(Runtime& rt, const http::Request& request) {
  rt.printer.print("Set_port_session");
  const BindForm form = readBindForm(request);
  const BindCheck check = checkBindForm(form, rt.config.mainKey, rt.printer);
  if (!check.bind) co_return lib::JsonReturn(-1, check.failure);
  if (form.openPort.empty()) co_return co_await singleBind(rt, form, *check.bind);
  const auto openPort = openPortOf(form, rt.config.mainKey, rt.printer);
  if (!openPort) co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER");
  co_return co_await reBind(rt, form, *check.bind, *openPort);
}

boost::asio::awaitable<http::Answer> SetPortSessionTodaylist(Runtime& rt, const http::Request& request) {
  const BindForm form = readBindForm(request);
  const BindCheck check = checkBindForm(form, rt.config.mainKey, rt.printer);
  if (!check.bind) co_return lib::JsonReturn(-1, check.failure);
  // Without an openPort there is nothing to re-bind: the caller gets status 200 with an empty
  // body, and neither table nor listeners are touched.
  if (form.openPort.empty()) co_return http::Answer{200, "", ""};
  const auto openPort = openPortOf(form, rt.config.mainKey, rt.printer);
  if (!openPort) co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER");
  // A count of 1 asks for this single port, and it is requested before the table is locked.
  rt.ports.InitSocksV2(*openPort, 1, PortCall::bind);

  auto hold = co_await rt.sessions.lock();
  Session session = sessionFrom(form, *check.bind, *openPort);
  session.ReturnCode = kAccepted;
  hold.put(session);
  hold.dropOtherPortsOf(session.Sn, session.Port);
  co_await UpdateUserInfo(rt, hold);
  if (!form.planTypeKey.empty()) {
    // Marked unlimited without a test of the key.
    session.IsLimit = true;
    rt.gateways.SetUnlimitServer(session.UnlimitServer);
    // The local session feeds the JSON in the answer and the table's entry serves later readers,
    // so both get the mark. The user-info file was rewritten above, before the mark was set.
    hold.update(session.Port, [](Session& s) { s.IsLimit = true; });
  }
  const std::string forwardIp = regionGateway(rt.gateways.snapshot(), session.ServerRegion);
  co_return lib::JsonMDReturn(0, "OK", bindResult(0, form.port, forwardIp, "", "", kAccepted, "", kBindSingle, toJson(session)),
                              rt.config.mainKey);
}

}  // namespace orv::proxy
