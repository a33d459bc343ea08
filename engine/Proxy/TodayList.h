#pragma once
// The today-list table: exit IP to the today-list entry that a today-list call returned. It only
// grows, so a today-list session can bind any line an earlier call listed. Its lock comes after
// the session table's and is never held across a suspension.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Proxy/WebRecords.h"

namespace orv::proxy {

class TodayListTable {
 public:
  void put(const BindOne& entry) {
    std::lock_guard lock(mutex_);
    entries_[entry.ip] = entry;
  }
  std::optional<BindOne> find(const std::string& ip) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(ip);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, BindOne> entries_;
};

}  // namespace orv::proxy
