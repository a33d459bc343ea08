/*
 * Header and target rules applied between reading a client's request and sending it on. The two
 * removers edit the fields in place, the predicates only read them, and the host and target
 * functions return strings of their own. WantsUpgrade has to be asked before RemoveHopByHop, which
 * deletes the Connection fields it looks at.
 */
#include "tanglet/listener/http/message.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tanglet/common/net/addr.h"

namespace orv::tanglet::http {
namespace bh = boost::beast::http;

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Splits Connection fields on commas: "close, X-Foo" and a second field "Upgrade" give three
// tokens. Beast keeps fields of the same name next to each other, so the walk can stop at the
// first other name. The tokens are copies because RemoveHopByHop erases the fields they were read
// from.
std::vector<std::string> connectionTokens(const bh::fields& fields) {
  std::vector<std::string> tokens;
  for (auto it = fields.find(bh::field::connection); it != fields.end() && it->name() == bh::field::connection; ++it) {
    std::string_view v = it->value();
    while (!v.empty()) {
      auto comma = v.find(',');
      auto token = trim(v.substr(0, comma));
      if (!token.empty()) tokens.emplace_back(token);
      v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
    }
  }
  return tokens;
}

}  // namespace

void RemoveHopByHop(bh::fields& fields) {
  for (const auto& name : connectionTokens(fields)) fields.erase(name);
  for (std::string_view name : {"Proxy-Connection", "Proxy-Authenticate", "Proxy-Authorization", "Te", "Trailers",
                                "Transfer-Encoding", "Upgrade", "Connection"})
    fields.erase(name);
}

void RemoveProxyFields(bh::fields& fields) {
  for (std::string_view name : {"Proxy-Connection", "Proxy-Authenticate", "Proxy-Authorization"}) fields.erase(name);
}

bool WantsUpgrade(const bh::fields& fields) {
  auto tokens = connectionTokens(fields);
  return std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) { return lower(t) == "upgrade"; });
}

bool ProxyKeepAlive(const bh::fields& fields) {
  auto it = fields.find("Proxy-Connection");
  return it != fields.end() && lower(trim(it->value())) == "keep-alive";
}

std::string NormaliseHost(std::string_view host) {
  auto split = net::SplitHostPort(host);
  // "[::1]:80" gives "[::1]": the split takes the brackets off, so they are put back. The port is
  // compared as text, so "a:8080" and "a:080" come back unchanged.
  if (split && split->second == "80") {
    if (split->first.find(':') != std::string::npos) return "[" + split->first + "]";
    return split->first;
  }
  return std::string(host);
}

Target ParseTarget(std::string_view target) {
  Target t;
  auto sep = target.find("://");
  if (sep == std::string_view::npos || target.substr(0, sep).find('/') != std::string_view::npos) {
    t.path = target.empty() ? "/" : std::string(target);
    return t;
  }
  t.scheme = lower(target.substr(0, sep));
  std::string_view rest = target.substr(sep + 3);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  t.host = std::string(authority);
  std::string_view path = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (auto hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
  t.path = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
  return t;
}

}  // namespace orv::tanglet::http
