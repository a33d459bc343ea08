/*
 * Wraps results as HTTP answers with status 200; the outcome code travels inside the JSON envelope
 * that JsonText builds for both the plain and the enciphered form. HttpGet is a thin layer over
 * utils::Fetch.
 */
#include "lib/lib.h"

#include "lib/utils/MDCode.h"

namespace orv::lib {
namespace {

constexpr std::string_view kJsonType = "text/html; charset=utf-8";

}  // namespace

std::string JsonText(int code, std::string_view msg, const nlohmann::ordered_json& data) {
  // The ordered type keeps insertion order, so these assignments fix the order on the wire: code
  // 0, msg "ok" and an empty object give {"code":0,"data":{},"msg":"ok"}.
  nlohmann::ordered_json j;
  j["code"] = code;
  j["data"] = data;
  j["msg"] = std::string(msg);
  // Texts that are not UTF-8 (a deciphered value can be anything) become U+FFFD rather than fail.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

http::Answer JsonReturn(int code, std::string_view msg, nlohmann::ordered_json data) {
  return {200, std::string(kJsonType), JsonText(code, msg, data)};
}

http::Answer JsonMDReturn(int code, std::string_view msg, const nlohmann::ordered_json& data, std::string_view mainKey) {
  return {200, std::string(kJsonType), utils::MdEncode(JsonText(code, msg, data), mainKey)};
}

http::Answer TextReturn(std::string body) { return {200, "text/plain; charset=utf-8", std::move(body)}; }

boost::asio::awaitable<boost::system::result<std::string>> HttpGet(utils::WebClient client, std::string url) {
  utils::WebRequest request;
  request.url = std::move(url);
  request.userAgent = "Quernvale";
  request.timeout = std::chrono::seconds(10);
  auto reply = co_await utils::Fetch(std::move(client), std::move(request));
  if (!reply) co_return reply.error();
  co_return std::move(reply->body());
}

}  // namespace orv::lib
