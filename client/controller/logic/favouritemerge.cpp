#include "controller/logic/favouritemerge.h"

#include <QDebug>
#include <QSet>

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
  const QSet<QString> answerIps = matchFold(
      folded, favourites,
      [&counts](ProxyServerInfo& favourite, const ProxyServerValues& line) {
        favourite.setId(line.getId());
        favourite.setOnLine(line.getOnLine());
        favourite.setRemark(line.getRemark());
        favourite.setProxyIp(line.getProxyIp());
        ++counts.matched;
      },
      [&counts](const ProxyServerValues&) {
        ++counts.appended;
        return true;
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
  const QHash<QString, LinePtr> todayByIp = firstByIp(merge.today);
  QList<LinePtr> moved;
  QSet<const ProxyServerInfo*> movedLines;
  favourites.removeIf([&](const LinePtr& favourite) {
    const LinePtr todayLine = todayByIp.value(favourite->getIp());
    if (!todayLine) return false;
    todayLine->setRemark(favourite->getRemark());
    if (!movedLines.contains(todayLine.data())) {
      movedLines.insert(todayLine.data());
      moved.append(todayLine);
    }
    return true;
  });
  for (const LinePtr& line : qAsConst(moved)) favourites.prepend(line);
  counts.shared = moved.size();

  favourites.sort(lessById);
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
