/*
 * Runs queued pieces one after another on a single background thread, which the first run()
 * starts. A piece's work runs without the lock, so more can be queued meanwhile; its done follows
 * on the same thread with the lock held. The destructor drops what is queued and waits a limited
 * time for the piece under way.
 */
#include "controller/state/AnswerWorker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

struct AnswerWorker::Shared {
  struct Piece {
    std::function<void()> work;
    std::function<void()> done;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Piece> queue;
  bool busy = false;  // a piece is under way
  bool stopping = false;
  std::thread thread;
};

namespace {

void serve(const std::shared_ptr<AnswerWorker::Shared>& shared) {
  std::unique_lock<std::mutex> held(shared->lock);
  for (;;) {
    shared->changed.wait(held, [&] { return shared->stopping || !shared->queue.empty(); });
    if (shared->stopping) return;
    AnswerWorker::Shared::Piece piece = std::move(shared->queue.front());
    shared->queue.pop_front();
    shared->busy = true;
    held.unlock();
    piece.work();
    held.lock();
    shared->busy = false;
    // Holding the lock keeps the destructor from finishing while done runs, and after stopping is
    // set done is skipped. So done must be short and must not call run(), which takes the same
    // lock.
    if (!shared->stopping && piece.done) piece.done();
    shared->changed.notify_all();
  }
}

}  // namespace

AnswerWorker::AnswerWorker() : shared_(std::make_shared<Shared>()) {}

AnswerWorker::~AnswerWorker() {
  std::unique_lock<std::mutex> held(shared_->lock);
  shared_->stopping = true;
  shared_->queue.clear();
  shared_->changed.notify_all();
  if (!shared_->thread.joinable()) return;
  const bool done = shared_->changed.wait_for(held, std::chrono::milliseconds(teardownWaitMs),
                                              [&] { return !shared_->busy; });
  // Released before the join, because the thread needs the lock to see stopping and return.
  held.unlock();
  // A piece owns what it reads, so one that takes longer may end alone.
  if (done)
    shared_->thread.join();
  else
    shared_->thread.detach();
}

void AnswerWorker::run(std::function<void()> work, std::function<void()> done) {
  const std::lock_guard<std::mutex> held(shared_->lock);
  shared_->queue.push_back({std::move(work), std::move(done)});
  if (!shared_->thread.joinable()) {
    // The thread holds its own reference, so the shared state outlives the worker after a detach.
    std::shared_ptr<Shared> shared = shared_;
    shared_->thread = std::thread([shared] { serve(shared); });
  }
  shared_->changed.notify_all();
}
