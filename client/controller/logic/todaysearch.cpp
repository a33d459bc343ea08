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
  LineList found;
  for (const LinePtr& line : list)
    if (matchesTodaySearch(*line, search)) found.append(line);
  return found;
}
