/*
 * Writes the authentication arguments as MessagePack and reads the gateways' answers back into
 * records. An encoder writes a map header with a fixed count, then exactly that many key and value
 * pairs. A decoder passes the payload through parsePayload, which bounds its nesting and gives a
 * JSON value, and the take helpers then copy the fields out one by one. Malformed answers come
 * back as an RpcError of kind decode instead of an exception. The JSON forms at the end serve
 * output and logging.
 */
#include "Proxy/AuthRecords.h"

#include "lib/utils/rpc/MsgPackWriter.h"

namespace orv::proxy {
namespace {

using rpc::RpcError;

RpcError decodeError(std::string text) { return {RpcError::Kind::decode, "msgpack: " + std::move(text)}; }

// The MessagePack reader descends once per nested array or map, so a small answer of nested
// one-element arrays (or a gzip bomb of them) would overflow the stack. Answers nest a few levels;
// deeper ones are refused before the reader goes further down.
constexpr std::size_t kMaxNesting = 64;

// A false from a start handler makes sax_parse stop and return false. The count goes up before the
// test, so the 64th open container is still accepted and the 65th is refused before the base class
// sees it.
class NestingLimit : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
  explicit NestingLimit(nlohmann::json& into) : Base(into) {}
  bool start_object(std::size_t n) { return ++depth_ <= kMaxNesting && Base::start_object(n); }
  bool start_array(std::size_t n) { return ++depth_ <= kMaxNesting && Base::start_array(n); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }

 private:
  std::size_t depth_ = 0;
};

rpc::Result<nlohmann::json> parsePayload(const rpc::Frame& answer) {
  if (answer.payload.empty()) return rpc::Result<nlohmann::json>(boost::system::in_place_value);  // nothing to decode: the reply stays zero
  // Only the bits above the low four choose the format: 0x31 gives 3 and is decoded, 0x10 gives 1
  // and is refused.
  if ((answer.header.serializeType >> 4) != 3)
    return decodeError("unsupported serialize type " + std::to_string(answer.header.serializeType >> 4));
  try {
    nlohmann::json j;
    NestingLimit reader(j);
    // The base parser throws on malformed input, which the catch below turns into a decode error,
    // so a plain false means the nesting limit was hit.
    if (!nlohmann::json::sax_parse(answer.payload, &reader, nlohmann::json::input_format_t::msgpack))
      return decodeError("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return rpc::Result<nlohmann::json>(boost::system::in_place_value, std::move(j));
  } catch (const nlohmann::json::exception& e) {
    return decodeError(e.what());
  }
}

// True also covers an absent or null key, and into then keeps the value the caller gave it. False
// comes only with error filled.
bool takeInt(const nlohmann::json& m, const char* key, std::int64_t& into, std::string& error) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (it->is_number_unsigned()) {
    into = static_cast<std::int64_t>(it->get<std::uint64_t>());
    return true;
  }
  if (it->is_number_integer()) {
    into = it->get<std::int64_t>();
    return true;
  }
  // Floats end here too, even whole ones such as 3.0, as do booleans and strings.
  error = std::string("invalid value for integer field ") + key;
  return false;
}

bool takeText(const nlohmann::json& m, const char* key, std::string& into, std::string& error) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("invalid value for text field ") + key;
    return false;
  }
  into = it->get<std::string>();
  return true;
}

bool takeMap(const nlohmann::json& m, const char* key, nlohmann::json& into, std::string& error) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_object()) {
    error = std::string("invalid value for map field ") + key;
    return false;
  }
  into = *it;
  return true;
}

// Works for both record types because they share these five field names. The chain stops at the
// first bad field, so error names that one; earlier fields are already written by then, so callers
// drop the record on false.
template <class R>
bool fillCommon(const nlohmann::json& m, R& r, std::string& error) {
  return takeInt(m, "Uid", r.Uid, error) && takeInt(m, "Code", r.Code, error) && takeInt(m, "IsDec", r.IsDec, error) &&
         takeInt(m, "IpNum", r.IpNum, error) && takeMap(m, "Data", r.Data, error);
}

}  // namespace

std::string encodeAuthSession(const Session& s, std::string_view account, std::string_view password) {
  rpc::MsgPackWriter w;
  // The count must match the pairs written below, or a reader misplaces everything after it: 24
  // session fields plus Account and Password make 26.
  w.mapHeader(kSessionFieldCount + 2);
  writeFields(w, s);
  w.str("Account"), w.str(account);
  w.str("Password"), w.str(password);
  return w.take();
}

std::string encodeAuthSessionList(std::string_view region, bool isLimit, bool isFlow, std::string_view account,
                                  std::string_view password, const std::vector<const Session*>& list) {
  rpc::MsgPackWriter w;
  // Six pairs follow, List included; adding a key means raising this number.
  w.mapHeader(6);
  w.str("ServerRegion"), w.str(region);
  w.str("IsLimit"), w.boolean(isLimit);
  w.str("IsFlow"), w.boolean(isFlow);
  w.str("Account"), w.str(account);
  w.str("Password"), w.str(password);
  w.str("List");
  w.arrayHeader(list.size());
  for (const Session* s : list) {
    // The elements carry no credentials, since the outer map holds them once for the whole list.
    // The pointers must not be null.
    w.mapHeader(kSessionFieldCount);
    writeFields(w, *s);
  }
  return w.take();
}

rpc::Result<Response> decodeResponse(const rpc::Frame& answer) {
  auto j = parsePayload(answer);
  if (!j) return j.error();
  Response r;
  // Null stands for an empty payload as well as an encoded nil; both give a record of defaults.
  if (j->is_null()) return r;
  if (!j->is_object()) return decodeError("the answer is not a map");
  std::string error;
  if (!fillCommon(*j, r, error)) return decodeError(error);
  return r;
}

rpc::Result<std::vector<BatchResponse>> decodeBatchResponse(const rpc::Frame& answer) {
  auto j = parsePayload(answer);
  if (!j) return j.error();
  std::vector<BatchResponse> out;
  if (j->is_null()) return out;
  if (!j->is_array()) return decodeError("the answer is not an array");
  std::string error;
  for (const auto& m : *j) {
    BatchResponse r;
    // A null element still adds a default record, so the positions in the result match those in
    // the answer.
    if (!m.is_null()) {
      if (!m.is_object()) return decodeError("an element of the answer is not a map");
      // One bad element fails the whole batch; the records decoded before it are dropped.
      if (!takeText(m, "Sn", r.Sn, error) || !takeText(m, "SessionId", r.SessionId, error) ||
          !takeText(m, "IpTime", r.IpTime, error) || !fillCommon(m, r, error))
        return decodeError(error);
    }
    out.push_back(std::move(r));
  }
  return out;
}

nlohmann::ordered_json toJson(const Response& r) {
  nlohmann::ordered_json j;
  j["Uid"] = r.Uid;
  j["Code"] = r.Code;
  j["IsDec"] = r.IsDec;
  j["IpNum"] = r.IpNum;
  j["Data"] = r.Data;
  return j;
}

// Starts from the full JSON form and takes keys away, so a sensitive field added to that form
// reaches the log until it is erased here too.
nlohmann::ordered_json loggable(const Session& s) {
  auto j = toJson(s);
  j.erase("session_id");
  j.erase("change_key");
  j.erase("return_session");
  return j;
}

}  // namespace orv::proxy
