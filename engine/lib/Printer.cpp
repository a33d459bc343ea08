#include "lib/Printer.h"

#include <cstdio>

#include "lib/log.h"

namespace orv::lib {
namespace {

// The log is made first, so it is still there while the last lines are written at exit.
std::FILE* afterTheLog() {
  log::flush();
  return stdout;
}

}  // namespace

Printer::Printer()
    : writer_(afterTheLog(), kMaxQueued, [](std::size_t dropped) {
        log::line("{} lines for standard output dropped: it was not read", dropped);
        return std::string();
      }) {}

void Printer::print(std::string line) {
  line.push_back('\n');
  writer_.push(std::move(line));
}

}  // namespace orv::lib
