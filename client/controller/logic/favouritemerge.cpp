#include "controller/logic/favouritemerge.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

#include "ProxyServerInfo.h"
#include "controller/logic/lineorders.h"
#include "controller/logic/listfiles.h"

FoldedAnswer favouriteFold(bool unlimited, const QJsonArray& entries, const AnswerContext& context) {
  const AnswerKind kind = unlimited ? AnswerKind::favouriteUnlimited : AnswerKind::favourite;
  return foldAnswerLines(answerLines(entries, kind, context), kind, FoldRule::laterOwn);
}

FavouriteMergeCounts mergeFavouriteAnswer(FavouriteMerge& merge, const QJsonArray& entries) {
  FavouriteMergeCounts counts;
  const AnswerKind kind = merge.unlimited ? AnswerKind::favouriteUnlimited : AnswerKind::favourite;
  FoldedAnswer madeHere;
  if (merge.folded == nullptr) madeHere = favouriteFold(merge.unlimited, entries, merge.context);
  FoldedAnswer& folded = merge.folded != nullptr ? *merge.folded : madeHere;
  logFoldedAnswer(folded, kind);
  AnswerFold& fold = folded.fold;
  counts.kept = int(fold.size());

  LineList& favourites = merge.favourites;
  // A favourite bound today becomes the today line itself (below). A new favourite of such an IP
  // would be made only to give way to it: only what it would hand on is kept, the remark of the
  // latest of its entries, the IPs in the order the lines would have been appended.
  const QHash<QString, LinePtr> todayByIp = firstByIp(merge.today);
  QVector<QString> newTodayIps;
  QHash<QString, QString> newTodayRemarks;
  const QSet<QString> answerIps = matchFold(
      folded, favourites,
      [&counts](ProxyServerInfo& favourite, const ProxyServerValues& line) {
        favourite.setId(line.getId());
        favourite.setOnLine(line.getOnLine());
        favourite.setRemark(line.getRemark());
        favourite.setProxyIp(line.getProxyIp());
        ++counts.matched;
      },
      [&](const ProxyServerValues& line) {
        if (!todayByIp.contains(line.getIp())) {
          ++counts.appended;
          return true;
        }
        const auto held = newTodayRemarks.find(line.getIp());
        if (held != newTodayRemarks.end()) {
          *held = line.getRemark();
          ++counts.matched;
        } else {
          newTodayRemarks.insert(line.getIp(), line.getRemark());
          newTodayIps.append(line.getIp());
          ++counts.appended;
        }
        return false;
      });

  counts.removed = favourites.removeIf([&answerIps](const LinePtr& line) {
    if (answerIps.contains(line->getIp())) return false;
    qDebug() << "find ip not in db,remove:" << line->getIp() << line->getBindPort()
             << line->getBindTime();
    return true;
  });

  // A favourite bound today is the today line itself, which takes the favourite's remark; each
  // goes first, so the last one moved stands first. A today line already moved for an earlier
  // favourite of the same IP is not put in twice.
  QVector<LinePtr> moved;
  QSet<const ProxyServerInfo*> movedLines;
  const auto share = [&](const LinePtr& todayLine, const QString& remark) {
    todayLine->setRemark(remark);
    if (!movedLines.contains(todayLine.data())) {
      movedLines.insert(todayLine.data());
      moved.append(todayLine);
    }
  };
  favourites.removeIf([&](const LinePtr& favourite) {
    const LinePtr todayLine = todayByIp.value(favourite->getIp());
    if (!todayLine) return false;
    share(todayLine, favourite->getRemark());
    return true;
  });
  // The new ones would have stood after every favourite held before.
  for (const QString& ip : qAsConst(newTodayIps)) share(todayByIp.value(ip), newTodayRemarks.value(ip));
  counts.shared = moved.size();
  std::reverse(moved.begin(), moved.end());
  favourites.prepend(moved);

  favourites.sortByKey(idOrderKey);
  return counts;
}

int addTodayLinesToFavourites(LineList& favourites, const LineList& today, const QString& ip) {
  if (favourites.firstWithIp(ip)) return 0;
  int added = 0;
  for (const LinePtr& line : today)
    if (line->getIp() == ip) {
      favourites.prepend(line);
      ++added;
    }
  return added;
}
