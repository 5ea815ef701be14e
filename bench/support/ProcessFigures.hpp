#pragma once

// What /proc says about a process: its processor time and its resident memory.

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace lanternmoss::bench {

// User and system time of a process (every thread), from /proc/PID/stat, in clock ticks of
// 10 ms: a figure over a run of seconds, not of one call.
inline double processCpuSecondsFromProc(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::istringstream fields(text.substr(nameEnd + 2));  // after the command name
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field && index <= 15; ++index)
    if (index == 14 || index == 15) ticks += std::stod(field);  // utime, stime
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The resident memory fields of a process's status file ("self" for this process), in MiB:
// VmRSS, VmHWM, RssAnon, RssFile, RssShmem. Empty when the process is gone.
inline std::map<std::string, double> residentMemoryMiB(const std::string& process = "self") {
  std::map<std::string, double> fields;
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream words(line);
    std::string name;
    double kilobytes = 0;
    std::string unit;
    if (!(words >> name >> kilobytes >> unit) || unit != "kB" || name.size() < 2) continue;
    name.pop_back();  // the colon
    if (name == "VmRSS" || name == "VmHWM" || name.rfind("Rss", 0) == 0) fields[name] = kilobytes / 1024;
  }
  return fields;
}

inline double field(const std::map<std::string, double>& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? 0.0 : found->second;
}

}  // namespace lanternmoss::bench
