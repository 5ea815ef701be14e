#pragma once

#include <string>
#include <string_view>

namespace lanternmoss {

enum class LogLevel { debug, info, notice, error, fault };

// The subsystem every component of this system logs under.
inline constexpr std::string_view kLogSubsystem = "com.velmora.Lanternmoss";

// The one place that writes log lines: one short line per message, with level, subsystem
// and category, to standard error (journald collects it) or to another descriptor.
//
// Callers pass only what their log lines name; never a secret, signature, token, URL,
// domain or window title. Control characters in a message are escaped, so a value from
// outside cannot forge a line of its own. Safe to use from any thread.
class Logger {
 public:
  Logger(std::string_view subsystem, std::string_view category, int descriptor = 2);

  void log(LogLevel level, std::string_view message) const;
  void debug(std::string_view message) const { log(LogLevel::debug, message); }
  void info(std::string_view message) const { log(LogLevel::info, message); }
  // The default level.
  void notice(std::string_view message) const { log(LogLevel::notice, message); }
  void error(std::string_view message) const { log(LogLevel::error, message); }
  void fault(std::string_view message) const { log(LogLevel::fault, message); }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string formatLine(LogLevel level, std::string_view message) const;

  std::string subsystem_;
  std::string category_;
  int descriptor_;
};

}  // namespace lanternmoss
