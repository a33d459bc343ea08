#pragma once
// The engine's informational lines on standard output. The client reads that pipe on its GUI
// thread; while the GUI is busy the pipe fills, and a batch's line (its whole session list) is
// larger than the pipe. So the lines go through a line writer: the caller only queues the text.
// The engine has one, owned by its runtime object and handed to whatever prints.
#include <cstddef>
#include <string>

#include "lib/LineWriter.h"

namespace orv::lib {

class Printer {
 public:
  // Lines queued and not yet written, at most.
  static constexpr std::size_t kMaxQueued = 1024;

  Printer();
  // Waits until every queued line has been written.
  ~Printer() = default;

  // Queues the line (a line feed is added). Beyond a bounded backlog lines are dropped, and the
  // log says how many once writing catches up.
  void print(std::string line);

 private:
  LineWriter writer_;
};

}  // namespace orv::lib
