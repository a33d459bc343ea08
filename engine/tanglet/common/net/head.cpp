/*
 * Finds where an HTTP head ends and rewrites its line ends; ReadHead calls HeadLength again after
 * each fill until the result is not 0.
 */
#include "tanglet/common/net/head.h"

namespace orv::tanglet::net {

std::size_t HeadLength(std::string_view data) {
  // Blank lines before the start line are tolerated by HTTP readers; skip them.
  std::size_t start = 0;
  while (start < data.size() && (data[start] == '\r' || data[start] == '\n')) ++start;
  // In "A: b\n\r\nX" the LF at 4 is followed by CR LF, so the length is 7. Data ending in "\n\r"
  // stays incomplete until another byte arrives.
  for (std::size_t i = data.find('\n', start); i != std::string_view::npos; i = data.find('\n', i + 1)) {
    std::size_t next = i + 1;
    if (next < data.size() && data[next] == '\n') return next + 1;
    if (next + 1 < data.size() && data[next] == '\r' && data[next + 1] == '\n') return next + 2;
  }
  return 0;
}

std::string NormaliseHead(std::string_view head) {
  std::string out;
  out.reserve(head.size() + 32);
  std::size_t start = 0;
  while (start < head.size() && (head[start] == '\r' || head[start] == '\n')) ++start;
  for (std::size_t i = start; i < head.size(); ++i) {
    char c = head[i];
    // The LF that follows writes both characters; a CR without an LF behind it is kept.
    if (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n') continue;
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

}  // namespace orv::tanglet::net
