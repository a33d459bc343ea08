#pragma once
// The binding form that the single-port routes, the change and the check share: its fields, its
// checks in their fixed order, the session it describes, its plan kind and the bind result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Proxy/Center.h"
#include "Proxy/Session.h"
#include "lib/http/Server.h"

namespace orv::proxy {

struct BindForm {
  std::string userSession;  // enciphered account name
  std::string area;         // "country-city-state"
  std::string sn;           // enciphered
  std::string server;       // enciphered
  std::string clientIp;
  std::int64_t port = 0;
  std::string sessionId;
  std::string openPort;  // enciphered, for a re-bind
  std::int64_t userType = 0;
  std::int64_t flowLimit = 0;
  std::int64_t expiredTime = 0;
  std::string region;
  std::string planTypeKey;
  std::string unlimitServer;
  std::string checked;
};

// A decimal integer as the routes read it: a text that is no number (or does not fit) counts as 0.
std::int64_t parseDecimal(std::string_view text);

// A local port is 1..65535; anything else is no port.
bool isPort(std::int64_t value);

BindForm readBindForm(const http::Request& request);

// What the checks deciphered.
struct CheckedBind {
  std::string user;
  std::string sn;
  std::string server;
  std::string country;
  std::string city;
  std::string state;
};

// Deciphering faults are printed through out.
// The first failing check's message ("__PARAMETER_ERROR", "ILLEGAL_PARAMETER2", ...), or what the
// form deciphers to.
struct BindCheck {
  std::optional<CheckedBind> bind;
  const char* failure = nullptr;
};
BindCheck checkBindForm(const BindForm& form, std::string_view mainKey, lib::Printer& out);

// The port that `open_port` names, deciphered; nullopt when it is no port.
std::optional<std::int64_t> openPortOf(const BindForm& form, std::string_view mainKey, lib::Printer& out);

// The session a checked form describes, filed under port with bind type 0 and hold time 21600.
Session sessionFrom(const BindForm& form, const CheckedBind& bind, std::int64_t port);

// The plan kind of a bound line as the single bind, the change and the check resolve it: the
// unlimited plan is marked and its server stored; gives the forward address, nullopt for a
// standard-kind key or none.
std::optional<std::string> resolvePlan(Runtime& rt, Session& s);

// The data of a successful binding answer; forwardIp nullopt leaves the key out.
nlohmann::ordered_json bindResult(std::int64_t ipNum, std::int64_t bindPort, const std::optional<std::string>& forwardIp,
                                  const std::string& status, const std::string& message, std::int64_t returnCode,
                                  const std::string& authSession, std::int64_t bindType,
                                  nlohmann::ordered_json sessionId);

}  // namespace orv::proxy
