/*
 * Turns form text into name and value pairs, kept in the order they appear with duplicates
 * included. parseFormBody picks the URL-encoded or the multipart parser by media type, and other
 * types give no fields. Both parsers stop at kMaxFields pairs. Malformed input raises no error: a
 * bad pair is skipped, and a broken multipart structure ends parsing with the fields found so far.
 */
#include "lib/http/Form.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace orv::http {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "a%2Fb+c" to "a/b c". One percent sign without two hex digits after it makes the whole
// text invalid, not just that escape.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must exist: "%41" has size 3 and passes at i = 0, giving 4 * 16 + 1 = 65,
      // while "%4" has size 2 and fails.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters, since tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of parameter `name` in a header value like `form-data; name="x"; filename="y"`.
std::optional<std::string> headerParameter(std::string_view value, std::string_view name) {
  // The text before the first semicolon is the header's main value and is skipped; each pass then
  // consumes one parameter.
  std::size_t semi = value.find(';');
  while (semi != std::string_view::npos) {
    value.remove_prefix(semi + 1);
    std::size_t eq = value.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string key = lower(trim(value.substr(0, eq)));
    std::string_view rest = trim(value.substr(eq + 1));
    std::string v;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t i = 1;
      // Semicolons inside the quotes belong to the value, and a backslash makes the next character
      // literal, so an escaped quote does not end it.
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        v.push_back(rest[i]);
      }
      // With no closing quote i already equals the size, and substr would throw for a start one
      // past it.
      value = rest.substr(std::min(i + 1, rest.size()));
    } else {
      std::size_t end = rest.find(';');
      v = std::string(trim(rest.substr(0, end)));
      value = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    // Only the key from the header is lowercased, so callers pass the name in lower case.
    if (key == name) return v;
    semi = value.find(';');
  }
  return std::nullopt;
}

}  // namespace

// The view points into fields and must not outlive them. A missing name and an empty value look
// the same to the caller.
std::string_view firstValue(const Fields& fields, std::string_view name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return {};
}

Fields parseUrlEncoded(std::string_view text) {
  Fields out;
  while (!text.empty() && out.size() < kMaxFields) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    // The first equals sign splits the pair: "a=b=c" gives "a" and "b=c", and "a" alone gives an
    // empty value.
    std::size_t eq = pair.find('=');
    auto key = unescape(pair.substr(0, eq));
    auto value = unescape(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (key && value) out.emplace_back(std::move(*key), std::move(*value));
  }
  return out;
}

// Another media type and a missing boundary both give an empty string, for which parseMultipart
// returns no fields.
std::string multipartBoundary(std::string_view contentType) {
  std::string_view media = trim(contentType.substr(0, contentType.find(';')));
  if (lower(media) != "multipart/form-data") return {};
  return headerParameter(contentType, "boundary").value_or("");
}

Fields parseMultipart(std::string_view body, std::string_view boundary) {
  Fields out;
  if (boundary.empty()) return out;
  const std::string delimiter = "--" + std::string(boundary);
  // The first delimiter may open the body with no line break before it, and text ahead of it is
  // ignored. The later ones must follow a line break, so the same characters in the middle of a
  // line stay content.
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return out;
  const std::string nextDelimiter = "\r\n" + delimiter;
  while (out.size() < kMaxFields) {
    // Each pass starts with pos on the dashes of a delimiter.
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") break;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") break;
    pos += 2;
    std::size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) break;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    std::size_t contentStart = headersEnd + 4;
    std::size_t contentEnd = body.find(nextDelimiter, contentStart);
    if (contentEnd == std::string_view::npos) break;  // a part that never ends is no part

    std::optional<std::string> name;
    bool isFile = false;
    while (!headers.empty()) {
      std::size_t eol = headers.find("\r\n");
      std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view{} : headers.substr(eol + 2);
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || lower(trim(line.substr(0, colon))) != "content-disposition") continue;
      std::string_view value = trim(line.substr(colon + 1));
      if (lower(trim(value.substr(0, value.find(';')))) != "form-data") continue;
      name = headerParameter(value, "name");
      // The mere presence of a filename marks an upload, even an empty one, and such parts are
      // left out of the fields.
      isFile = headerParameter(value, "filename").has_value();
    }
    if (name && !isFile) out.emplace_back(std::move(*name), std::string(body.substr(contentStart, contentEnd - contentStart)));
    // Skips the line break that belongs to the delimiter and not to the content, which puts pos
    // back on the dashes.
    pos = contentEnd + 2;
  }
  return out;
}

Fields parseFormBody(std::string_view contentType, std::string_view body) {
  std::string media = lower(trim(contentType.substr(0, contentType.find(';'))));
  if (media == "application/x-www-form-urlencoded") return parseUrlEncoded(body);
  if (media == "multipart/form-data") return parseMultipart(body, multipartBoundary(contentType));
  return {};
}

}  // namespace orv::http
