#pragma once

// Per-iteration times collected by a benchmark, for the percentiles Google Benchmark does not
// report by itself.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace lanternmoss::bench {

class LatencySamples {
 public:
  using Clock = std::chrono::steady_clock;

  void add(Clock::duration elapsed) { seconds_.push_back(std::chrono::duration<double>(elapsed).count()); }
  void reserve(std::size_t count) { seconds_.reserve(count); }
  std::size_t size() const { return seconds_.size(); }

  // The sample at the given fraction (0.5 for the median) by the nearest-rank rule, in seconds.
  double percentile(double fraction) const {
    if (seconds_.empty()) return 0;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()));
    return sorted[std::min(rank, sorted.size() - 1)];
  }

 private:
  std::vector<double> seconds_;
};

// Times one call.
template <class Work>
LatencySamples::Clock::duration timed(Work&& work) {
  const auto started = LatencySamples::Clock::now();
  work();
  return LatencySamples::Clock::now() - started;
}

// The processor time the calling thread has run: what its own work costs, whatever else the
// machine runs (time spent waiting for a core, the disk or another process is not in it).
inline std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time of the whole process, every thread of it, so far.
inline std::chrono::nanoseconds processCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct WallAndCpu {
  LatencySamples::Clock::duration wall{};
  std::chrono::nanoseconds cpu{};
};

// Times one call twice over: on the wall clock and in the calling thread's processor time.
template <class Work>
WallAndCpu timedWithCpu(Work&& work) {
  const std::chrono::nanoseconds cpuBefore = threadCpuTime();
  const auto wall = timed(std::forward<Work>(work));
  return {wall, threadCpuTime() - cpuBefore};
}

}  // namespace lanternmoss::bench
