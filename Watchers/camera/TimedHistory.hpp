#pragma once

// A short history of timed values, oldest first, pruned by age rather than by count.

#include <algorithm>
#include <vector>

#include "model/Date.hpp"

namespace lanternmoss {

template <class Value>
struct Timed {
  Date timestamp = 0;
  Value value{};

  bool operator==(const Timed&) const = default;
};

template <class Value>
class TimedHistory {
 public:
  void append(Date timestamp, Value value) { entries_.push_back({timestamp, std::move(value)}); }

  // Drops every entry more than `window` seconds older than `now`; one exactly that old stays.
  void prune(Date now, double window) {
    std::erase_if(entries_, [&](const Timed<Value>& entry) { return now - entry.timestamp > window; });
  }

  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Timed<Value>>& entries() const { return entries_; }

 private:
  std::vector<Timed<Value>> entries_;
};

}  // namespace lanternmoss
