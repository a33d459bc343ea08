#include "lib/log.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace orv::log {
namespace {

constexpr std::size_t kMaxQueued = 8192;

std::atomic<bool> g_debug{[] {
  const char* v = std::getenv("ORV_DEBUG_LOG");
  return v != nullptr && std::string_view(v) == "1";
}()};

class Writer {
 public:
  Writer() : thread_([this] { run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void push(std::string line) {
    {
      std::lock_guard lock(mutex_);
      if (queue_.size() >= kMaxQueued) {
        ++dropped_;
        return;
      }
      if (dropped_ != 0) {
        queue_.push_back(fmt::format("({} log lines dropped)\n", dropped_));
        dropped_ = 0;
      }
      queue_.push_back(std::move(line));
    }
    wake_.notify_one();
  }

  void flush() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty() && stopping_) return;
      std::deque<std::string> batch;
      batch.swap(queue_);
      writing_ = true;
      lock.unlock();
      for (const auto& l : batch) std::fwrite(l.data(), 1, l.size(), stderr);
      std::fflush(stderr);
      lock.lock();
      writing_ = false;
      drained_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  std::size_t dropped_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

Writer& writer() {
  static Writer w;
  return w;
}

std::string_view shortFile(const char* path) {
  std::string_view p(path);
  auto slash = p.find_last_of('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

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
