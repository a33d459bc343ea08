/*
 * Gives adapter kinds and adapter chains their display text.
 */
#include "tanglet/constant/adapters.h"

#include <array>

namespace orv::tanglet::constant {

std::string AdapterTypeName(AdapterType t) {
  // Indexed by the enumerator's value, so the order must match AdapterType.
  static constexpr std::array<const char*, 14> names = {
      "Direct", "Reject", "Shadowsocks", "ShadowsocksR", "Snell", "Socks5", "Http",
      "Vmess", "Trojan", "Relay", "Selector", "Fallback", "URLTest", "LoadBalance"};
  auto i = static_cast<std::size_t>(t);
  return i < names.size() ? names[i] : "Unknown";
}

std::string Chain::String() const {
  if (empty()) return "";
  if (size() == 1) return front();
  // Middle names are dropped: "a", "b", "c" gives "c[a]".
  return back() + "[" + front() + "]";
}

}  // namespace orv::tanglet::constant
