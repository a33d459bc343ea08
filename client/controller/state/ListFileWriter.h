#pragma once
// The list files are written on one thread of their own, in the order they were asked for: the
// text of a list of 50,000 lines, its cipher and its write take longer than a page may freeze.
// The lines are copied on the asking thread; the writer never touches a line object.
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

#include "PayloadCipher.h"
#include "controller/logic/listfiles.h"

class ListFileWriter {
 public:
  struct Job {
    LineFileRecords lines;
    QString path;
    bool checkUnlimit = false;
    bool isHistory = false;
    PayloadCipher cipher;
  };

  ListFileWriter();
  // Writes what is still queued, waiting at most teardownWaitMs; a write that takes longer is
  // left to end with the process, which costs nothing but that write (each file is replaced
  // whole, never torn).
  ~ListFileWriter();
  ListFileWriter(const ListFileWriter&) = delete;
  ListFileWriter& operator=(const ListFileWriter&) = delete;

  // Queues the file; its outcome is logged when it is written.
  void write(Job job);
  // Called on the writer's thread, under the writer's lock, for each write that failed, with the
  // file and the reason; it must only hand the report on. A write abandoned at teardown reports
  // nothing.
  using Failure = std::function<void(const QString& path, const QString& reason)>;
  void onFailure(Failure failure);
  // Whether every file asked for so far has been written or has failed.
  bool idle() const;
  // Waits at most ms for that; whether it came.
  bool waitIdle(int ms) const;
  // Writes that failed since the start.
  int failures() const;

  static constexpr int teardownWaitMs = 10000;

  // The queue and its lock, shared with the thread.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
