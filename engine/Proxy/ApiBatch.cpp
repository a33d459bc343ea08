// The batch-bind and today-list routes that the user's own programs call: lines fetched from the
// service and bound to consecutive ports in one call, the lines bound today, and one of those
// bound again to a port. After a batch the engine reports the accepted lines to the client over
// UDP and records the batch with the service.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "Proxy/Api.h"
#include "Proxy/BindForm.h"
#include "Proxy/IpRes.h"
#include "Proxy/User.h"
#include "Proxy/WebRecords.h"
#include "lib/Printer.h"
#include "lib/lib.h"
#include "lib/log.h"
#include "lib/utils/MDCode.h"
#include "lib/utils/jwt.h"

namespace orv::proxy {
namespace asio = boost::asio;
namespace {

using Json = nlohmann::ordered_json;

// Searched for in the service's raw answer, so it must match that text exactly; it is also what
// the caller gets.
constexpr std::string_view kNoUsableIp = "No usable IP was obtained";
// Not sent with the request: it must match the service's own page size, or the number of pages
// comes out wrong.
constexpr std::int64_t kTodayPageSize = 500;
// Twelve hours.
constexpr std::int64_t kExpiredAfterSeconds = 43200;

// A query value, or the default when the key is absent (a key given empty stays empty).
std::string query(const http::Request& r, std::string_view name, std::string_view fallback = {}) {
  // When a key is repeated, the first value counts.
  for (const auto& [k, v] : r.query)
    if (k == name) return v;
  return std::string(fallback);
}

std::string withoutDashes(std::string text) {
  std::erase(text, '-');
  return text;
}

// A session of the batch or today-list routes: bind type 1, its id derived from the serial.
Session listedSession(std::int64_t port, std::string sn, std::string server, const std::string& ip,
                      const std::string& country, const std::string& state, const std::string& city,
                      const std::string& region, const std::string& uuid) {
  Session s;
  s.Port = port;
  // Must come before sn is moved away in the next line. The same serial and uuid give the same id
  // each time.
  s.SessionId = utils::Md5(sn + uuid);
  s.Sn = std::move(sn);
  s.Server = std::move(server);
  s.ClientIp = ip;
  s.Country = country;
  s.State = state;
  s.City = withoutDashes(city);
  s.ServerRegion = region;
  s.IpTime = "21600";
  s.BindType = kBindBatch;
  return s;
}

http::Answer bindAnswer(bool asText, const std::string& lines, const Json& rows) {
  return lib::TextReturn(asText ? lines : dumpText(rows));
}

}  // namespace

// Fetches the lines, readies the ports, files a session for each usable line, authenticates them
// together and copies the results back into the table. The checks that can refuse the whole batch
// come before the first port is touched, so such an answer leaves ports and sessions as they were.
asio::awaitable<http::Answer> BatchSetPortSession(Runtime& rt, const http::Request& request) {
  rt.printer.print("batch");
  const std::int64_t started = utils::UnixNow();
  const std::string country = query(request, "country"), state = query(request, "state");
  std::string city = query(request, "city"), isp = query(request, "isp");
  // Keeps the city as it was asked for, "random" included, for the record sent at the end; the
  // line request gets an empty city instead.
  const std::string cityQuery = city;
  if (city == "random") city.clear();
  if (isp == "random") isp.clear();
  const std::string zip = query(request, "zip"), num = query(request, "num", "1");
  const std::string portText = query(request, "port", "45000");
  const std::string startIp = query(request, "startip"), endIp = query(request, "endip");
  const bool asText = query(request, "t", "txt") == "txt";
  const bool unlimited = query(request, "plantype") == "unlimit";
  const std::string unlimitServer = query(request, "unlimit_server");
  rt.printer.print("Api " + unlimitServer);

  // Ports are never wrapped past 65535 nor bound at 0.
  const std::int64_t firstPort = parseDecimal(portText);
  // Tested before the service is asked, so a bad port fetches no lines.
  if (!isPort(firstPort)) co_return lib::TextReturn("invalid port");

  const Account& acc = rt.account;
  utils::FormFields form{{"country", country}, {"state", state},   {"city", city},   {"postal", zip},
                         {"isp", isp},         {"startip", startIp}, {"endip", endIp}, {"num", num},
                         {"user", utils::MdEncode(acc.User, rt.config.mainKey)},
                         {"pwd", utils::MdEncode(acc.Password, rt.config.mainKey)}};
  if (unlimited) form["plantype"] = "unlimit";
  log::line("num:{}", num);
  auto url = resourceUrl(rt, unlimited ? "/unlimit/get_unlimit_list" : "/api/get_line_list");
  auto posted = co_await postForm(rt, std::move(url), std::move(form));
  // A request without an answer is treated as an empty text and left to the decoding below.
  const std::string answer = posted.value_or("");
  log::line("line info:{}", loggableLineList(answer));

  auto decoded = decodeLineList(answer);
  if (!decoded.value)
    co_return lib::TextReturn(answer.find(kNoUsableIp) != std::string::npos ? std::string(kNoUsableIp) : decoded.error);
  HttpResponseLine lineList = std::move(*decoded.value);
  if (lineList.code == -1 && answer.find(kNoUsableIp) != std::string::npos)
    co_return lib::TextReturn(std::string(kNoUsableIp));
  if (lineList.code == -1) co_return lib::TextReturn(lineList.msg);
  // Any other code, or a list without lines, is answered with an empty text.
  if (lineList.code != 0 || lineList.data.empty()) co_return lib::TextReturn({});
  log::line("lineList size = {}", lineList.data.size());
  const auto count = static_cast<std::int64_t>(lineList.data.size());
  // Uses the number of lines received, not the number asked for. From port 65530, six lines end at
  // 65535 and pass; seven are refused.
  if (firstPort + count - 1 > 65535) co_return lib::TextReturn("invalid port");

  rt.ports.InitSocksV2(firstPort, count, PortCall::bind);
  std::string lines;
  Json rows = Json::array();
  std::vector<IpInfo> accepted;
  {
    auto hold = co_await rt.sessions.lock();  // held until the file is rewritten
    const std::string serverHost = utils::MdDecode(unlimitServer, rt.config.mainKey, rt.printer);
    // The batch authentication of the unlimited plan goes to the server the batch names.
    if (unlimited && !serverHost.empty()) rt.gateways.SetUnlimitServer(serverHost);
    std::vector<Session> batch;
    std::vector<std::size_t> lineOf;  // batch index to line index
    for (std::int64_t i = 0; i < count; ++i) {
      // A reference, so that the port set here stays in the list and reaches the report through
      // accepted.
      IpInfo& l = lineList.data[i];
      l.port = firstPort + i;
      std::string sn = utils::MdDecode(l.sn, rt.config.mainKey, rt.printer);
      // A line without a serial would take every serial-less session (static IPs) off its port.
      if (sn.empty()) {
        log::line("line {} skipped: no serial", i);
        continue;
      }
      Session s = listedSession(l.port, std::move(sn), utils::MdDecode(l.server, rt.config.mainKey, rt.printer), l.ip, l.country,
                                l.state, l.city, l.server_region, acc.Uuid);
      if (unlimited) {
        s.PlanTypeKey = utils::MdEncode(l.ip, rt.config.planKeyKey);
        s.UnlimitServer = serverHost;
        s.IsLimit = true;
      }
      hold.put(s);
      hold.dropOtherPortsOf(s.Sn, s.Port);
      // Moved only now, because the two calls above still read s.
      batch.push_back(std::move(s));
      lineOf.push_back(static_cast<std::size_t>(i));
    }
    // The results arrive in the batch's copies, not in the table, hence the update of each filed
    // session below. The lock stays held across this wait, so no other task that takes it sees
    // sessions without their result.
    co_await rt.auth.refreshApiUserSn(batch, unlimited);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      const Session& s = batch[k];
      log::line("{} {} {}", k, s.ReturnCode, s.BindStatus);
      hold.update(s.Port, [&s](Session& filed) { filed = s; });
      rows.push_back(bindAuthInfo(acc.InnerIp, s));
      lines += bindLine(acc.InnerIp, s);
      // The answer lists refused sessions as well; only the report to the client is limited to
      // successful ones.
      if (s.BindStatus == "success") accepted.push_back(lineList.data[lineOf[k]]);
    }
    co_await UpdateUserInfo(rt, hold);  // the refused sessions leave the table here
  }

  // Sent once the lock is released. The first number counts all lines received, skipped and
  // refused ones included.
  rt.reporter.Send(batchReport(lineList.data.size(), accepted));
  utils::FormFields record{{"bind_time", std::to_string(started)},
                           {"country_info", country + "-" + state + "-" + cityQuery},
                           {"num", num},
                           {"username", acc.User},
                           {"bind_num", std::to_string(count)},
                           {"start_port", portText}};
  // Runs as a task of its own, so the answer does not wait for the service and a failed upload
  // does not change it. The record is moved into the closure because this function's locals may be
  // gone by the time it is sent; passing the closure uncalled lets co_spawn keep it alive.
  asio::co_spawn(
      rt.io,
      [&rt, record = std::move(record)]() mutable -> asio::awaitable<void> {
        auto url = apiUrl(rt, "/api/api_record_upload");
        co_await postForm(rt, std::move(url), std::move(record));
      },
      asio::detached);
  co_return bindAnswer(asText, lines, rows);
}

// Asks the service for the number of entries, then fetches them page by page and stores each in
// rt.todayList. SetTodayListSession finds its entry there by IP, so a listing has to come first.
asio::awaitable<http::Answer> GetBindedIp(Runtime& rt, const http::Request& request) {
  const bool unlimited = query(request, "plantype") == "unlimit";
  const bool forClient = query(request, "isUser") == "client";
  const Account& acc = rt.account;
  utils::FormFields form{{"username", utils::MdEncode(acc.User, rt.config.mainKey)},
                         {"bindtype", query(request, "bindtype")}};
  if (unlimited) form["plantype"] = "unlimit";
  // In debug mode the service's test web server answers, over plain HTTP.
  auto url = [&rt](std::string_view path) {
    if (rt.debugEndpoints) return "http://" + rt.config.testWebHost + ":8099" + std::string(path);
    return apiUrl(rt, path);
  };

  const std::string countUrl = url("/api/todayList/getNum");
  // Copies are given away, because the form is needed again for each page and the address for the
  // log.
  auto countForm = form;
  auto countTo = countUrl;
  auto posted = co_await postForm(rt, std::move(countTo), std::move(countForm));
  const std::string answer = posted.value_or("");
  log::line("{} bindtype={} plantype={} return={}", countUrl, form["bindtype"], unlimited ? "unlimit" : "", answer);
  auto count = decodeTodayCount(answer);
  // An answer that cannot be read gives -1 and a count below one gives -2, both with the service's
  // raw text as the message.
  if (!count.value) co_return lib::JsonReturn(-1, answer, "");
  if (count.value->count < 1) co_return lib::JsonReturn(-2, answer, "");

  std::vector<BindOne> entries;
  // Rounds up: 500 entries are one page, 501 are two.
  const std::int64_t pages = (count.value->count + kTodayPageSize - 1) / kTodayPageSize;
  for (std::int64_t page = 1; page <= pages; ++page) {
    auto pageForm = form;
    // Despite its key this is a page number counted from 1, not a number of entries to skip.
    pageForm["offset"] = std::to_string(page);
    auto pageUrl = url("/api/todayList/getInfo");
    auto text = co_await postForm(rt, std::move(pageUrl), std::move(pageForm));
    for (auto& e : decodeTodayPage(text.value_or(""))) entries.push_back(std::move(e));
  }

  std::map<std::string, std::int64_t> portOfIp;
  {
    auto hold = co_await rt.sessions.lock();
    // emplace keeps the first port found for an IP. The ports are copied out so that the lock is
    // not held while the answer is built.
    for (const auto& s : hold.all()) portOfIp.emplace(s.ClientIp, s.Port);
  }
  const std::int64_t now = utils::UnixNow();
  Json list = Json::array();
  for (auto& e : entries) {
    e.is_unlimit = unlimited;
    rt.todayList.put(e);
    Json o;
    // An entry bound 43199 seconds ago is still current; at 43200 it counts as expired.
    o["IsExpired"] = now - e.bind_time >= kExpiredAfterSeconds;
    o["IsOnline"] = e.status == "Online";
    o["IsUnlimit"] = unlimited;
    if (forClient) {
      o["state"] = e.state;
      o["city"] = e.city;
      o["country"] = e.country;
      o["bind_time"] = e.bind_time;
      o["session_id"] = e.session_id;
      o["sn"] = e.sn;
      o["server"] = e.server;
      o["server_region"] = e.server_region;
      o["postal"] = e.postal;
      o["bindType"] = e.bind_type;
    }
    // The key is left out when no session uses this IP.
    if (auto it = portOfIp.find(e.ip); it != portOfIp.end()) o["BindPort"] = it->second;
    o["Ip"] = e.ip;
    list.push_back(std::move(o));
  }
  if (rt.todayList.empty()) co_return lib::JsonReturn(0, "no todaylist data", "");
  co_return lib::JsonReturn(1, "", std::move(list));
}

// Binds one entry of the stored list to a single port, with the same steps as a batch but without
// a report or a record. An IP that was not listed before is answered with -1.
asio::awaitable<http::Answer> SetTodayListSession(Runtime& rt, const http::Request& request) {
  const auto entry = rt.todayList.find(query(request, "ip"));
  if (!entry) co_return lib::JsonReturn(-1, "Please get the TodayList information", "");
  const bool unlimited = query(request, "plantype") == "unlimit";
  // The stored entry remembers which plan it was listed under; these two tests keep a request from
  // using an entry of the other plan.
  if (!entry->is_unlimit && unlimited) co_return lib::JsonReturn(-1, "S5Unlimited API can not use SOCKS5 IP", "");
  if (entry->is_unlimit && query(request, "plantype").empty())
    co_return lib::JsonReturn(-1, "SOCKS5 API can not use S5Unlimited IP", "");
  const std::int64_t port = parseDecimal(query(request, "port", "40000"));
  if (!isPort(port)) co_return lib::JsonReturn(-1, "invalid port", "");
  const Account& acc = rt.account;
  std::string sn = utils::MdDecode(entry->sn, rt.config.mainKey, rt.printer);
  // Without a serial the one-port-per-line rule would take every serial-less session off its port.
  if (sn.empty()) co_return lib::JsonReturn(-1, "ILLEGAL_PARAMETER3", "");
  const bool asText = query(request, "t", "txt") == "txt";

  rt.ports.InitSocksV2(port, 1, PortCall::bind);
  // Taken before the session is filed and kept through the authentication, so other tasks that
  // lock the table see the session only with its result.
  auto hold = co_await rt.sessions.lock();  // held until the answer is built
  Session s = listedSession(port, std::move(sn), utils::MdDecode(entry->server, rt.config.mainKey, rt.printer), entry->ip,
                            entry->country, entry->state, entry->city, entry->server_region, acc.Uuid);
  if (unlimited) {
    // Here the plan key is made from a text like "US_Dallas", whereas a batch makes it from the
    // line's IP.
    s.PlanTypeKey = utils::MdEncode(entry->country + "_" + entry->city, rt.config.planKeyKey);
    s.UnlimitServer = utils::MdDecode(query(request, "unlimit_server"), rt.config.mainKey, rt.printer);
  }
  hold.put(s);
  hold.dropOtherPortsOf(s.Sn, s.Port);
  co_await rt.auth.refreshUserSn(s);
  // The session was filed before the authentication, so the table's entry is replaced with the
  // refreshed one.
  hold.update(s.Port, [&s](Session& filed) { filed = s; });
  Json rows = Json::array();
  rows.push_back(bindAuthInfo(acc.InnerIp, s));
  co_return bindAnswer(asText, bindLine(acc.InnerIp, s), rows);
}

}  // namespace orv::proxy
