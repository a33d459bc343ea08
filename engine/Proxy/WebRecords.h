#pragma once
// The web interface's answers that the batch bind, the today list and the region refresh read,
// and the rows and the report they make of them. Decoding is lenient the way the service's own
// clients are: absent keys keep their zero value, a key of the wrong type is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Proxy/Session.h"

namespace orv::proxy {

// One line of the line list; also the element of the UDP report.
struct IpInfo {
  std::string ip, country, city, isp, sn, server, postal, continent, state, server_region;
  std::int64_t port = 0;
};

struct HttpResponseLine {
  std::int64_t code = 0;
  std::string msg;
  std::vector<IpInfo> data;
};

// One today-list entry.
struct BindOne {
  std::string username;
  std::int64_t bind_time = 0;
  std::string server, sn, ip, country, state, city, session_id;
  std::int64_t bind_type = 0;
  std::string server_region, status;
  bool is_unlimit = false;
  std::string postal;
};

// The answer's code and payload, or the reason it is not a JSON object with a numeric code.
template <class T>
struct Decoded {
  std::optional<T> value;
  std::string error;
};

Decoded<HttpResponseLine> decodeLineList(const std::string& text);

// The today-list count: code, msg and the number under "ret_data".
struct TodayCount {
  std::int64_t code = 0;
  std::string msg;
  std::int64_t count = 0;
};
Decoded<TodayCount> decodeTodayCount(const std::string& text);

// The entries of one today-list page; a page that does not decode gives none.
std::vector<BindOne> decodeTodayPage(const std::string& text);

// A gateway of the region list.
struct RegionGateway {
  std::string ip;
  int port = 0;
  std::string continents;
};
struct RegionList {
  std::int64_t code = 0;
  std::vector<RegionGateway> gateways;  // only entries with an address and a port 1..65535
};
Decoded<RegionList> decodeRegionList(const std::string& text);

// The line list's answer for the log: the lines' serials and servers left out.
std::string loggableLineList(const std::string& text);

nlohmann::ordered_json toJson(const IpInfo& line);

// One row of a binding answer: local_ip, port, enable, then proxy_ip, country, state, city when set.
nlohmann::ordered_json bindAuthInfo(const std::string& localIp, const Session& s);
// "local:port   status   ip   country-state-city\r\n"
std::string bindLine(const std::string& localIp, const Session& s);

// The UDP report of a batch: {"code":0,"msg":...,"data":[accepted lines] or null}.
std::string batchReport(std::size_t returned, const std::vector<IpInfo>& accepted);

}  // namespace orv::proxy
