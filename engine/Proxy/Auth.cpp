/*
 * Authenticates sessions with a remote RPC server, singly or in batches, and writes the outcome
 * back into the caller's Session objects. Each call picks an address from the current gateways,
 * encodes the request, waits up to a deadline and decodes the reply, whose code is then turned
 * into a status and message. The two single entry points share one routine, while the batch entry
 * point splits its sessions by region first. SetRpcX has to run before any of this, since without
 * a client no request is sent.
 */
#include "Proxy/Auth.h"

#include <fmt/format.h>

#include "Proxy/AuthRecords.h"
#include "lib/Printer.h"
#include "lib/log.h"
#include "lib/utils/jwt.h"

namespace orv::proxy {
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// Logs "<name> end" on every way out of an authentication.
struct EndLine {
  // Only a view, so the text must outlive the object; the names passed here are string literals.
  std::string_view name;
  ~EndLine() { log::line("{} end", name); }
};

}  // namespace

// Creates the client that the calls below depend on. Calling it again replaces that client.
void Auth::SetRpcX(asio::any_io_executor executor, std::string errorKey) {
  rpc::RpcClientOptions options;
  options.errorKey = std::move(errorKey);
  client_ = std::make_unique<rpc::RpcClient>(std::move(executor), std::move(options));
}

// Takes a fresh snapshot each time, so a changed gateway counts from the next call on.
std::string Auth::Select(const CallPlan& plan) const {
  if (plan.method == "SessionBatchAuth") out_.print(fmt::format("SessionBatchAuth {}", plan.region));
  return selectAddress(gateways_.snapshot(), plan);
}

// Joins the fields with dashes in a fixed order and ends with "-AUTH". An empty field keeps its
// place: with no City the text starts like "user-US--" and goes on with Sn. The ChangeKey, if
// wanted, comes just before the ending.
std::string Auth::returnSessionText(const Session& s, bool withChangeKey) const {
  std::string text = fmt::format("{}-{}-{}-{}-{}-{}-{}-{}-{}-{}-{}", account_.User, s.Country, TrimAll(s.City), s.Sn, s.Server,
                                 s.SessionId, s.IpTime, TrimAll(s.State), s.ClientIp, s.BindType, s.PlanTypeKey);
  if (withChangeKey) text += "-" + s.ChangeKey;
  return text + "-AUTH";
}

// Differs from refreshUserSnKey only in the log name and in leaving the ChangeKey out of
// ReturnSession.
asio::awaitable<void> Auth::refreshUserSn(Session& session) { return authenticate(session, false, "refreshUserSn"); }

asio::awaitable<void> Auth::refreshUserSnKey(Session& session) {
  return authenticate(session, true, "refreshUserSnKey");
}

// The session is held by reference across the network wait, so the caller must keep it alive until
// the result has been awaited.
asio::awaitable<void> Auth::authenticate(Session& session, bool withChangeKey, std::string_view name) {
  log::line("{} start", name);
  EndLine end{name};
  // Copied before ReturnCode is changed, so the request sent, the log line and ReturnSession all
  // show the session as it came in.
  const Session request = session;
  // A marker for the time of the call; each return below replaces it with a final code.
  session.ReturnCode = kAuthRunning;
  if (!client_) {
    log::line("receiver.client is nil");
    session.BindStatus = session.BindMessage = "receiver.client is nil";
    session.ReturnCode = kNoRpcClient;
    co_return;
  }
  const std::string address = Select(CallPlan{"SessionAuth", request.ServerRegion, request.IsLimit,
                                              isFlowPlanKey(request.PlanTypeKey, request.ClientIp, out_)});
  const auto started = Clock::now();
  // Arguments as named values: g++ 12 mishandles non-trivial temporaries inside a co_await expression.
  std::string method = "SessionAuth";
  std::string payload = encodeAuthSession(request, account_.User, account_.Password);
  auto answer = co_await client_->call(address, std::move(method), std::move(payload), kAuthDeadline);
  // A failed call and an undecodable answer both end up as an error in reply, so one branch below
  // handles them.
  rpc::Result<Response> reply = answer ? decodeResponse(*answer) : rpc::Result<Response>(answer.error());
  session.ReturnSession = returnSessionText(request, withChangeKey);
  session.AuthDate = utils::UnixNow();

  // Without a reply an empty Response stands in, which gives the log line, IpNum and ReturnCode
  // defined values.
  const Response r = reply ? *reply : Response{};
  auto shown = loggable(request);
  shown["Account"] = account_.User;
  log::line("res={} request={} time diff:{} ms", dumpText(toJson(r)), dumpText(shown),
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  session.IpNum = r.IpNum;
  if (!reply) {
    log::line("auth error resp code {}", r.Code);
    log::line("auth error {}", reply.error().text);
    session.BindStatus = "auth error";
    session.BindMessage = reply.error().text;
    session.ReturnCode = r.Code;
    co_return;
  }
  session.ReturnCode = r.Code;
  std::tie(session.BindStatus, session.BindMessage) = returnResError(r.Code);
}

// Unlimited sessions go out as one batch without a region. The others go region by region, one
// batch after another: for SG, US, SG the first batch holds indices 0 and 2, DE is skipped and US
// gets index 1. A session of another region is not sent and stays as it was.
asio::awaitable<void> Auth::refreshApiUserSn(std::vector<Session>& sessions, bool unlimited) {
  nlohmann::ordered_json shown = nlohmann::ordered_json::array();
  for (const auto& s : sessions) shown.push_back(loggable(s));
  log::line("refreshApiUserSn {}", dumpText(shown));
  log::line("refreshUserSn start");
  EndLine end{"refreshUserSn"};
  if (unlimited) {
    std::vector<std::size_t> all(sessions.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    if (!all.empty()) co_await BatchAuth(sessions, true, "", all);
    co_return;
  }
  for (std::string_view region : {"SG", "DE", "US"}) {
    std::vector<std::size_t> group;
    for (std::size_t i = 0; i < sessions.size(); ++i)
      if (sessions[i].ServerRegion == region) group.push_back(i);
    if (group.empty()) continue;
    log::line("{} start Auth", region);
    co_await BatchAuth(sessions, false, region, group);
  }
}

// Works on indices into the full list, which must not be resized while the call is running.
asio::awaitable<void> Auth::BatchAuth(std::vector<Session>& all, bool unlimited, std::string_view region,
                                      const std::vector<std::size_t>& group) {
  std::vector<const Session*> list;
  nlohmann::ordered_json shown = nlohmann::ordered_json::array();
  for (std::size_t i : group) {
    list.push_back(&all[i]);
    shown.push_back(loggable(all[i]));
  }
  out_.print(fmt::format("ServerRegion:{} IsLimit:{} IsFlow:false Account:{} List:{}", region, unlimited, account_.User,
                         dumpText(shown)));
  // Unlike the single authentication, this leaves the sessions unchanged, so the log is the only
  // sign of the missing client.
  if (!client_) {
    log::line("receiver.client is nil");
    co_return;
  }
  const std::string address = Select(CallPlan{"SessionBatchAuth", region, unlimited, false});
  std::string method = "SessionBatchAuth";
  std::string payload = encodeAuthSessionList(region, unlimited, false, account_.User, account_.Password, list);
  auto answer = co_await client_->call(address, std::move(method), std::move(payload), kAuthDeadline);
  rpc::Result<std::vector<BatchResponse>> reply =
      answer ? decodeBatchResponse(*answer) : rpc::Result<std::vector<BatchResponse>>(answer.error());
  // Taken once, so every session updated by this batch carries the same AuthDate.
  const std::int64_t now = utils::UnixNow();
  if (!reply) {
    // A failed call gives no elements to match; the group's sessions carry the failure instead,
    // so that the batch's rows tell why they were not accepted.
    out_.print("222 " + reply.error().text);
    for (std::size_t i : group) {
      Session& s = all[i];
      s.ReturnSession = returnSessionText(s, false);
      s.AuthDate = now;
      log::line("auth error resp code {}", 0);
      log::line("auth error {}", reply.error().text);
      s.BindStatus = "auth error";
      s.BindMessage = reply.error().text;
      s.ReturnCode = 0;
    }
    co_return;
  }
  // Results are matched by SessionId, so the order of the reply does not matter. The search covers
  // the full list and not just the group; a session without a matching element keeps its old
  // values, and if an id is repeated in the reply, the later element wins.
  for (auto& s : all) {
    for (const auto& e : *reply) {
      if (e.SessionId != s.SessionId) continue;
      s.ReturnSession = returnSessionText(s, false);
      s.AuthDate = now;
      s.ReturnCode = e.Code;
      std::tie(s.BindStatus, s.BindMessage) = returnResError(e.Code);
    }
  }
}

}  // namespace orv::proxy
