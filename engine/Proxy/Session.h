#pragma once
// One bound local port. The field table below is the one place that fixes the fields' order, their
// JSON keys (the user-info file, the session listing) and how each is written to the gateways.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/utils/rpc/MsgPackWriter.h"

namespace orv::proxy {

// X(field, JSON key, wire form): text, integer (shortest MessagePack form), int64 (always int 64),
// boolean.
#define ORV_SESSION_FIELDS(X)                 \
  X(Port, "port", integer)                    \
  X(Sn, "sn", text)                           \
  X(ClientIp, "client_ip", text)              \
  X(Server, "server", text)                   \
  X(Country, "country", text)                 \
  X(ServerRegion, "server_region", text)      \
  X(State, "state", text)                     \
  X(City, "city", text)                       \
  X(SessionId, "session_id", text)            \
  X(IpTime, "ip_time", text)                  \
  X(Type, "type", int64)                      \
  X(FlowLimit, "flow_limit", int64)           \
  X(ExpiredTime, "expired_time", int64)       \
  X(BindType, "bind_type", int64)             \
  X(PlanTypeKey, "plan_type_key", text)       \
  X(UnlimitServer, "unlimit_server", text)    \
  X(BindStatus, "bind_status", text)          \
  X(BindMessage, "bind_message", text)        \
  X(ReturnSession, "return_session", text)    \
  X(ReturnCode, "return_code", integer)       \
  X(AuthDate, "auth_date", integer)           \
  X(IsLimit, "is_limit", boolean)             \
  X(IpNum, "ip_num", integer)                 \
  X(ChangeKey, "change_key", text)

namespace session_field {
using text = std::string;
using integer = std::int64_t;
using int64 = std::int64_t;
using boolean = bool;
}  // namespace session_field

inline constexpr int kSessionFieldCount = 24;

// Return codes the engine itself gives a session.
inline constexpr std::int64_t kAccepted = 1;
inline constexpr std::int64_t kAuthRunning = 100;
inline constexpr std::int64_t kNoRpcClient = -999;

// Bind types.
inline constexpr std::int64_t kBindSingle = 0;
inline constexpr std::int64_t kBindBatch = 1;
inline constexpr std::int64_t kBindStatic = 2;

struct Session {
#define ORV_DECLARE(field, key, form) session_field::form field{};
  ORV_SESSION_FIELDS(ORV_DECLARE)
#undef ORV_DECLARE
};

nlohmann::ordered_json toJson(const Session& s);

// JSON text for files and log lines; texts that are not UTF-8 (a deciphered value can be anything)
// become U+FFFD instead of failing.
std::string dumpText(const nlohmann::ordered_json& j);

// Reads the JSON form. Absent keys keep their zero value and unknown keys are skipped; a key whose
// value has the wrong type makes the whole record unreadable (false).
bool fromJson(const nlohmann::json& j, Session& into);

// The 24 map entries of the session, in field order, without a map header (the gateways' records
// embed them inline).
void writeFields(rpc::MsgPackWriter& w, const Session& s);

}  // namespace orv::proxy
