#pragma once
// The engine's one logging function.
//
// Lines look like "2026/12/15 19:30:01 Center.cpp:42: message" and go to standard error.
// Writing never blocks the caller: lines are queued and a writer thread drains the queue, so a
// slow reader of standard error (the client reads it on its GUI thread) cannot stall an I/O thread.
// When the queue is full the line is dropped and counted; the count is reported with the next line.
//
// Never pass passwords, keys, tokens, session ids or change keys to these functions.
#include <source_location>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

namespace orv::log {

enum class Level { debug, info };

// Debug lines (per connection, per chunk) are written only when enabled (ORV_DEBUG_LOG=1).
bool debugEnabled();
void setDebugEnabled(bool on);

void write(Level level, std::string_view message, const std::source_location& where);

// Blocks until every queued line has been written (used before the process exits).
void flush();

// The format text, checked against the arguments when the call is compiled, and the caller's place.
template <class... Args>
struct Format {
  fmt::format_string<Args...> format;
  std::source_location location;
  template <class S>
  consteval Format(const S& f, std::source_location l = std::source_location::current()) : format(f), location(l) {}
};

// An argument worked out only when its line is written: per-connection debug lines cost nothing
// while debug logging is off.
template <class F>
struct Lazy {
  F make;
};
template <class F>
Lazy<F> lazy(F make) {
  return Lazy<F>{std::move(make)};
}

template <class... Args>
void line(Format<std::type_identity_t<Args>...> where, Args&&... args) {
  write(Level::info, fmt::format(where.format, std::forward<Args>(args)...), where.location);
}

template <class... Args>
void debug(Format<std::type_identity_t<Args>...> where, Args&&... args) {
  if (debugEnabled()) write(Level::debug, fmt::format(where.format, std::forward<Args>(args)...), where.location);
}

}  // namespace orv::log

template <class F>
struct fmt::formatter<orv::log::Lazy<F>> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const orv::log::Lazy<F>& lazy, Context& ctx) const {
    const auto text = lazy.make();
    return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);
  }
};
