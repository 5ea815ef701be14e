#include "tests/support/CapturedLog.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace lanternmoss::test {

CapturedLog::CapturedLog() : fd_(::memfd_create("lanternmoss-log", MFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("memfd_create failed");
}

CapturedLog::~CapturedLog() { ::close(fd_); }

Logger CapturedLog::logger(std::string_view category, std::string_view subsystem) const {
  return Logger(subsystem, category, fd_);
}

std::string CapturedLog::text() const {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(fd_, buffer, sizeof buffer, offset);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
  return text;
}

std::vector<std::string> CapturedLog::lines() const {
  std::vector<std::string> lines;
  const std::string all = text();
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(all.substr(start));
      break;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::size_t CapturedLog::linesContaining(std::string_view text) const {
  std::size_t count = 0;
  for (const std::string& line : lines()) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

std::vector<LogEntry> CapturedLog::entries() const {
  std::vector<LogEntry> entries;
  for (const std::string& line : lines()) {
    // "<level> <subsystem> [<category>] <message>"
    LogEntry entry;
    const std::size_t levelEnd = line.find(' ');
    const std::size_t categoryStart = line.find(" [", levelEnd);
    const std::size_t categoryEnd = line.find("] ", categoryStart);
    if (levelEnd == std::string::npos || categoryStart == std::string::npos || categoryEnd == std::string::npos) {
      entry.message = line;
    } else {
      entry.level = line.substr(0, levelEnd);
      entry.subsystem = line.substr(levelEnd + 1, categoryStart - levelEnd - 1);
      entry.category = line.substr(categoryStart + 2, categoryEnd - categoryStart - 2);
      entry.message = line.substr(categoryEnd + 2);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace lanternmoss::test
