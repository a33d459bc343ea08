#pragma once
// The answers of the local HTTP interface: the JsonAnswer envelope {"code","data","msg"} (in that
// order, no line end), plain or enciphered with the main key, and bare text answers.
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/http/Server.h"

namespace orv::lib {

// The envelope's JSON text, exactly as sent.
std::string JsonText(int code, std::string_view msg, const nlohmann::ordered_json& data);

http::Answer JsonReturn(int code, std::string_view msg, nlohmann::ordered_json data = nlohmann::ordered_json::object());

// The same envelope, its JSON text enciphered with the main key.
http::Answer JsonMDReturn(int code, std::string_view msg, const nlohmann::ordered_json& data, std::string_view mainKey);

http::Answer TextReturn(std::string body);

}  // namespace orv::lib
