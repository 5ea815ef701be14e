#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Clock.hpp"
#include "platform/Logger.hpp"

namespace lanternmoss {

// Logs an event that others can make happen as often as they like (a refused connection,
// say) as a count, at most one line per period: the first occurrence at once, every later
// one in the line of the period in which it was counted. One thread only.
class RepeatedEventLog {
 public:
  // Gives the line for a number of occurrences (1 or more).
  using Describe = std::function<std::string(std::uint64_t count)>;

  // The clock must outlive this object.
  RepeatedEventLog(Logger logger, LogLevel level, const Clock& clock, double periodSeconds, Describe describe);
  RepeatedEventLog(const RepeatedEventLog&) = delete;
  RepeatedEventLog& operator=(const RepeatedEventLog&) = delete;
  // Logs what is still counted.
  ~RepeatedEventLog();

  // Counts one occurrence; logs the count when a period has passed since the last line.
  void record();
  // Logs what was counted when a period has passed since the last line; the owner calls it
  // now and then, so that the last count of a burst does not wait for the next occurrence.
  void flushIfDue();

 private:
  bool due() const;
  void write();

  Logger logger_;
  LogLevel level_;
  const Clock& clock_;
  double periodSeconds_;
  Describe describe_;
  std::uint64_t counted_ = 0;
  std::optional<Date> lastLineAt_;
};

}  // namespace lanternmoss
