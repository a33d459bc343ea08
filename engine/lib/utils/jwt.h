#pragma once
// Signed tokens (compact JWS, HS256) that the binding routes put into a session's change key; the
// service verifies them with the same secret (the setting token_key). The key is passed in and must
// never be logged, nor the tokens made with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/system/result.hpp>

namespace orv::utils {

// Claim names and their texts, written in this order; every claim value is a text.
using JwtClaims = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::int64_t kTokenLifetimeSeconds = 120;

enum class JwtError {
  empty_key = 1,   // signing with no secret would give a token anyone can forge
  sign_failed,
};
boost::system::error_code make_error_code(JwtError e);

std::int64_t UnixNow();

// header.claims.signature, each part base64url without padding.
boost::system::result<std::string> JwtEncode(const JwtClaims& claims, std::string_view key);

// The three tokens of the binding routes; each carries "expr_time" = now + 120 s.
boost::system::result<std::string> ChangeKeyEncode(std::string_view tokenKey, std::string_view sn,
                                                   std::string_view ip, std::string_view sessionId,
                                                   std::int64_t now = UnixNow());
boost::system::result<std::string> CheckProxyEncode(std::string_view tokenKey, std::int64_t n,
                                                    std::int64_t now = UnixNow());
boost::system::result<std::string> CheckedProxyEncode(std::string_view tokenKey, std::int64_t n,
                                                      std::int64_t now = UnixNow());

}  // namespace orv::utils

template <>
struct boost::system::is_error_code_enum<orv::utils::JwtError> : std::true_type {};
