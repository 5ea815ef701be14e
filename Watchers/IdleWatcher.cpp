#include "Watchers/IdleWatcher.hpp"

#include <algorithm>
#include <cmath>

namespace lanternmoss {

IdleWatcher::IdleWatcher(IdleTimeSource& source, MainLoop& loop, SampleHandler onSample, double sampleIntervalSeconds,
                         std::int64_t afkThresholdSeconds)
    : source_(source),
      loop_(loop),
      onSample_(std::move(onSample)),
      afkThresholdSeconds_(afkThresholdSeconds),
      sampleIntervalSeconds_(sampleIntervalSeconds),
      self_(std::make_shared<IdleWatcher*>(this)) {}

IdleWatcher::~IdleWatcher() {
  *self_ = nullptr;
  stop();
}

void IdleWatcher::start(double intervalSeconds) {
  const double previous = sampleIntervalSeconds_;
  sampleIntervalSeconds_ = intervalSeconds;
  if (timer_) {
    if (std::abs(intervalSeconds - previous) <= kIntervalTolerance) return;
    stop();
  }
  timer_ = loop_.every(sampleIntervalSeconds_, [self = self_] {
    if (IdleWatcher* watcher = *self) watcher->sample();
  });
  sample();
}

void IdleWatcher::stop() {
  loop_.cancel(timer_);
  timer_ = TimerHandle();
}

void IdleWatcher::sample() {
  const std::optional<std::int64_t> seconds = systemIdleSeconds();
  if (!seconds) return;
  onSample_(IdleSnapshot{.afk = *seconds >= afkThresholdSeconds_, .idleSeconds = *seconds < 1 ? 0 : *seconds});
}

std::optional<std::int64_t> IdleWatcher::systemIdleSeconds() {
  const std::optional<double> seconds = source_.idleSeconds();
  if (!seconds) return std::nullopt;
  // Far beyond any idle time a machine can have; keeps the conversion defined.
  constexpr double kCeiling = 9.0e15;
  if (!(*seconds > 0)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::min(*seconds, kCeiling)));
}

}  // namespace lanternmoss
