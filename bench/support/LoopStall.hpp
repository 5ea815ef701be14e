#pragma once

// How long the main loop was kept from its own work while something floods it: a precise timer
// due every `tickMilliseconds`, and the longest time between two of its firings beyond that.

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace lanternmoss::bench {

using SteadyClock = std::chrono::steady_clock;

inline double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

class LoopStallMeter {
 public:
  // Starts timing at once.
  explicit LoopStallMeter(int tickMilliseconds) : tickSeconds_(tickMilliseconds / 1000.0) {
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const SteadyClock::time_point now = SteadyClock::now();
      longestGap_ = std::max(longestGap_, secondsBetween(lastTick_, now));
      lastTick_ = now;
    });
    ticker_.start(tickMilliseconds);
  }

  void stop() { ticker_.stop(); }
  // The longest wait past the timer's due time, in seconds.
  double longestStallSeconds() const { return std::max(0.0, longestGap_ - tickSeconds_); }

 private:
  double tickSeconds_;
  QTimer ticker_;
  SteadyClock::time_point lastTick_ = SteadyClock::now();
  double longestGap_ = 0;
};

}  // namespace lanternmoss::bench
