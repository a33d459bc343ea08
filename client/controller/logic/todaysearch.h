#pragma once
// The search bar's filter over a today list: area texts, bind type and an IPv4 range.
#include <QList>
#include <QObject>
#include <QString>

#include "controller/state/LineList.h"

struct TodaySearch {
  QString countryName;
  QString stateName;
  QString cityName;
  QString bindType;
  // Bounds of the line's IP number; 0 sets no bound.
  quint32 low = 0;
  quint32 high = 0;
};

// Whether the line passes: each area field contains its filter text (case-sensitive; an empty
// filter passes every field), the bind type is the filter's or the filter is empty, and the IP
// number lies within the bounds that are set.
bool matchesTodaySearch(const ProxyServerInfo& line, const TodaySearch& search);

// The lines of the list that pass, in list order.
LineList searchTodayLines(const LineList& list, const TodaySearch& search);
