#pragma once
// One kind of log line per line of a list or an answer. A list of thousands of lines would write
// as many, each costing more than the work on the line and burying the rest of the log: the
// first few are written in full, the others counted, and the count is written at the end.
#include <QDebug>

// Of each kind of per-line log line, this many are written, then a count of the rest.
constexpr int kLinesLoggedInFull = 10;

class SampledLog {
 public:
  // what: the kind of line, for the count ("N more lines: what").
  explicit SampledLog(const char* what) : what_(what) {}
  ~SampledLog() { end(); }
  SampledLog(const SampledLog&) = delete;
  SampledLog& operator=(const SampledLog&) = delete;
  // Counts one; whether it is written in full.
  bool inFull() { return ++count_ <= kLinesLoggedInFull; }
  // Writes the count of the lines not written, once.
  void end() {
    if (count_ > kLinesLoggedInFull) qDebug().noquote() << count_ - kLinesLoggedInFull << "more lines:" << what_;
    count_ = 0;
  }

 private:
  const char* what_;
  int count_ = 0;
};
