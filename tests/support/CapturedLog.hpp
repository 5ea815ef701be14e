#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Logger.hpp"

namespace lanternmoss::test {

// One line as the logger wrote it, taken apart.
struct LogEntry {
  std::string level;
  std::string subsystem;
  std::string category;
  std::string message;

  bool operator==(const LogEntry&) const = default;
};

// A place for log lines that a test can read back: loggers made here write into an
// anonymous in-memory file instead of standard error.
class CapturedLog {
 public:
  CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog();

  Logger logger(std::string_view category, std::string_view subsystem = kLogSubsystem) const;
  int descriptor() const { return fd_; }

  std::string text() const;
  std::vector<std::string> lines() const;
  // How many lines hold the text.
  std::size_t linesContaining(std::string_view text) const;
  // Every line as level, subsystem, category and message.
  std::vector<LogEntry> entries() const;

 private:
  int fd_;
};

}  // namespace lanternmoss::test
