/*
 * Converts a host name one label at a time: ToASCII copies ASCII labels and sends the others
 * through decodeUtf8 and punycode. The encoder writes a label's ASCII characters first, then one
 * variable-length number for each remaining code point, in rising order of value. Each number says
 * how many insertion steps lie between one code point and the next, and adapt retunes the digit
 * thresholds after each.
 */
#include "tanglet/common/net/idna.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::tanglet::net {
namespace {

constexpr std::uint32_t Base = 36, TMin = 1, TMax = 26, Skew = 38, Damp = 700, InitialBias = 72, InitialN = 128;

std::optional<std::vector<std::uint32_t>> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
    // as 0x80 matches no pattern and yields 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return std::nullopt;
    // Keeps the lead's payload bits: 0xC3 & 0x1f is 3, and with 0xBC behind it the result is 3 <<
    // 6 | 0x3c, or 0xFC.
    std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  // The first delta also covers the climb from InitialN, so it is scaled down much harder than
  // later ones.
  delta = first ? delta / Damp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((Base - TMin) * TMax) / 2) {
    delta /= Base - TMin;
    k += Base;
  }
  return k + (Base - TMin + 1) * delta / (delta + Skew);
}

char digit(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

std::string punycode(std::vector<std::uint32_t> input) {
  for (auto& c : input)
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  std::string out;
  for (auto c : input)
    if (c < 0x80) out += static_cast<char>(c);
  // h counts the characters placed so far and b stays at the ASCII count, which marks the first
  // delta for adapt.
  std::uint32_t h = static_cast<std::uint32_t>(out.size()), b = h;
  if (b > 0) out += '-';
  std::uint32_t n = InitialN, delta = 0, bias = InitialBias;
  while (h < input.size()) {
    std::uint32_t m = UINT32_MAX;
    for (auto c : input)
      if (c >= n) m = std::min(m, c);
    // Each value skipped between n and m costs h + 1 steps, one per insertion place. For "bücher"
    // that is (252 - 128) * 6 = 744, and the "b" before the "ü" makes it 745.
    delta += (m - n) * (h + 1);
    n = m;
    for (auto c : input) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = Base;; k += Base) {
        // The threshold is k - bias held between TMin and TMax; a remainder below it is the last
        // digit. 745 gives 10, 21 and 0, written "kva", so the label ends as "xn--bcher-kva".
        std::uint32_t t = k <= bias ? TMin : k >= bias + TMax ? TMax : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (Base - t));
        q = (q - t) / (Base - t);
      }
      out += digit(q);
      bias = adapt(delta, h + 1, h == b);
      delta = 0;
      ++h;
    }
    ++delta;
    ++n;
  }
  return "xn--" + out;
}

}  // namespace

std::string ToASCII(std::string_view host) {
  if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(host);
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = host.find('.', start);
    // An empty label, as behind a trailing dot, counts as ASCII and adds nothing, so the dot
    // survives.
    std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    bool ascii = std::all_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      out += label;
    } else {
      auto points = decodeUtf8(label);
      // One undecodable label gives up the whole name, including labels already converted.
      if (!points) return std::string(host);
      out += punycode(std::move(*points));
    }
    if (dot == std::string_view::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

}  // namespace orv::tanglet::net
