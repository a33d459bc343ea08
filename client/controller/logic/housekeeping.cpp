/*
 * Turns ages, ports and plan kinds into verdicts on what has outlived its keep period, and changes
 * nothing itself: the caller passes in the clock's time and carries the verdict out. A used
 * record, a today line and a favourite are judged apart, but all go through olderThan and
 * planExpired, so an age equal to its limit still counts as within it.
 */
#include "controller/logic/housekeeping.h"

namespace {

const QString kSocks5 = QStringLiteral("SOCKS5");
const QString kUnlimited = QStringLiteral("S5Unlimited");

}  // namespace

RecordAction judgeUsedRecord(const UsedRecord& r, qint64 now, qint64 expireUtc,
                             const KeepRules& rules) {
  if (!r.hasLine) {
    const bool expired =
        (r.planType == kSocks5 && olderThan(now, r.operateTime, rules.s5KeepBindSecs)) ||
        (r.planType == kUnlimited && (olderThan(now, r.operateTime, rules.unlimitKeepBindSecs) ||
                                      planExpired(now, expireUtc)));
    return expired ? RecordAction::releaseRecord : RecordAction::keep;
  }
  // A line that an earlier turn released and that is bound elsewhere, or not at all, no longer
  // holds this port: left alone, the record would stay used for good.
  if (r.lineExpired && r.lineBindPort != r.port) return RecordAction::releaseRecord;
  // Both the bind and the last operation must be past the limit: with a limit of 43200, ages of
  // 50000 and 40000 keep the binding.
  const auto bothOlder = [&](qint64 limit) {
    return olderThan(now, r.lineBindTime, limit) && olderThan(now, r.operateTime, limit);
  };
  const bool expired =
      (r.planType == kSocks5 && bothOlder(rules.s5KeepBindSecs)) ||
      (r.planType == kUnlimited &&
       (bothOlder(rules.unlimitKeepBindSecs) || planExpired(now, expireUtc)));
  // A line already expired that still names this port is left as it is.
  return expired && !r.lineExpired ? RecordAction::freeBinding : RecordAction::keep;
}

bool releaseTodayLine(LinePlan plan, qint64 bindTime, bool inRange, qint64 now, qint64 expireUtc,
                      const KeepRules& rules) {
  if (inRange) return false;
  if (plan == LinePlan::socks5) return olderThan(now, bindTime, rules.s5KeepBindSecs);
  return planExpired(now, expireUtc);
}

FavouriteChecks judgeFavourite(LinePlan plan, qint64 bindTime, bool inRange, qint64 now,
                               qint64 expireUtc, const KeepRules& rules) {
  FavouriteChecks checks;
  if (plan == LinePlan::socks5) {
    checks.outOfRange = !inRange && olderThan(now, bindTime, rules.s5KeepBindSecs);
    checks.overAge = olderThan(now, bindTime, rules.oneDaySecs);
  } else {
    // planExpired takes an expiry of 0 as past, so 0 is ruled out here first.
    checks.outOfRange = !inRange && expireUtc != 0 && planExpired(now, expireUtc);
    checks.overAge = olderThan(now, bindTime, rules.unlimitKeepBindSecs);
  }
  return checks;
}
