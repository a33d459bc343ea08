/*
 * Turns a region and a plan into a gateway address, and result codes into status texts. Addresses
 * are stored with their base port, and the port for a given use is put in by text replacement at
 * the moment of choice. The functions keep no state: they work on the Gateways passed in.
 */
#include "Proxy/Gateways.h"

#include "lib/log.h"
#include "lib/utils/MDCode.h"

namespace orv::proxy {

std::string replaceFirst(std::string text, std::string_view from, std::string_view to) {
  if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

const std::string& regionGateway(const Gateways& g, std::string_view region) {
  if (region == "DE") return g.EUProxyServer;
  if (region == "US") return g.NAProxyServer;
  if (region == "SG") return g.ASProxyServer;
  return g.ProxyServer;
}

std::string flowDataAddress(const Gateways& g, std::string_view region) {
  // Handled apart because regionGateway would give "HK" the default gateway.
  if (region == "HK") return replaceFirst(g.ASProxyServer, "6000", "6004");
  if (region == "DE" || region == "US" || region == "SG") return replaceFirst(regionGateway(g, region), "6000", "6004");
  return g.ProxyServer;
}

std::string selectAddress(const Gateways& g, const CallPlan& plan) {
  // Tested first, so an unlimited plan ignores both region and flow.
  if (plan.unlimited) {
    auto address = replaceFirst(g.UnlimitProxyServer, "6002", "6102");
    log::line("return unlimit Select {}", address);
    return address;
  }
  const std::string_view port = plan.flow ? "6104" : "6100";
  const std::string_view prefix = plan.flow ? "return Flow " : "return ";
  std::string_view name = "region";
  const std::string* gateway = &g.ProxyServer;
  // "HK" goes to the "SG" gateway for flow calls only, on port 6104. Without flow it falls through
  // to the default gateway on port 6100.
  if (plan.region == "SG" || (plan.flow && plan.region == "HK")) {
    name = "SG", gateway = &g.ASProxyServer;
  } else if (plan.region == "DE") {
    name = "DE", gateway = &g.EUProxyServer;
  } else if (plan.region == "US") {
    name = "US", gateway = &g.NAProxyServer;
  }
  log::line("{}{} Select", prefix, name);
  return replaceFirst(*gateway, "6000", port);
}

bool isFlowPlanKey(std::string_view planTypeKey, std::string_view clientIp, lib::Printer& out) {
  return !planTypeKey.empty() && utils::MdDecode(planTypeKey, clientIp, out) == "orvflow";
}

std::string TrimAll(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '-') out.push_back(c);
  return out;
}

std::pair<std::string, std::string> returnResError(std::int64_t code) {
  const char* text = nullptr;
  switch (code) {
    case 1: text = "success"; break;
    case 0: text = "auth resquest err"; break;
    case -1: text = "loss param"; break;
    case -2: text = "not find this user"; break;
    case -3: text = "no S5 ip to use"; break;
    case -4: text = "auth-password error"; break;
    case -5: text = "Deduction error"; break;
    case -10: text = "auth-plankeyCheck error"; break;
    case -11: text = "no plankey"; break;
    case -20: text = "auth--get unlimitinfo error"; break;
    case -21: text = "no plankey"; break;
    default: {
      std::string wrong = "wrong code:" + std::to_string(code);
      // Returns at once, so an unknown code is not logged here and text is never null after the
      // switch.
      return {wrong, wrong};
    }
  }
  log::line("{}", code == 1 ? "auth success" : text);
  return {text, text};
}

}  // namespace orv::proxy
