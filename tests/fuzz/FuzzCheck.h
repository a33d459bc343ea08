#pragma once
// What every fuzz target shares: the input as text, and a check that stops the run on a broken
// property, so that the fuzzer keeps the input as a crash like any sanitizer finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace orv::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input up to the first '\n' and the rest after it.
inline std::pair<std::string_view, std::string_view> firstLine(std::string_view input) {
  std::size_t nl = input.find('\n');
  if (nl == std::string_view::npos) return {input, {}};
  return {input.substr(0, nl), input.substr(nl + 1)};
}

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace orv::fuzz

#define ORV_FUZZ_CHECK(cond) ((cond) ? void(0) : ::orv::fuzz::fail(#cond, __FILE__, __LINE__))
