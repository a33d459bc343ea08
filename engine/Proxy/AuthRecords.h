#pragma once
// The records exchanged with the gateways' "FeeManager" service and their MessagePack forms.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Proxy/Session.h"
#include "lib/utils/rpc/Frame.h"

namespace orv::proxy {

// "SessionAuth" argument: the session's 24 fields inline, then Account and Password.
std::string encodeAuthSession(const Session& s, std::string_view account, std::string_view password);

// "SessionBatchAuth" argument.
std::string encodeAuthSessionList(std::string_view region, bool isLimit, bool isFlow, std::string_view account,
                                  std::string_view password, const std::vector<const Session*>& list);

struct Response {
  std::int64_t Uid = 0;
  std::int64_t Code = 0;
  std::int64_t IsDec = 0;
  std::int64_t IpNum = 0;
  nlohmann::json Data = nlohmann::json::object();
};

struct BatchResponse {
  std::string Sn;
  std::string SessionId;
  std::string IpTime;
  std::int64_t Uid = 0;
  std::int64_t Code = 0;
  std::int64_t IsDec = 0;
  std::int64_t IpNum = 0;
  nlohmann::json Data = nlohmann::json::object();
};

// Decoding is tolerant: unknown keys are skipped, absent keys stay zero, any integer form is taken.
// A payload that is no MessagePack, or a field of the wrong type, is a decode error.
rpc::Result<Response> decodeResponse(const rpc::Frame& answer);
rpc::Result<std::vector<BatchResponse>> decodeBatchResponse(const rpc::Frame& answer);

nlohmann::ordered_json toJson(const Response& r);

// The session as a log line may show it: no session id, change key or authenticated session text.
nlohmann::ordered_json loggable(const Session& s);

}  // namespace orv::proxy
