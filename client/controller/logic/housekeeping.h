#pragma once
// The rules of the one-minute housekeeping, on plain values: which used port records, today lines
// and favourites have outlived their keep period, their plan or the port range. Ages are signed
// 64-bit differences; "older than" a limit means an age greater than it.
#include <QString>

struct KeepRules {
  qint64 s5KeepBindSecs = 43200;
  qint64 unlimitKeepBindSecs = 86400;
  qint64 oneDaySecs = 86400;
};

inline bool olderThan(qint64 now, qint64 time, qint64 limit) { return now - time > limit; }

// An expiry of 0 (none received yet) counts as expired.
inline bool planExpired(qint64 now, qint64 expireUtc) { return now > expireUtc; }

// Whether a bound port is one of [start, start + count); 0 never is.
inline bool portInRange(int port, int start, int count) {
  return port != 0 && port >= start && qint64(port) < qint64(start) + count;
}

// A used port record as the turn sees it.
struct UsedRecord {
  QString planType;
  qint64 operateTime = 0;
  int port = 0;
  bool hasLine = false;
  qint64 lineBindTime = 0;
  bool lineExpired = false;
  int lineBindPort = 0;
};

enum class RecordAction {
  keep,
  // Only the record is freed: it has no line, or its line has left it (no engine call).
  releaseRecord,
  // The engine frees the port, the record is freed and the line loses its port.
  freeBinding,
};

RecordAction judgeUsedRecord(const UsedRecord& record, qint64 now, qint64 expireUtc,
                             const KeepRules& rules = {});

enum class LinePlan { socks5, unlimited, resid };

// Step over a today line that is not expired yet: whether it is released.
bool releaseTodayLine(LinePlan plan, qint64 bindTime, bool inRange, qint64 now, qint64 expireUtc,
                      const KeepRules& rules = {});

// The two checks of a favourite that is not expired yet, in their order: (a) off the range,
// (b) over its age.
struct FavouriteChecks {
  bool outOfRange = false;
  bool overAge = false;
};
FavouriteChecks judgeFavourite(LinePlan plan, qint64 bindTime, bool inRange, qint64 now,
                               qint64 expireUtc, const KeepRules& rules = {});
