/*
 * Carries a binding request from form fields to a session and its answer. The form is read first,
 * then checked and deciphered with the main key, and only a form that passed gives the CheckedBind
 * from which the session is built. The plan key in that session then decides the forward address.
 * The steps keep no state of their own, but resolving an unlimited plan also changes the runtime's
 * shared gateway table.
 */
#include "Proxy/BindForm.h"

#include <charconv>
#include <vector>

#include "lib/log.h"
#include "lib/utils/MDCode.h"

namespace orv::proxy {
namespace {

// Gives one part more than there are dashes and keeps empty ones: "US-NY-" gives "US", "NY" and
// "", and an empty area gives one empty part. The parts are views into the caller's text and must
// not outlive it.
std::vector<std::string_view> splitArea(std::string_view area) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dash = area.find('-');
    parts.push_back(area.substr(0, dash));
    if (dash == std::string_view::npos) return parts;
    area.remove_prefix(dash + 1);
  }
}

// A key marks the unlimited plan when it deciphers to the session's own client IP, so a key issued
// for another IP does not match. An empty key is never deciphered and never counts.
bool isUnlimitedKey(Runtime& rt, const Session& s) {
  return !s.PlanTypeKey.empty() && utils::MdDecode(s.PlanTypeKey, rt.config.planKeyKey, rt.printer) == s.ClientIp;
}

}  // namespace

std::int64_t parseDecimal(std::string_view text) {
  std::string_view digits = text;
  // from_chars takes a leading minus but no plus, so the plus is removed by hand.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text has to be the number: "80a" gives 0 rather than 80, and so does
  // 9223372036854775808, one above the largest value.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

bool isPort(std::int64_t value) { return value > 0 && value <= 65535; }

BindForm readBindForm(const http::Request& r) {
  BindForm f;
  f.userSession = r.formValue("user_session");
  f.area = r.formValue("area");
  f.sn = r.formValue("sn");
  f.server = r.formValue("server");
  f.clientIp = r.formValue("client_ip");
  // Text that is no number becomes 0, which checkBindForm refuses as a port. In user_type,
  // flow_limit and expired_time the same 0 passes on into the session.
  f.port = parseDecimal(r.formValue("port"));
  f.sessionId = r.formValue("session_id");
  f.openPort = r.formValue("open_port");
  f.userType = parseDecimal(r.formValue("user_type"));
  f.flowLimit = parseDecimal(r.formValue("flow_limit"));
  f.expiredTime = parseDecimal(r.formValue("expired_time"));
  f.region = r.formValue("region");
  f.planTypeKey = r.formValue("plan_type_key");
  f.unlimitServer = r.formValue("unlimit_server");
  f.checked = r.formValue("checked");
  return f;
}

BindCheck checkBindForm(const BindForm& f, std::string_view mainKey, lib::Printer& out) {
  // A port above 65535 is refused with the same message as a missing one, never cut to 16 bits.
  if (f.sn.empty() || f.server.empty() || f.userSession.empty() || !isPort(f.port) ||
      f.area.find('-') == std::string::npos)
    return {std::nullopt, "__PARAMETER_ERROR"};
  if (f.sessionId.empty()) return {std::nullopt, "__PARAMETER_ERROR"};
  const auto parts = splitArea(f.area);
  // The dash test above ensures only two parts, so "US-NY" is refused here. Parts after the third
  // are ignored.
  if (parts.size() < 3) return {std::nullopt, "ILLEGAL_PARAMETER2"};
  CheckedBind b;
  // An empty result counts as a failed deciphering. Each field has its own message, so the order
  // of these checks decides which one a form with several faults gets.
  b.user = utils::MdDecode(f.userSession, mainKey, out);
  if (b.user.empty()) return {std::nullopt, "ILLEGAL_PARAMETER"};
  b.sn = utils::MdDecode(f.sn, mainKey, out);
  if (b.sn.empty()) return {std::nullopt, "ILLEGAL_PARAMETER3"};
  b.server = utils::MdDecode(f.server, mainKey, out);
  if (b.server.empty()) return {std::nullopt, "ILLEGAL_PARAMETER4"};
  if (parts[2].empty()) return {std::nullopt, "ILLEGAL_PARAMETER5"};
  // The assignments copy the views into strings, so the result does not depend on the form's
  // lifetime.
  b.country = parts[0];
  b.city = parts[1];
  b.state = parts[2];
  return {std::move(b), nullptr};
}

std::optional<std::int64_t> openPortOf(const BindForm& f, std::string_view mainKey, lib::Printer& out) {
  const std::int64_t port = parseDecimal(utils::MdDecode(f.openPort, mainKey, out));
  if (!isPort(port)) return std::nullopt;
  return port;
}

// Takes sn and server from the deciphered values and the other texts as the form sent them.
// IsLimit is not set here; resolvePlan sets it once the plan is known.
Session sessionFrom(const BindForm& f, const CheckedBind& b, std::int64_t port) {
  Session s;
  s.Port = port;
  s.Sn = b.sn;
  s.ClientIp = f.clientIp;
  s.Server = b.server;
  s.Country = b.country;
  s.ServerRegion = f.region;
  s.State = b.state;
  s.City = b.city;
  s.SessionId = f.sessionId;
  s.IpTime = "21600";
  s.Type = f.userType;
  s.FlowLimit = f.flowLimit;
  s.ExpiredTime = f.expiredTime;
  s.BindType = kBindSingle;
  s.PlanTypeKey = f.planTypeKey;
  s.UnlimitServer = f.unlimitServer;
  return s;
}

// Reads PlanTypeKey, ClientIp, ServerRegion and UnlimitServer, so the session must be filled
// first. The unlimited test comes first and wins if both would match.
std::optional<std::string> resolvePlan(Runtime& rt, Session& s) {
  if (isUnlimitedKey(rt, s)) {
    s.IsLimit = true;
    rt.gateways.SetUnlimitServer(s.UnlimitServer);
    return s.UnlimitServer + ":" + std::to_string(kUnlimitPort);
  }
  // The client IP is the key here, whereas for the unlimited plan it is the expected plain text.
  if (isFlowPlanKey(s.PlanTypeKey, s.ClientIp, rt.printer)) {
    log::line("flow plan line {} key {}", s.ClientIp, utils::MdDecode(s.PlanTypeKey, s.ClientIp, rt.printer));
    return rt.gateways.GetFlowProxyServer(s.ServerRegion);
  }
  return std::nullopt;
}

// The keys keep the order in which they are added. sessionId is JSON rather than text, so a caller
// can pass one id or a list of them.
nlohmann::ordered_json bindResult(std::int64_t ipNum, std::int64_t bindPort, const std::optional<std::string>& forwardIp,
                                  const std::string& status, const std::string& message, std::int64_t returnCode,
                                  const std::string& authSession, std::int64_t bindType,
                                  nlohmann::ordered_json sessionId) {
  nlohmann::ordered_json data;
  data["ip_num"] = ipNum;
  data["user_rem_ip_num"] = 0;
  data["bind_port"] = bindPort;
  if (forwardIp) data["forward_ip"] = *forwardIp;
  data["bind_status"] = status;
  data["bind_message"] = message;
  data["return_code"] = returnCode;
  data["authsession"] = authSession;
  data["bindtype"] = bindType;
  data["sessionid"] = std::move(sessionId);
  return data;
}

}  // namespace orv::proxy
