#pragma once
// The remark requests still waiting for their answer. The answer is matched to its request by
// the request's tag, and takes the plan, the IP and the remark from the request itself: a remark
// may hold any text, ":" and "|" included.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct PendingFavouriteRemark {
  QString planType;
  QString ip;
  QString remark;
};

struct Favourites {
  QHash<QString, QList<PendingFavouriteRemark>> pendingRemarks;
  // An add is refused while the plan's list holds this many favourites.
  static constexpr int maxFavourites = 100;
};

// The oldest waiting remark request of the tag, taken out; none when no request has that tag.
inline std::optional<PendingFavouriteRemark> takePendingRemark(Favourites& state,
                                                               const QString& tag) {
  const auto pending = state.pendingRemarks.find(tag);
  if (pending == state.pendingRemarks.end()) return std::nullopt;
  PendingFavouriteRemark request = pending->takeFirst();
  if (pending->isEmpty()) state.pendingRemarks.erase(pending);
  return request;
}
