#pragma once
// One thread of its own for the pure work of large answers (their parse, the values of their
// lines), in the order asked for, so that the GUI thread stays free meanwhile. The thread is
// started with the first piece of work; a controller that never gets a large answer has none.
#include <functional>
#include <memory>

class AnswerWorker {
 public:
  AnswerWorker();
  // Drops the work not begun and waits at most teardownWaitMs for the piece under way, whose
  // done is not called; a longer piece is left to end alone.
  ~AnswerWorker();
  AnswerWorker(const AnswerWorker&) = delete;
  AnswerWorker& operator=(const AnswerWorker&) = delete;

  // Runs work on the thread, then done there too (when given); done must only hand the outcome
  // on (it is called under the worker's lock, so that the worker's end can stop it from being
  // called).
  void run(std::function<void()> work, std::function<void()> done);

  static constexpr int teardownWaitMs = 5000;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
