// Moving a port to a new line (change), authenticating a line before its proxy is checked
// (check), binding a static ISP or datacenter IP, and freeing ports. The change and the check hold
// the session table across their authentication; a refusal leaves the port without a session and
// the user-info file as it was.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "Proxy/Api.h"
#include "Proxy/BindForm.h"
#include "Proxy/User.h"
#include "lib/Printer.h"
#include "lib/lib.h"
#include "lib/log.h"
#include "lib/utils/MDCode.h"
#include "lib/utils/jwt.h"

namespace orv::proxy {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The static IP itself is dialled as the upstream, so it must be an address and never a name
// that would be resolved.
bool isIpv4(std::string_view text) {
  boost::system::error_code ec;
  boost::asio::ip::make_address_v4(std::string(text), ec);
  return !ec;
}

// Files an accepted session (one port per line) and rewrites the user-info file; a refused one
// only costs the port its old session.
boost::asio::awaitable<http::Answer> settle(Runtime& rt, SessionTable::Hold& hold, const Session& session,
                                            const std::string& forwardIp, const std::string& refusal) {
  if (session.ReturnCode != kAccepted) {
    hold.erase(session.Port);
    co_return lib::JsonReturn(-103, refusal);
  }
  hold.put(session);
  hold.dropOtherPortsOf(session.Sn, session.Port);
  co_await UpdateUserInfo(rt, hold);
  co_return lib::JsonMDReturn(0, "OK",
                              bindResult(session.IpNum, session.Port, forwardIp, session.BindStatus,
                                         session.BindMessage, session.ReturnCode, session.ReturnSession,
                                         session.BindType, session.SessionId),
                              rt.config.mainKey);
}

// The line a port held before a change: its session, or what the change info names.
struct OldLine {
  std::optional<Session> line;
  int code = 0;  // the refusal when there is no line
};

OldLine oldLineOf(Runtime& rt, const SessionTable::Hold& hold, std::int64_t port, std::string_view changeInfo) {
  if (auto filed = hold.find(port)) return {std::move(filed), 0};
  if (changeInfo.empty()) return {std::nullopt, -101};
  const auto parts = split(changeInfo, '_');
  if (parts.size() != 3) return {std::nullopt, -111};
  Session old;
  old.Sn = utils::MdDecode(parts[0], rt.config.mainKey, rt.printer);
  old.SessionId = parts[1];
  old.ClientIp = parts[2];
  log::line("Sn:{} ClientIp:{}", old.Sn, old.ClientIp);  // the session id is a credential
  return {std::move(old), 0};
}

}  // namespace

boost::asio::awaitable<http::Answer> ChangePortSession(Runtime& rt, const http::Request& request) {
  rt.printer.print("Change_port_session");
  const BindForm form = readBindForm(request);
  const BindCheck check = checkBindForm(form, rt.config.mainKey, rt.printer);
  if (!check.bind) co_return lib::JsonReturn(-1, check.failure);

  auto hold = co_await rt.sessions.lock();  // held until the answer is made, on every way out
  Session session = sessionFrom(form, *check.bind, form.port);
  const std::string forwardIp = resolvePlan(rt, session).value_or("");
  const OldLine old = oldLineOf(rt, hold, form.port, request.formValue("change_info"));
  if (!old.line) co_return lib::JsonReturn(old.code, "not support change ip,port:" + std::to_string(form.port));
  const std::string refusal = "change ip fail,ip:" + old.line->ClientIp;
  auto token = utils::ChangeKeyEncode(rt.config.tokenKey, old.line->Sn, old.line->ClientIp, old.line->SessionId);
  if (!token) co_return lib::JsonReturn(-102, refusal);
  session.ChangeKey = std::move(*token);
  co_await rt.auth.refreshUserSnKey(session);
  co_return co_await settle(rt, hold, session, forwardIp, refusal);
}

boost::asio::awaitable<http::Answer> CheckPortSession(Runtime& rt, const http::Request& request) {
  const BindForm form = readBindForm(request);
  const BindCheck check = checkBindForm(form, rt.config.mainKey, rt.printer);
  if (!check.bind) co_return lib::JsonReturn(-1, check.failure);

  auto hold = co_await rt.sessions.lock();
  Session session = sessionFrom(form, *check.bind, form.port);
  const std::string forwardIp = resolvePlan(rt, session).value_or("");
  const std::string refusal = "check ip fail,ip:" + session.ClientIp;
  auto token = utils::CheckProxyEncode(rt.config.tokenKey, utils::UnixNow());
  if (!token) co_return lib::JsonReturn(-102, refusal);
  session.ChangeKey = std::move(*token);
  co_await rt.auth.refreshUserSnKey(session);
  co_return co_await settle(rt, hold, session, forwardIp, refusal);
}

boost::asio::awaitable<http::Answer> SetISPSession(Runtime& rt, const http::Request& request) {
  const std::string_view user = request.formValue("username");
  const std::string_view password = request.formValue("password");
  const std::string ip(request.formValue("ip"));
  const std::string_view portText = request.formValue("port");
  const std::string ipTime(request.formValue("ipTime"));
  if (user.empty() || password.empty() || !isIpv4(ip) || portText.empty() || ipTime.empty())
    co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
  // Both must decipher, though neither is used further.
  if (utils::MdDecode(user, rt.config.mainKey, rt.printer).empty()) co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER_USER");
  if (utils::MdDecode(password, rt.config.mainKey, rt.printer).empty())
    co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER_PASSWORD");
  const std::int64_t port = parseDecimal(portText);
  if (!isPort(port)) co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER_PORT");

  Session session;
  session.Port = port;
  session.Server = session.ClientIp = ip;
  session.IpTime = ipTime;
  session.ExpiredTime = parseDecimal(request.formValue("expire_time"));
  session.BindType = kBindStatic;
  session.ReturnCode = kAccepted;
  {
    auto hold = co_await rt.sessions.lock();
    hold.eraseIf([&](const Session& s) { return s.Server == ip; });
    hold.put(session);
    co_await UpdateUserInfo(rt, hold);
  }
  nlohmann::ordered_json data;
  data["bind_port"] = port;
  data["Server"] = ip;
  data["IpTime"] = ipTime;
  data["ExpiredTime"] = session.ExpiredTime;
  co_return lib::JsonMDReturn(0, "OK", data, rt.config.mainKey);
}

boost::asio::awaitable<http::Answer> DelPortSession(Runtime& rt, const http::Request& request) {
  const std::string_view field = request.formValue("port");
  if (field.empty()) co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");
  // An item that is no port is skipped rather than read as port 0; a list without any port is
  // no request to free anything.
  std::vector<std::int64_t> ports;
  for (const auto item : split(field, ',')) {
    const std::int64_t port = parseDecimal(item);
    if (isPort(port)) ports.push_back(port);
  }
  if (ports.empty()) co_return lib::JsonReturn(-1, "__PARAMETER_ERROR");

  auto hold = co_await rt.sessions.lock();
  for (const auto port : ports) hold.erase(port);  // the listeners stay open
  co_await UpdateUserInfo(rt, hold);
  co_return lib::JsonReturn(0, "OK");
}

boost::asio::awaitable<http::Answer> FreedProxyPort(Runtime& rt, const http::Request& request) {
  const std::string_view plan = request.formValue("islimit");
  std::function<bool(const Session&)> freed = [](const Session&) { return false; };
  const char* label = "";
  if (plan == "s5") {
    // Standard, traffic and static sessions alike.
    freed = [](const Session& s) { return !s.IsLimit; };
    label = "delete s5 ";
  } else if (plan == "unlimit") {
    freed = [](const Session& s) { return s.IsLimit; };
    label = "delete unlimit ";
  } else if (plan.empty()) {
    freed = [](const Session&) { return true; };
    label = "delete all ";
  }

  auto hold = co_await rt.sessions.lock();
  for (const auto& s : hold.all()) {
    if (!freed(s)) continue;
    hold.erase(s.Port);  // the listener stays open
    log::line("{}{}", label, s.Port);
  }
  co_await UpdateUserInfo(rt, hold);
  co_return lib::JsonReturn(0, "OK");
}

}  // namespace orv::proxy
