/*
 * Converts a Session to and from JSON and writes it as MessagePack, by expanding one field table
 * for each direction. A field added to that table therefore appears in all three forms, and the
 * take overload for its type decides which JSON values are accepted.
 */
#include "Proxy/Session.h"

namespace orv::proxy {
namespace {

bool take(const nlohmann::json& v, std::string& into) {
  if (!v.is_string()) return false;
  into = v.get<std::string>();
  return true;
}
bool take(const nlohmann::json& v, std::int64_t& into) {
  // A number with a fraction part, even 3.0, is refused.
  if (!v.is_number_integer()) return false;
  into = v.get<std::int64_t>();
  return true;
}
bool take(const nlohmann::json& v, bool& into) {
  if (!v.is_boolean()) return false;
  into = v.get<bool>();
  return true;
}

}  // namespace

nlohmann::ordered_json toJson(const Session& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
#define ORV_TO_JSON(field, key, form) j[key] = s.field;
  ORV_SESSION_FIELDS(ORV_TO_JSON)
#undef ORV_TO_JSON
  return j;
}

std::string dumpText(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool fromJson(const nlohmann::json& j, Session& into) {
  if (!j.is_object()) return false;
  // Filled apart from into, so a record that fails halfway leaves the caller's session untouched.
  Session s;
#define ORV_FROM_JSON(field, key, form) \
  if (auto it = j.find(key); it != j.end() && !it->is_null() && !take(*it, s.field)) return false;
  ORV_SESSION_FIELDS(ORV_FROM_JSON)
#undef ORV_FROM_JSON
  into = std::move(s);
  return true;
}

void writeFields(rpc::MsgPackWriter& w, const Session& s) {
#define ORV_WIRE_text(v) w.str(v)
#define ORV_WIRE_integer(v) w.integer(v)
#define ORV_WIRE_int64(v) w.int64(v)
#define ORV_WIRE_boolean(v) w.boolean(v)
// The wire key is the field's own name, "ClientIp", not the JSON key "client_ip".
#define ORV_TO_WIRE(field, key, form) \
  w.str(#field);                      \
  ORV_WIRE_##form(s.field);
  ORV_SESSION_FIELDS(ORV_TO_WIRE)
#undef ORV_TO_WIRE
#undef ORV_WIRE_text
#undef ORV_WIRE_integer
#undef ORV_WIRE_int64
#undef ORV_WIRE_boolean
}

}  // namespace orv::proxy
