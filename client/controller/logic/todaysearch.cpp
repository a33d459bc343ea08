#include "controller/logic/todaysearch.h"

#include "ProxyServerInfo.h"
#include "controller/logic/lineorders.h"

bool matchesTodaySearch(const ProxyServerInfo& line, const TodaySearch& search) {
  // An empty filter text is in every field: the field is not read.
  const auto holds = [](const QString& filter, QString (ProxyServerInfo::*field)() const,
                        const ProxyServerInfo& of) {
    return filter.isEmpty() || (of.*field)().contains(filter);
  };
  if (!holds(search.countryName, &ProxyServerInfo::getCountry, line) ||
      !holds(search.stateName, &ProxyServerInfo::getState, line) ||
      !holds(search.cityName, &ProxyServerInfo::getCity, line))
    return false;
  if (!search.bindType.isEmpty() && line.getBindType() != search.bindType) return false;
  // An open range (no start, no end or the highest) holds every line: no IP to read.
  const bool bounded = search.low != 0 || (search.high != 0 && search.high != 0xFFFFFFFFu);
  if (!bounded) return true;
  const quint32 number = ipv4ToNumber(line.getIp());
  if (search.low != 0 && number < search.low) return false;
  if (search.high != 0 && number > search.high) return false;
  return true;
}

LineList searchTodayLines(const LineList& list, const TodaySearch& search) {
  // Mostly no filter is set and every line passes: the list itself is the outcome, sharing its
  // block of references, where a copy counts each of them once more (and once less when the
  // search's view goes). An empty filter reads no field, so the pass that finds it costs little.
  const int count = list.size();
  int passed = 0;
  while (passed < count && matchesTodaySearch(*list.at(passed), search)) ++passed;
  if (passed == count) return list;
  LineList found;
  found.reserve(count);
  for (int i = 0; i < passed; ++i) found.append(list.at(i));
  for (int i = passed + 1; i < count; ++i)
    if (matchesTodaySearch(*list.at(i), search)) found.append(list.at(i));
  return found;
}
