/*
 * Stamps each message with local time and the caller's file and line, then pushes it to one shared
 * LineWriter. The level leaves no trace in the line, as debug filters before calling write.
 */
#include "lib/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "lib/LineWriter.h"

namespace orv::log {
namespace {

constexpr std::size_t kMaxQueued = 8192;

// Read once at start-up; values other than exactly "1" leave debug lines off.
std::atomic<bool> g_debug{[] {
  const char* v = std::getenv("ORV_DEBUG_LOG");
  return v != nullptr && std::string_view(v) == "1";
}()};

// Built on first use, so logging already works during static initialisation.
lib::LineWriter& writer() {
  static lib::LineWriter w(stderr, kMaxQueued, [](std::size_t dropped) {
    return fmt::format("({} log lines dropped)\n", dropped);
  });
  return w;
}

std::string_view shortFile(const char* path) {
  std::string_view p(path);
  auto slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

// Relaxed order is enough because the flag guards no other data.
bool debugEnabled() { return g_debug.load(std::memory_order_relaxed); }
void setDebugEnabled(bool on) { g_debug.store(on, std::memory_order_relaxed); }

void write(Level, std::string_view message, const std::source_location& where) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
  writer().push(fmt::format("{} {}:{}: {}\n", stamp, shortFile(where.file_name()), where.line(), message));
}

void flush() { writer().flush(); }

}  // namespace orv::log
