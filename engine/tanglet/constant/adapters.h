#pragma once
// Kinds of upstream adapters and the chain of adapter names an upstream connection went through.
#include <string>
#include <vector>

namespace orv::tanglet::constant {

enum class AdapterType : int {
  Direct = 0, Reject, Shadowsocks, ShadowsocksR, Snell, Socks5, Http, Vmess, Trojan,
  Relay, Selector, Fallback, URLTest, LoadBalance
};

std::string AdapterTypeName(AdapterType t);

// Empty for no names, the name for one, else the last name and the first in square brackets.
struct Chain : std::vector<std::string> {
  std::string String() const;
};

}  // namespace orv::tanglet::constant
