#include "lib/Printer.h"

#include <cstdio>

#include <boost/asio/post.hpp>

#include "lib/log.h"

namespace orv::lib {

// The log is made first, so it is still there while the last lines are written at exit.
Printer::Printer() { log::flush(); }

Printer::~Printer() { writer_.join(); }

void Printer::print(std::string line) {
  if (queued_.fetch_add(1) >= kMaxQueued) {
    queued_.fetch_sub(1);
    dropped_.fetch_add(1);
    return;
  }
  line.push_back('\n');
  boost::asio::post(writer_, [this, line = std::move(line)] {
    if (const std::size_t dropped = dropped_.exchange(0))
      log::line("{} lines for standard output dropped: it was not read", dropped);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    queued_.fetch_sub(1);
  });
}

void print(std::string line) {
  static Printer printer;
  printer.print(std::move(line));
}

}  // namespace orv::lib
