/*
 * Callers append lines to a queue under one mutex, and a single thread swaps the whole queue out
 * and writes it with the lock released, so a slow stream holds up that thread and not the callers.
 * The destructor sets the stop flag, wakes the thread and joins it once nothing is left to write.
 */
#include "lib/LineWriter.h"

#include <utility>

namespace orv::lib {

LineWriter::LineWriter(std::FILE* stream, std::size_t maxQueued, DropNote note)
    : stream_(stream), maxQueued_(maxQueued), note_(std::move(note)), thread_([this] { run(); }) {}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void LineWriter::push(std::string line) {
  {
    std::lock_guard lock(mutex_);
    // The count includes the batch the thread is writing: with a limit of 1024 and 1000 lines in
    // its hands, only 24 more get in.
    if (unwritten_ >= maxQueued_) {
      ++dropped_;
      return;
    }
    if (dropped_ != 0) queueNote();
    ++unwritten_;
    queue_.push_back(std::move(line));
  }
  wake_.notify_one();
}

void LineWriter::queueNote() {
  if (std::string note = note_(std::exchange(dropped_, 0)); !note.empty()) {
    ++unwritten_;
    queue_.push_back(std::move(note));
  }
}

void LineWriter::flush() {
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void LineWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty() && stopping_) return;
    std::deque<std::string> batch;
    batch.swap(queue_);
    writing_ = true;
    lock.unlock();
    for (const auto& l : batch) std::fwrite(l.data(), 1, l.size(), stream_);
    lock.lock();
    unwritten_ -= batch.size();
    // Nothing is queued behind the dropped lines: the note is the next thing to write.
    if (dropped_ != 0 && queue_.empty()) {
      queueNote();
      if (!queue_.empty()) continue;  // written with the next batch, before writing counts as done
    }
    lock.unlock();
    std::fflush(stream_);
    lock.lock();
    // Cleared after fflush, so flush() cannot return while text still sits in the stdio buffer.
    writing_ = false;
    drained_.notify_all();
  }
}

}  // namespace orv::lib
