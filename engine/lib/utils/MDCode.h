#pragma once
// The engine's side of the shared text cipher: its time stamps run two minutes ahead of the clock,
// its random parts come from an alphabet of letters and digits, and it reads texts that passed
// through form or query decoding (blanks back to "+").
#include <cstddef>
#include <string>
#include <string_view>

namespace orv::lib {
class Printer;
}

namespace orv::utils {

std::string MdEncode(std::string_view text, std::string_view key);

// Never fails. A cipher text that is not valid base64 gets the decoder's error on standard output
// (through out) and is read up to the error.
std::string MdDecode(std::string_view text, std::string_view key, lib::Printer& out);

// The current time in milliseconds since 1970 plus 120000, as decimal text.
std::string GetTime();

// count characters of the engine's random alphabet.
std::string RandStr(std::size_t count);

// MD5 of the bytes as 32 hexadecimal digits.
std::string Md5(std::string_view text, bool upper = false);

}  // namespace orv::utils
