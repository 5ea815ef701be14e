#pragma once

// What /proc says about a process: its processor time, its threads' wake-ups and its resident
// memory.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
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

// What every thread of a process has done since the first reading: its processor time, from the
// scheduler's own count in nanoseconds (/proc/PID/task/TID/schedstat), and its context switches,
// voluntary and not (/proc/PID/task/TID/status): each time a thread went to sleep or was put
// aside, which is each time it was woken, or near enough. A thread that starts later counts from
// nothing; one that ends keeps what it had at the last reading, so readings a second apart lose
// at most a second of a thread that ends.
class ThreadActivity {
 public:
  explicit ThreadActivity(pid_t pid) : pid_(pid) {
    read();
    first_ = last_;
  }

  // Takes a reading now; false once the process has gone.
  bool read() {
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code error;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      const std::string path = task.path().string();
      Counts counts;
      std::ifstream schedstat(path + "/schedstat");
      std::uint64_t queued = 0;
      if (!(schedstat >> counts.runNanoseconds >> queued)) continue;
      std::ifstream status(path + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          counts.switches += std::stoull(line.substr(line.find(':') + 1));
      }
      last_[std::stol(task.path().filename().string())] = counts;
      any = true;
    }
    return any;
  }

  double cpuSeconds() const { return static_cast<double>(total(&Counts::runNanoseconds)) / 1e9; }
  double switches() const { return static_cast<double>(total(&Counts::switches)); }
  std::size_t threads() const { return last_.size(); }

 private:
  struct Counts {
    std::uint64_t runNanoseconds = 0;
    std::uint64_t switches = 0;
  };

  std::uint64_t total(std::uint64_t Counts::*member) const {
    std::uint64_t sum = 0;
    for (const auto& [thread, counts] : last_) {
      const auto first = first_.find(thread);
      sum += counts.*member - (first == first_.end() ? 0 : first->second.*member);
    }
    return sum;
  }

  pid_t pid_;
  std::map<long, Counts> first_;
  std::map<long, Counts> last_;
};

inline double field(const std::map<std::string, double>& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? 0.0 : found->second;
}

}  // namespace lanternmoss::bench
