#pragma once
// The answers of the local HTTP interface: the JsonAnswer envelope {"code","data","msg"} (in that
// order, no line end), plain or enciphered with the main key, and bare text answers; and the plain
// GET of the web interface.
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/system/result.hpp>
#include <nlohmann/json.hpp>

#include "lib/http/Server.h"
#include "lib/utils/https5.h"

namespace orv::lib {

// The envelope's JSON text, exactly as sent.
std::string JsonText(int code, std::string_view msg, const nlohmann::ordered_json& data);

http::Answer JsonReturn(int code, std::string_view msg, nlohmann::ordered_json data = nlohmann::ordered_json::object());

// The same envelope, its JSON text enciphered with the main key.
http::Answer JsonMDReturn(int code, std::string_view msg, const nlohmann::ordered_json& data, std::string_view mainKey);

http::Answer TextReturn(std::string body);

// GET url with User-Agent "Quernvale", 10 s for the whole request: the whole body whatever the
// status, or the error of the request or of reading it.
boost::asio::awaitable<boost::system::result<std::string>> HttpGet(utils::WebClient client, std::string url);

}  // namespace orv::lib
