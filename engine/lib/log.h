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

#include <fmt/format.h>

namespace orv::log {

enum class Level { debug, info };

// Debug lines (per connection, per chunk) are written only when enabled (ORV_DEBUG_LOG=1).
bool debugEnabled();
void setDebugEnabled(bool on);

void write(Level level, std::string_view message, const std::source_location& where);

// Blocks until every queued line has been written (used before the process exits).
void flush();

struct Where {
  std::string_view format;
  std::source_location location;
  template <class S>
  consteval Where(const S& f, std::source_location l = std::source_location::current()) : format(f), location(l) {}
};

template <class... Args>
void line(Where where, Args&&... args) {
  write(Level::info, fmt::vformat(where.format, fmt::make_format_args(args...)), where.location);
}

template <class... Args>
void debug(Where where, Args&&... args) {
  if (debugEnabled())
    write(Level::debug, fmt::vformat(where.format, fmt::make_format_args(args...)), where.location);
}

}  // namespace orv::log
