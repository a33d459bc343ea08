#pragma once
// A line object made away from the GUI thread for a line of a long answer, so that a list taking
// thousands of new lines at once need not make their objects while the pages wait. It is handed
// to the GUI thread when made, and no page or list sees it until a list takes it.
#include <utility>

#include "controller/state/LineList.h"

class QThread;

class MadeLine {
 public:
  MadeLine() = default;
  // A new line with these values, made on the calling thread and handed to thread.
  MadeLine(const ProxyServerValues& values, QThread* thread);
  MadeLine(MadeLine&& other) noexcept : line_(std::exchange(other.line_, nullptr)) {}
  MadeLine& operator=(MadeLine&& other) noexcept;
  // A line never taken is deleted on its thread; this may run on any thread.
  ~MadeLine();
  MadeLine(const MadeLine&) = delete;
  MadeLine& operator=(const MadeLine&) = delete;

  explicit operator bool() const { return line_ != nullptr; }
  // The line into the owner model; on the thread it was handed to only.
  LinePtr take();

 private:
  ProxyServerInfo* line_ = nullptr;
};
