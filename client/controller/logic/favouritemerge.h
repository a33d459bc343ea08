#pragma once
// A favourite list as the service reports it: the answer's lines, one per deciphered sn, matched
// against the favourites by exact IP text; a favourite whose line stands in the plan's today
// list becomes that very line object, so a bind or a free shows in both lists.
#include <QJsonArray>
#include <QString>

#include "controller/logic/todaymerge.h"
#include "controller/state/LineList.h"

struct FavouriteMerge {
  LineList& favourites;
  const LineList& today;
  AnswerContext context;
  bool unlimited = false;
  // The entries folded as favouriteFold folds them, when made beforehand (the merge works on
  // them in place); null: the merge makes them.
  FoldedAnswer* folded = nullptr;
};

// A favourite answer's entries as the merge folds them.
FoldedAnswer favouriteFold(bool unlimited, const QJsonArray& entries, const AnswerContext& context);

struct FavouriteMergeCounts {
  int kept = 0;      // lines the answer's fold kept
  int matched = 0;   // favourites refreshed from the answer
  int appended = 0;
  int removed = 0;
  int shared = 0;    // favourites that became the today line
};

// Refreshes the favourites from the answer's entries and puts them into id order, larger first.
FavouriteMergeCounts mergeFavouriteAnswer(FavouriteMerge& merge, const QJsonArray& entries);

// The lines of the today list with the IP, first of the favourites (an accepted add), unless a
// favourite already has the IP. The count of lines put in.
int addTodayLinesToFavourites(LineList& favourites, const LineList& today, const QString& ip);
