#pragma once
// Pure work over the entries of a large answer (reading keys, deciphering, digests), shared
// between the calling thread and a few workers, the results in entry order. The caller waits
// for the workers a bounded time only: a piece a worker has not finished by then, the caller
// makes itself, and the worker's late result is dropped.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parallel_map_detail {

template <class T>
struct Job {
  Job(int count, int piece, std::function<T(int)> make)
      : count(count), piece(piece), pieces((count + piece - 1) / piece), make(std::move(make)),
        results(static_cast<std::size_t>(count)), done(new std::atomic<bool>[static_cast<std::size_t>(pieces)]) {
    for (int i = 0; i < pieces; ++i) done[i] = false;
  }
  // Makes pieces until none is left to take.
  void work() {
    for (int p = next++; p < pieces; p = next++) {
      const int end = std::min(count, (p + 1) * piece);
      for (int i = p * piece; i < end; ++i) results[std::size_t(i)] = make(i);
      done[p].store(true, std::memory_order_release);
      const std::lock_guard<std::mutex> held(lock);
      changed.notify_all();
    }
  }
  bool allDone() const {
    for (int p = 0; p < pieces; ++p)
      if (!done[p].load(std::memory_order_acquire)) return false;
    return true;
  }

  const int count;
  const int piece;
  const int pieces;
  const std::function<T(int)> make;
  std::vector<T> results;
  std::unique_ptr<std::atomic<bool>[]> done;
  std::atomic<int> next{0};
  std::mutex lock;
  std::condition_variable changed;
};

}  // namespace parallel_map_detail

// Below this many entries the threads cost more than they save.
constexpr int kParallelFromEntries = 4000;

// make(i) for each i in [0, count), in index order. make must be safe to call from several
// threads at once and own everything it reads (it may outlive the call on a late worker).
// Below parallelFrom entries everything runs on the calling thread.
template <class T>
std::vector<T> mapInParallel(int count, std::function<T(int)> make,
                             int parallelFrom = kParallelFromEntries,
                             std::chrono::milliseconds patience = std::chrono::milliseconds(5000)) {
  const int cores = int(std::thread::hardware_concurrency());
  const int workers = count < parallelFrom ? 0 : std::min(3, cores - 1);
  if (workers <= 0) {
    std::vector<T> results;
    results.reserve(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) results.push_back(make(i));
    return results;
  }
  using Job = parallel_map_detail::Job<T>;
  // Pieces small enough that every thread gets several, so that a few long entries share out.
  const int piece = std::clamp(count / ((workers + 1) * 4), 1, 256);
  const auto job = std::make_shared<Job>(count, piece, std::move(make));
  for (int w = 0; w < workers; ++w) std::thread([job] { job->work(); }).detach();
  job->work();
  {
    std::unique_lock<std::mutex> held(job->lock);
    job->changed.wait_for(held, patience, [&job] { return job->allDone(); });
  }
  std::vector<T> results(static_cast<std::size_t>(count));
  for (int p = 0; p < job->pieces; ++p) {
    const int end = std::min(count, (p + 1) * job->piece);
    const bool ready = job->done[p].load(std::memory_order_acquire);
    for (int i = p * job->piece; i < end; ++i)
      results[std::size_t(i)] = ready ? std::move(job->results[std::size_t(i)]) : job->make(i);
  }
  return results;
}
