// The two session listings, each taken under the session-table lock.
#include "Proxy/Api.h"
#include "lib/lib.h"

namespace orv::proxy {

// The sessions are copied inside the inner block and turned into JSON after it, so the lock is not
// held while the answer is built.
boost::asio::awaitable<http::Answer> GetProxyPort(Runtime& rt, const http::Request&) {
  std::vector<Session> sessions;
  {
    auto hold = co_await rt.sessions.lock();
    sessions = hold.all();
  }
  // An empty table gives null as data here, whereas GetSessionPortMap gives an empty array;
  // callers have to expect both forms.
  if (sessions.empty()) co_return lib::JsonReturn(0, "OK", nullptr);
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const auto& s : sessions) data.push_back(toJson(s));
  co_return lib::JsonReturn(0, "OK", std::move(data));
}

// A shorter view than GetProxyPort, with its own lower-case key names, such as "authsession" for
// ReturnSession. Renaming a field of Session does not change these keys.
boost::asio::awaitable<http::Answer> GetSessionPortMap(Runtime& rt, const http::Request&) {
  std::vector<Session> sessions;
  {
    auto hold = co_await rt.sessions.lock();
    sessions = hold.all();
  }
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const auto& s : sessions) {
    nlohmann::ordered_json entry;
    entry["port"] = s.Port;
    entry["ip"] = s.ClientIp;
    entry["status"] = s.BindStatus;
    entry["msg"] = s.BindMessage;
    entry["authsession"] = s.ReturnSession;
    entry["returncode"] = s.ReturnCode;
    entry["sessionid"] = s.SessionId;
    entry["bindtype"] = s.BindType;
    data.push_back(std::move(entry));
  }
  co_return lib::JsonReturn(0, "OK", std::move(data));
}

}  // namespace orv::proxy
