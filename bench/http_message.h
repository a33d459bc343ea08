#pragma once
// The one piece of HTTP/1.1 framing both benchmark programs need: how long a message is.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace bench {

// Size of the message at the front of `in` (head plus Content-Length body), once its head is complete.
inline std::optional<std::size_t> message_size(std::string_view in) {
  const std::size_t end = in.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  constexpr std::string_view key = "content-length:";
  std::size_t body = 0;
  for (std::size_t pos = in.find("\r\n"); pos < end;) {
    const std::size_t next = in.find("\r\n", pos + 2);
    std::string_view line = in.substr(pos + 2, next - pos - 2);
    const bool match = line.size() > key.size() &&
        std::equal(key.begin(), key.end(), line.begin(),
                   [](char k, char c) { return k == std::tolower(static_cast<unsigned char>(c)); });
    if (match) {
      line.remove_prefix(std::min(line.find_first_not_of(' ', key.size()), line.size()));
      std::from_chars(line.data(), line.data() + line.size(), body);
    }
    pos = next;
  }
  return end + 4 + body;
}

}  // namespace bench
