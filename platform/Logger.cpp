#include "platform/Logger.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "model/Json.hpp"
#include "model/Utf8.hpp"

namespace lanternmoss {
namespace {

std::string_view levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::notice:
      return "notice";
    case LogLevel::error:
      return "error";
    case LogLevel::fault:
      return "fault";
  }
  return "notice";
}

void appendEscaped(std::string& out, std::string_view text) {
  const std::string repaired = isValidUtf8(text) ? std::string() : repairUtf8(text);
  const std::string_view valid = repaired.empty() ? text : std::string_view(repaired);
  for (const char ch : valid) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
}

}  // namespace

Logger::Logger(std::string_view subsystem, std::string_view category, int descriptor)
    : subsystem_(subsystem), category_(category), descriptor_(descriptor) {}

std::string Logger::formatLine(LogLevel level, std::string_view message) const {
  std::string line;
  line.reserve(message.size() + subsystem_.size() + category_.size() + 16);
  line += levelName(level);
  line += ' ';
  line += subsystem_;
  line += " [";
  line += category_;
  line += "] ";
  appendEscaped(line, message);
  line += '\n';
  return line;
}

void Logger::log(LogLevel level, std::string_view message) const {
  const std::string line = formatLine(level, message);
  // One line at a time, whatever the descriptor is (a pipe, a terminal, a file), so lines
  // from different threads never interleave.
  static std::mutex writing;
  const std::lock_guard lock(writing);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(descriptor_, line.data() + done, line.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failed log write
    }
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace lanternmoss
