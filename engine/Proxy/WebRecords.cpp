/*
 * Turns JSON answers into records, and records and sessions into JSON and report text. The
 * decoders first pass the text through envelope, which decides whether the answer is usable at
 * all, and then copy field by field with take. A field that is missing or of the wrong type keeps
 * the record's default instead of failing the answer, so an error means that the envelope was
 * refused. Nothing is shared between calls.
 */
#include "Proxy/WebRecords.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

namespace orv::proxy {
namespace {

using Json = nlohmann::json;

// The destination's type selects the overload and with it the JSON type accepted. Nothing is
// converted between types: a number does not fill a string.
void take(const Json& j, const char* key, std::string& into) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
}

// Fractions are accepted and cut towards zero, so 3.7 gives 3; a number written as text is
// ignored.
void take(const Json& j, const char* key, std::int64_t& into) {
  if (auto it = j.find(key); it != j.end() && it->is_number()) into = it->get<std::int64_t>();
}

void take(const Json& j, const char* key, bool& into) {
  if (auto it = j.find(key); it != j.end() && it->is_boolean()) into = it->get<bool>();
}

// The answer as a JSON object with a numeric "code", or why not.
std::optional<Json> envelope(const std::string& text, std::string& error) {
  if (text.empty()) {
    error = "unexpected end of JSON input";
    return std::nullopt;
  }
  // With exceptions turned off, a parse failure comes back as a discarded value.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "invalid JSON in the answer";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the answer is no JSON object";
    return std::nullopt;
  }
  // Only a code of the wrong type is refused, such as "0" or 1.0. An answer without a code passes,
  // and the record keeps its default.
  if (auto it = j.find("code"); it != j.end() && !it->is_number_integer()) {
    error = "the answer's code is no integer";
    return std::nullopt;
  }
  return j;
}

IpInfo ipInfoFrom(const Json& j) {
  IpInfo l;
  take(j, "ip", l.ip);
  take(j, "country", l.country);
  take(j, "city", l.city);
  take(j, "isp", l.isp);
  take(j, "sn", l.sn);
  take(j, "server", l.server);
  take(j, "postal", l.postal);
  take(j, "continent", l.continent);
  take(j, "state", l.state);
  take(j, "server_region", l.server_region);
  take(j, "port", l.port);
  return l;
}

BindOne bindOneFrom(const Json& j) {
  BindOne b;
  take(j, "username", b.username);
  take(j, "bind_time", b.bind_time);
  take(j, "server", b.server);
  take(j, "sn", b.sn);
  take(j, "ip", b.ip);
  take(j, "country", b.country);
  take(j, "state", b.state);
  take(j, "city", b.city);
  take(j, "session_id", b.session_id);
  take(j, "bind_type", b.bind_type);
  take(j, "server_region", b.server_region);
  take(j, "status", b.status);
  take(j, "is_unlimit", b.is_unlimit);
  take(j, "postal", b.postal);
  return b;
}

// A port written as a number or as decimal text; 0 when it is neither or not 1..65535.
int portOf(const Json& j) {
  std::int64_t value = 0;
  if (j.is_number_integer()) {
    // An unsigned value too large for int64 turns negative here and so fails the range check
    // below.
    value = j.get<std::int64_t>();
  } else if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be digits: "8080x" stops early and gives 0, while "70000" parses but
    // falls to the range check.
    if (ec != std::errc() || end != s.data() + s.size()) value = 0;
  }
  return value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

}  // namespace

// A missing or null "data" still gives a value, with an empty list; elements that are no objects
// are skipped.
Decoded<HttpResponseLine> decodeLineList(const std::string& text) {
  Decoded<HttpResponseLine> out;
  auto j = envelope(text, out.error);
  if (!j) return out;
  HttpResponseLine r;
  take(*j, "code", r.code);
  take(*j, "msg", r.msg);
  if (auto it = j->find("data"); it != j->end() && it->is_array())
    for (const auto& e : *it)
      if (e.is_object()) r.data.push_back(ipInfoFrom(e));
  out.value = std::move(r);
  return out;
}

Decoded<TodayCount> decodeTodayCount(const std::string& text) {
  Decoded<TodayCount> out;
  auto j = envelope(text, out.error);
  if (!j) return out;
  TodayCount c;
  take(*j, "code", c.code);
  take(*j, "msg", c.msg);
  take(*j, "ret_data", c.count);
  out.value = c;
  return out;
}

// A refused answer and an empty page both give an empty list, and the reason is not passed on.
std::vector<BindOne> decodeTodayPage(const std::string& text) {
  std::string error;
  std::vector<BindOne> entries;
  auto j = envelope(text, error);
  if (!j) return entries;
  if (auto it = j->find("ret_data"); it != j->end() && it->is_array())
    for (const auto& e : *it)
      if (e.is_object()) entries.push_back(bindOneFrom(e));
  return entries;
}

Decoded<RegionList> decodeRegionList(const std::string& text) {
  Decoded<RegionList> out;
  auto j = envelope(text, out.error);
  if (!j) return out;
  RegionList r;
  take(*j, "code", r.code);
  // The list has no key of its own: "data" in any letter case.
  for (auto it = j->begin(); it != j->end(); ++it) {
    std::string key = it.key();
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A matching key that holds no array does not end the search; the first one with an array
    // does.
    if (key != "data" || !it->is_array()) continue;
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      RegionGateway g;
      take(e, "ip", g.ip);
      take(e, "continents", g.continents);
      if (auto p = e.find("port"); p != e.end()) g.port = portOf(*p);
      // An entry needs both an address and a usable port: "443" as text is kept, port 0 is
      // dropped.
      if (!g.ip.empty() && g.port != 0) r.gateways.push_back(std::move(g));
    }
    break;
  }
  out.value = std::move(r);
  return out;
}

// Edits its own parsed copy, so the caller's text keeps its "sn" and "server". Text that is no
// JSON object is reported by size alone, and its content stays out of the log.
std::string loggableLineList(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fmt::format("({} bytes, no JSON object)", text.size());
  if (auto it = j.find("data"); it != j.end() && it->is_array())
    for (auto& e : *it)
      if (e.is_object()) {
        e.erase("sn");
        e.erase("server");
      }
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Uses the same keys that ipInfoFrom reads, and ordered_json writes them in the order set here.
nlohmann::ordered_json toJson(const IpInfo& l) {
  nlohmann::ordered_json j;
  j["ip"] = l.ip;
  j["country"] = l.country;
  j["city"] = l.city;
  j["isp"] = l.isp;
  j["sn"] = l.sn;
  j["server"] = l.server;
  j["postal"] = l.postal;
  j["continent"] = l.continent;
  j["state"] = l.state;
  j["server_region"] = l.server_region;
  j["port"] = l.port;
  return j;
}

// Port, local address and enable are always present; the remaining keys appear only when the
// session has a value for them.
nlohmann::ordered_json bindAuthInfo(const std::string& localIp, const Session& s) {
  nlohmann::ordered_json row;
  row["local_ip"] = localIp;
  row["port"] = s.Port;
  row["enable"] = s.BindStatus;
  if (!s.ClientIp.empty()) row["proxy_ip"] = s.ClientIp;
  if (!s.Country.empty()) row["country"] = s.Country;
  if (!s.State.empty()) row["state"] = s.State;
  if (!s.City.empty()) row["city"] = s.City;
  return row;
}

// Unlike bindAuthInfo, empty fields keep their place: country US and city Austin without a state
// end the line with "US--Austin".
std::string bindLine(const std::string& localIp, const Session& s) {
  return fmt::format("{}:{}   {}   {}   {}-{}-{}\r\n", localIp, s.Port, s.BindStatus, s.ClientIp, s.Country, s.State,
                     s.City);
}

std::string batchReport(std::size_t returned, const std::vector<IpInfo>& accepted) {
  // accepted must not be longer than returned, because the subtraction is unsigned. 10 returned
  // and 7 accepted give 3 failed and add the sentence about the balance.
  const std::size_t failed = returned - accepted.size();
  std::string msg = fmt::format("The API extracted {} IPs, {} IPs successfully, and {} IPs failed.", returned,
                                accepted.size(), failed);
  if (failed > 0) msg += "Binding failed IP has been returned, please check the balance.";
  nlohmann::ordered_json report;
  report["code"] = 0;
  report["msg"] = msg;
  if (accepted.empty()) {
    // With nothing accepted, data is null and not an empty array, while code stays 0.
    report["data"] = nullptr;
  } else {
    report["data"] = nlohmann::ordered_json::array();
    for (const auto& l : accepted) report["data"].push_back(toJson(l));
  }
  return dumpText(report);
}

}  // namespace orv::proxy
