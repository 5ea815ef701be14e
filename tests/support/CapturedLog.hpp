#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Logger.hpp"

namespace lanternmoss::test {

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

 private:
  int fd_;
};

}  // namespace lanternmoss::test
