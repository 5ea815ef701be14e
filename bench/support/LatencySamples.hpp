#pragma once

// Per-iteration times collected by a benchmark, for the percentiles Google Benchmark does not
// report by itself.

#include <algorithm>
#include <chrono>
#include <cstddef>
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

}  // namespace lanternmoss::bench
