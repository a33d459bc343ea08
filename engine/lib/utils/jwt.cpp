/*
 * Builds short-lived HS256 tokens from ordered lists of text claims. The three public token makers
 * differ only in their claims: each hands them to TimedToken, which appends the expiry and passes
 * the list to JwtEncode for serializing and signing. Nothing is kept between calls, and failures
 * come back as JwtError codes rather than exceptions.
 */
#include "lib/utils/jwt.h"

#include <chrono>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "TextCipher.h"

namespace orv::utils {
namespace {

class JwtCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "jwt"; }
  std::string message(int ev) const override {
    switch (static_cast<JwtError>(ev)) {
      case JwtError::empty_key: return "token key not set";
      case JwtError::sign_failed: return "token signing failed";
    }
    return "token error";
  }
};

// RFC 7515's base64url: standard base64 with "-" and "_" for "+" and "/", and no padding.
std::string Base64Url(std::string_view bytes) {
  // Only the final group can be padded, so stripping trailing "=" loses nothing: a 32-byte MAC
  // encodes to 44 characters and leaves here as 43.
  std::string out = cipher::base64Encode(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

// The expiry goes last and as text: with now = 1000 the claim is "expr_time":"1120".
boost::system::result<std::string> TimedToken(std::string_view key, JwtClaims claims, std::int64_t now) {
  claims.emplace_back("expr_time", std::to_string(now + kTokenLifetimeSeconds));
  return JwtEncode(claims, key);
}

}  // namespace

boost::system::error_code make_error_code(JwtError e) {
  // Error codes refer to their category by address, so one static instance serves them all.
  static const JwtCategory category;
  return {static_cast<int>(e), category};
}

// Wall-clock time, because the expiry is compared on another machine.
std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

boost::system::result<std::string> JwtEncode(const JwtClaims& claims, std::string_view key) {
  if (key.empty()) return make_error_code(JwtError::empty_key);

  // Starting from an explicit object makes an empty claim list give {} instead of null. The
  // ordered type keeps the claims in list order; a repeated name keeps its first place and takes
  // the last text.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& [name, text] : claims) body[name] = text;
  // Texts that are not UTF-8 are carried with replacement characters rather than failing the token.
  std::string signingInput = Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." +
                             Base64Url(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));

  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  const auto* input = reinterpret_cast<const unsigned char*>(signingInput.data());
  // The MAC covers the encoded text, dot included, not the raw JSON, so signingInput must go into
  // the token unchanged.
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), input, signingInput.size(), mac, &macLength) ==
      nullptr)
    return make_error_code(JwtError::sign_failed);

  return signingInput + "." + Base64Url({reinterpret_cast<const char*>(mac), macLength});
}

boost::system::result<std::string> ChangeKeyEncode(std::string_view tokenKey, std::string_view sn,
                                                   std::string_view ip, std::string_view sessionId,
                                                   std::int64_t now) {
  JwtClaims claims{{"sn", std::string(sn)}, {"ip", std::string(ip)}, {"session_id", std::string(sessionId)}};
  return TimedToken(tokenKey, std::move(claims), now);
}

boost::system::result<std::string> CheckProxyEncode(std::string_view tokenKey, std::int64_t n, std::int64_t now) {
  return TimedToken(tokenKey, {{"check_proxy", std::to_string(n)}}, now);
}

boost::system::result<std::string> CheckedProxyEncode(std::string_view tokenKey, std::int64_t n, std::int64_t now) {
  return TimedToken(tokenKey, {{"checked", std::to_string(n)}}, now);
}

}  // namespace orv::utils
