#pragma once
// Lines for a stream whose reader may fall behind (the client reads the engine's standard output
// and standard error on its GUI thread). The caller only queues the text; a thread of the writer's
// own writes the lines in order, so a full pipe never stalls an I/O thread. Beyond a bounded
// backlog of lines not yet written lines are dropped and counted.
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orv::lib {

class LineWriter {
 public:
  // Told how many lines were dropped, before the next line is queued or once the lines queued before
  // them are written, whichever comes first; what it gives (nothing when empty) is written where the
  // dropped lines would have stood. Called with the writer's lock held: it must not push to this writer.
  using DropNote = std::function<std::string(std::size_t dropped)>;

  LineWriter(std::FILE* stream, std::size_t maxQueued, DropNote note);
  // Writes what is queued, then ends the thread.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Queues the text as it is (the caller ends it with a line feed).
  void push(std::string line);
  // Blocks until every queued line has been written.
  void flush();

 private:
  void run();
  void queueNote();  // the lock held

  std::FILE* const stream_;
  const std::size_t maxQueued_;
  const DropNote note_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  std::size_t unwritten_ = 0;  // queued, or taken by the thread and not yet written
  std::size_t dropped_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace orv::lib
