#include "controller/state/ListFileWriter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Shared with the thread, which keeps it alive should it outlast the writer.
struct ListFileWriter::Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Job> queue;
  bool writing = false;
  bool stopping = false;
  int failures = 0;
  ListFileWriter::Failure failure;
  std::thread thread;
};

namespace {

void run(const std::shared_ptr<ListFileWriter::Shared>& shared) {
  std::unique_lock<std::mutex> held(shared->lock);
  for (;;) {
    shared->changed.wait(held, [&] { return shared->stopping || !shared->queue.empty(); });
    if (shared->queue.empty()) return;  // stopping, and everything is written
    ListFileWriter::Job job = std::move(shared->queue.front());
    shared->queue.pop_front();
    shared->writing = true;
    held.unlock();
    QString reason;
    const bool written =
        saveListRecords(job.lines, job.path, job.checkUnlimit, job.isHistory, job.cipher, &reason);
    job.lines = {};
    held.lock();
    // Called under the lock, so that a writer that gives up on this write at teardown can take
    // the callback away before its owner is gone.
    if (!written && shared->failure) shared->failure(job.path, reason);
    shared->writing = false;
    if (!written) ++shared->failures;
    shared->changed.notify_all();
  }
}

}  // namespace

ListFileWriter::ListFileWriter() : shared_(std::make_shared<Shared>()) {}

ListFileWriter::~ListFileWriter() {
  std::unique_lock<std::mutex> held(shared_->lock);
  shared_->stopping = true;
  shared_->changed.notify_all();
  if (!shared_->thread.joinable()) return;
  const bool done = shared_->changed.wait_for(held, std::chrono::milliseconds(teardownWaitMs), [&] {
    return shared_->queue.empty() && !shared_->writing;
  });
  if (!done) shared_->failure = nullptr;  // its owner will not outlive this writer
  held.unlock();
  if (done)
    shared_->thread.join();
  else
    shared_->thread.detach();
}

void ListFileWriter::write(Job job) {
  const std::lock_guard<std::mutex> held(shared_->lock);
  shared_->queue.push_back(std::move(job));
  // Started with the first file, so that a controller that writes none has no thread.
  if (!shared_->thread.joinable()) {
    std::shared_ptr<Shared> shared = shared_;
    shared_->thread = std::thread([shared] { run(shared); });
  }
  shared_->changed.notify_all();
}

void ListFileWriter::onFailure(Failure failure) {
  const std::lock_guard<std::mutex> held(shared_->lock);
  shared_->failure = std::move(failure);
}

bool ListFileWriter::idle() const {
  const std::lock_guard<std::mutex> held(shared_->lock);
  return shared_->queue.empty() && !shared_->writing;
}

bool ListFileWriter::waitIdle(int ms) const {
  std::unique_lock<std::mutex> held(shared_->lock);
  return shared_->changed.wait_for(held, std::chrono::milliseconds(ms), [&] {
    return shared_->queue.empty() && !shared_->writing;
  });
}

int ListFileWriter::failures() const {
  const std::lock_guard<std::mutex> held(shared_->lock);
  return shared_->failures;
}
